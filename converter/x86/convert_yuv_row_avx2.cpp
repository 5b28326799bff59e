// AVX2 kernel: the arithmetic of the AVX-512 kernels (see
// convert_yuv_row_avx512.h) on 256-bit vectors, 16 pixels (8 pairs) a step
// with one pair to each 32-bit lane. Saturating packs of the whole sums
// clamp each sample into an odd byte; shifts move them to even bytes, and
// packs join them into three vectors that each hold four kinds of sample
// of four pairs in each 128-bit half: R0 G0 B0 R1, G1 B1 R0 G0 and
// B0 R1 G1 B1 (0, 1: the left and right pixel), one kind to a 32-bit lane
// and one pair to a byte of it. A quarter of an output vector (four samples
// in pixel order) is then one byte of every lane of one half: a shift and a
// mask widen it to the 32-bit samples of the pixel record, for the pairs of
// both halves at once, on any vector ALU port. One quarter in six is taken
// by a byte shuffle instead, which keeps Intel's single shuffle port and the
// ALU ports equally busy. Moves across halves, a shuffle-port operation on
// Intel, join two output vectors of each four pairs; the third is stored a
// half at a time, which shares the work with the store port.
//
// One step alone is a long chain of dependent operations, so the loop is
// software-pipelined: the sums and joins of the next step come before the
// widening and stores of the current one, and an out-of-order core works
// on both at once. Two steps a loop iteration keep the joined vectors in
// place instead of copying them each step. The tail goes to the
// reference.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "convert_yuv_row.h"
#include "convert_yuv_row_avx2.h"

void convert_yuv_row_avx2(const uint8_t* yuv, int width, pixel* row, const yuv_matrix& m) {
    const int pairs = width / 2;
    // Constants as in convert_yuv_row_avx512.h: input bytes Cb Y0 Cr Y1 in
    // each lane, byte multipliers, then word multipliers.
    const auto bytes = [](int b0, int b1, int b2, int b3) {
        return _mm256_set1_epi32(static_cast<int>(static_cast<unsigned>(b0) | static_cast<unsigned>(b1) << 8 |
                                                  static_cast<unsigned>(b2) << 16 | static_cast<unsigned>(b3) << 24));
    };
    const auto words = [](int low, int high) {
        return _mm256_set1_epi32(
            static_cast<int>(static_cast<unsigned>(high) << 16 | (static_cast<unsigned>(low) & 0xFFFF)));
    };
    const __m256i black = bytes(0, 16, 0, 16), sign = bytes(128, 0, 128, 0);
    const __m256i luma_bytes = bytes(0, m.luma.factor, 0, m.luma.factor),
                  red_blue_bytes = bytes(m.blue_u.factor, 0, m.red_v.factor, 0),
                  green_bytes = bytes(m.green_u.factor, 0, m.green_v.factor, 0);
    const __m256i luma0_words = words(m.luma.word, 0), luma1_words = words(0, m.luma.word);
    const __m256i red_words = words(0, m.red_v.word), blue_words = words(m.blue_u.word, 0),
                  green_words = words(-m.green_u.word, -m.green_v.word);
    // The eight pairs of step k, clamped and joined.
    const auto join_step = [&](int k, __m256i joined[3]) {
        const __m256i src = _mm256_xor_si256(
            _mm256_subs_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(yuv + 32 * k)), black), sign);
        const __m256i luma_terms = _mm256_maddubs_epi16(src, luma_bytes);
        const __m256i red_blue_terms = _mm256_maddubs_epi16(red_blue_bytes, src);
        const __m256i luma0 = _mm256_madd_epi16(luma_terms, luma0_words);
        const __m256i luma1 = _mm256_madd_epi16(luma_terms, luma1_words);
        const __m256i red = _mm256_madd_epi16(red_blue_terms, red_words);
        const __m256i green = _mm256_madd_epi16(_mm256_maddubs_epi16(green_bytes, src), green_words);
        const __m256i blue = _mm256_madd_epi16(red_blue_terms, blue_words);
        avx2_join_sums(_mm256_add_epi32(luma0, red), _mm256_add_epi32(luma0, green), _mm256_add_epi32(luma0, blue),
                       _mm256_add_epi32(luma1, red), _mm256_add_epi32(luma1, green), _mm256_add_epi32(luma1, blue),
                       joined);
    };
    const int whole = pairs > 0 ? pairs - pairs % 8 : 0;
    avx2_pipelined(whole / 8, row, join_step);
    if (pairs > whole) convert_yuv_row_c(yuv + 4 * whole, 2 * (pairs - whole), row + 2 * whole, m);
}

#endif
