// AVX-512BW kernel of the 16-bit rows: 32 pixels (16 pairs) a step, with
// the terms of the AVX2 kernel (convert_yuv16_row_avx2.cpp) on 512-bit
// vectors, each sum taken over 2^(depth - 8), and the stores of the 8-bit
// AVX-512BW kernel. VBMI adds nothing here. The tail goes to the AVX2
// kernel.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "convert_yuv16_row.h"
#include "convert_yuv_row_avx512.h"

void convert_yuv16_row_avx512bw(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                                pixel* row, const yuv_matrix& m) {
    const int pairs = width / 2;
    const __m512i black = _mm512_set1_epi16(static_cast<short>(16 << (depth - 8)));
    const __m256i centre = _mm256_set1_epi16(static_cast<short>(128 << (depth - 8)));
    const __m512i luma_factor = _mm512_set1_epi16(static_cast<short>(m.luma.factor));
    const __m512i red_blue_factors = every_lane_words(m.blue_u.factor, m.red_v.factor);
    const __m512i green_factors = every_lane_words(m.green_u.factor, m.green_v.factor);
    const __m512i luma0_words = every_lane_words(m.luma.word, 0), luma1_words = every_lane_words(0, m.luma.word);
    const __m512i red_words = every_lane_words(0, m.red_v.word), blue_words = every_lane_words(m.blue_u.word, 0),
                  green_words = every_lane_words(-m.green_u.word, -m.green_v.word);
    const __m128i shift = _mm_cvtsi32_si128(depth - 8);
    // Where the (u, v) of pair k goes: lane k, from the unpacked halves.
    const __m512i uv_order = _mm512_setr_epi64(0, 1, 4, 5, 2, 3, 6, 7);
    int k = 0;
    for (; k + 16 <= pairs; k += 16) {
        const __m512i luma = _mm512_mullo_epi16(
            _mm512_subs_epu16(_mm512_loadu_si512(y + 2 * k), black), luma_factor);
        const __m256i u = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cb + k)), centre);
        const __m256i v = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cr + k)), centre);
        // unpacklo and unpackhi work within 128-bit lanes: pairs 0-3 and 8-11,
        // then 4-7 and 12-15; put back in order.
        const __m512i halves = _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_unpacklo_epi16(u, v)),
                                                  _mm256_unpackhi_epi16(u, v), 1);
        const __m512i uv = _mm512_permutexvar_epi64(uv_order, halves);
        const __m512i red_blue = _mm512_mullo_epi16(uv, red_blue_factors);
        const __m512i luma0 = _mm512_madd_epi16(luma, luma0_words), luma1 = _mm512_madd_epi16(luma, luma1_words);
        const __m512i red = _mm512_madd_epi16(red_blue, red_words), blue = _mm512_madd_epi16(red_blue, blue_words);
        const __m512i green = _mm512_madd_epi16(_mm512_mullo_epi16(uv, green_factors), green_words);
        const auto sum = [&](__m512i a, __m512i b) { return _mm512_sra_epi32(_mm512_add_epi32(a, b), shift); };
        avx512bw_store_sums(sum(luma0, red), sum(luma0, green), sum(luma0, blue), sum(luma1, red), sum(luma1, green),
                            sum(luma1, blue), row + 2 * k);
    }
    if (k < pairs) convert_yuv16_row_avx2(y + 2 * k, cb + k, cr + k, 2 * (pairs - k), depth, row + 2 * k, m);
}

#endif
