// The converter's sums for eight pixel pairs, one pair to each 32-bit lane
// of an AVX2 vector, for the figures' AVX2 kernels: as
// pair_sums_wasm_simd128.h gives them for four.
#ifndef PAIR_SUMS_AVX2_H
#define PAIR_SUMS_AVX2_H

#include <immintrin.h>

#include "yuv_matrix.h"

struct pair_sums_avx2 {
    __m256i luma0, luma1;      // of the left and right pixels
    __m256i red, green, blue;  // of the pair's Cb and Cr
};

// The matrix's coefficients in every lane (green's negated).
struct pair_constants_avx2 {
    __m256i luma, red_v, green_v, green_u, blue_u;
};
inline pair_constants_avx2 pair_constants_of(const yuv_matrix& m) {
    return {_mm256_set1_epi32(m.luma.value), _mm256_set1_epi32(m.red_v.value), _mm256_set1_epi32(-m.green_v.value),
            _mm256_set1_epi32(-m.green_u.value), _mm256_set1_epi32(m.blue_u.value)};
}

// `in` holds in each lane Cb | Y0 << 8 | Cr << 16 | Y1 << 24. Y below 16
// counts as 16 (one saturating byte subtraction); above 235 it is not
// limited.
inline pair_sums_avx2 pair_sums_of(__m256i in, const pair_constants_avx2& k) {
    const __m256i byte = _mm256_set1_epi32(0xFF), centre = _mm256_set1_epi32(128);
    const __m256i above_black = _mm256_subs_epu8(in, _mm256_set1_epi32(0x10001000));
    const __m256i u = _mm256_sub_epi32(_mm256_and_si256(in, byte), centre);
    const __m256i v = _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(in, 16), byte), centre);
    const __m256i y0 = _mm256_and_si256(_mm256_srli_epi32(above_black, 8), byte);
    const __m256i y1 = _mm256_srli_epi32(above_black, 24);
    return {_mm256_mullo_epi32(y0, k.luma), _mm256_mullo_epi32(y1, k.luma), _mm256_mullo_epi32(v, k.red_v),
            _mm256_add_epi32(_mm256_mullo_epi32(v, k.green_v), _mm256_mullo_epi32(u, k.green_u)),
            _mm256_mullo_epi32(u, k.blue_u)};
}

#endif
