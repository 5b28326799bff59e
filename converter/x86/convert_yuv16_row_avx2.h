// The terms of eight pairs of 16-bit samples on AVX2, one pair to each
// 32-bit lane (see convert_yuv16_row_avx2.cpp), for the kernels that turn
// 16-bit rows into pixel records and into RGBA bytes.
//
// Everything here has internal linkage: each file that includes it is
// compiled for its own instruction set.
#ifndef CONVERT_YUV16_ROW_AVX2_H
#define CONVERT_YUV16_ROW_AVX2_H

#include <immintrin.h>

#include <cstdint>

#include "yuv_matrix.h"

namespace {

struct avx2_yuv16_constants {
    __m256i black, centre, luma_factor, red_blue_factors, green_factors;
    __m256i luma0_words, luma1_words, red_words, blue_words, green_words;
    __m128i shift;  // depth - 8
};

inline __m256i avx2_words(int low, int high) {
    return _mm256_set1_epi32(static_cast<int>(static_cast<unsigned>(high) << 16 | (static_cast<unsigned>(low) & 0xFFFF)));
}

inline avx2_yuv16_constants avx2_yuv16_constants_of(int depth, const yuv_matrix& m) {
    avx2_yuv16_constants c;
    c.black = _mm256_set1_epi16(static_cast<short>(16 << (depth - 8)));
    c.centre = _mm256_set1_epi16(static_cast<short>(128 << (depth - 8)));
    c.luma_factor = _mm256_set1_epi16(static_cast<short>(m.luma.factor));
    c.red_blue_factors = avx2_words(m.blue_u.factor, m.red_v.factor);
    c.green_factors = avx2_words(m.green_u.factor, m.green_v.factor);
    c.luma0_words = avx2_words(m.luma.word, 0);
    c.luma1_words = avx2_words(0, m.luma.word);
    c.red_words = avx2_words(0, m.red_v.word);
    c.blue_words = avx2_words(m.blue_u.word, 0);
    c.green_words = avx2_words(-m.green_u.word, -m.green_v.word);
    c.shift = _mm_cvtsi32_si128(depth - 8);
    return c;
}

// The six sums of pairs k .. k + 7, each over 2^(depth - 8): red, green,
// blue of the left pixels, then of the right ones.
struct avx2_yuv16_sums {
    __m256i red0, green0, blue0, red1, green1, blue1;
};

inline avx2_yuv16_sums avx2_yuv16_sums_of(const uint16_t* y, const uint16_t* cb, const uint16_t* cr,
                                          const avx2_yuv16_constants& c) {
    // y = max(Y - black, 0) in one saturating step, times its factor.
    const __m256i luma =
        _mm256_mullo_epi16(_mm256_subs_epu16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(y)), c.black),
                           c.luma_factor);
    const __m128i centre = _mm256_castsi256_si128(c.centre);
    const __m128i u = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb)), centre);
    const __m128i v = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cr)), centre);
    // (u, v) of pairs 0-3 in the low half, of pairs 4-7 in the high half.
    const __m256i uv = _mm256_set_m128i(_mm_unpackhi_epi16(u, v), _mm_unpacklo_epi16(u, v));
    const __m256i red_blue = _mm256_mullo_epi16(uv, c.red_blue_factors);
    const __m256i luma0 = _mm256_madd_epi16(luma, c.luma0_words), luma1 = _mm256_madd_epi16(luma, c.luma1_words);
    const __m256i red = _mm256_madd_epi16(red_blue, c.red_words), blue = _mm256_madd_epi16(red_blue, c.blue_words);
    const __m256i green = _mm256_madd_epi16(_mm256_mullo_epi16(uv, c.green_factors), c.green_words);
    const auto sum = [&](__m256i a, __m256i b) { return _mm256_sra_epi32(_mm256_add_epi32(a, b), c.shift); };
    return {sum(luma0, red), sum(luma0, green), sum(luma0, blue), sum(luma1, red), sum(luma1, green), sum(luma1, blue)};
}

// The same of 16 pixels of a 4:4:4 row: each 32-bit lane holds two
// neighbouring pixels, each with its own Cb and Cr. A pixel's (u, v) is put
// together in a lane by a blend of words, the even pixels' from the low
// words and the odd pixels' from the high words, and each goes through the
// same multiply-adds as a pair's.
inline avx2_yuv16_sums avx2_yuv444_sums_of(const uint16_t* y, const uint16_t* cb, const uint16_t* cr,
                                           const avx2_yuv16_constants& c) {
    const __m256i luma =
        _mm256_mullo_epi16(_mm256_subs_epu16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(y)), c.black),
                           c.luma_factor);
    const __m256i u = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cb)), c.centre);
    const __m256i v = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cr)), c.centre);
    const __m256i uv0 = _mm256_blend_epi16(u, _mm256_slli_epi32(v, 16), 0xAA);
    const __m256i uv1 = _mm256_blend_epi16(_mm256_srli_epi32(u, 16), v, 0xAA);
    const __m256i luma0 = _mm256_madd_epi16(luma, c.luma0_words), luma1 = _mm256_madd_epi16(luma, c.luma1_words);
    const __m256i red_blue0 = _mm256_mullo_epi16(uv0, c.red_blue_factors);
    const __m256i red_blue1 = _mm256_mullo_epi16(uv1, c.red_blue_factors);
    const __m256i green0 = _mm256_madd_epi16(_mm256_mullo_epi16(uv0, c.green_factors), c.green_words);
    const __m256i green1 = _mm256_madd_epi16(_mm256_mullo_epi16(uv1, c.green_factors), c.green_words);
    const auto sum = [&](__m256i a, __m256i b) { return _mm256_sra_epi32(_mm256_add_epi32(a, b), c.shift); };
    return {sum(luma0, _mm256_madd_epi16(red_blue0, c.red_words)), sum(luma0, green0),
            sum(luma0, _mm256_madd_epi16(red_blue0, c.blue_words)), sum(luma1, _mm256_madd_epi16(red_blue1, c.red_words)),
            sum(luma1, green1), sum(luma1, _mm256_madd_epi16(red_blue1, c.blue_words))};
}

}  // namespace

#endif
