// AVX2 kernel of the 16-bit rows: 16 pixels (8 pairs) a step, one pair to
// each 32-bit lane, as the 8-bit kernel has them. Sixteen Y samples load
// as eight lanes of a pair's two; Cb and Cr, interleaved, as eight lanes of
// a pair's u and v. The matrix's split (yuv_matrix.h) keeps every product
// a multiply-add of 16-bit words, exact in 32 bits: a factor of at most 32
// times a sample of at most 10 bits fits 16. Each sum is then taken over
// 2^(depth - 8), and the 8-bit kernel's packs and stores finish the step.
// The tail goes to the reference.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "convert_yuv16_row.h"
#include "convert_yuv_row_avx2.h"

void convert_yuv16_row_avx2(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                            pixel* row, const yuv_matrix& m) {
    const int pairs = width / 2;
    const auto words = [](int low, int high) {
        return _mm256_set1_epi32(
            static_cast<int>(static_cast<unsigned>(high) << 16 | (static_cast<unsigned>(low) & 0xFFFF)));
    };
    const __m256i black = _mm256_set1_epi16(static_cast<short>(16 << (depth - 8)));
    const __m256i centre = _mm256_set1_epi16(static_cast<short>(128 << (depth - 8)));
    const __m256i luma_factor = _mm256_set1_epi16(static_cast<short>(m.luma.factor));
    const __m256i red_blue_factors = words(m.blue_u.factor, m.red_v.factor);
    const __m256i green_factors = words(m.green_u.factor, m.green_v.factor);
    const __m256i luma0_words = words(m.luma.word, 0), luma1_words = words(0, m.luma.word);
    const __m256i red_words = words(0, m.red_v.word), blue_words = words(m.blue_u.word, 0),
                  green_words = words(-m.green_u.word, -m.green_v.word);
    const __m128i shift = _mm_cvtsi32_si128(depth - 8);
    const auto join_step = [&](int k, __m256i joined[3]) {
        // y = max(Y - black, 0) in one saturating step, times its factor.
        const __m256i luma = _mm256_mullo_epi16(
            _mm256_subs_epu16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + 16 * k)), black), luma_factor);
        const __m128i u = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + 8 * k)),
                                        _mm256_castsi256_si128(centre));
        const __m128i v = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + 8 * k)),
                                        _mm256_castsi256_si128(centre));
        // (u, v) of pairs 0-3 in the low half, of pairs 4-7 in the high half.
        const __m256i uv = _mm256_set_m128i(_mm_unpackhi_epi16(u, v), _mm_unpacklo_epi16(u, v));
        const __m256i red_blue = _mm256_mullo_epi16(uv, red_blue_factors);
        const __m256i luma0 = _mm256_madd_epi16(luma, luma0_words), luma1 = _mm256_madd_epi16(luma, luma1_words);
        const __m256i red = _mm256_madd_epi16(red_blue, red_words), blue = _mm256_madd_epi16(red_blue, blue_words);
        const __m256i green = _mm256_madd_epi16(_mm256_mullo_epi16(uv, green_factors), green_words);
        const auto sum = [&](__m256i a, __m256i b) { return _mm256_sra_epi32(_mm256_add_epi32(a, b), shift); };
        avx2_join_sums(sum(luma0, red), sum(luma0, green), sum(luma0, blue), sum(luma1, red), sum(luma1, green),
                       sum(luma1, blue), joined);
    };
    const int whole = pairs > 0 ? pairs - pairs % 8 : 0;
    avx2_pipelined(whole / 8, row, join_step);
    if (pairs > whole)
        convert_yuv16_row_c(y + 2 * whole, cb + whole, cr + whole, 2 * (pairs - whole), depth, row + 2 * whole, m);
}

#endif
