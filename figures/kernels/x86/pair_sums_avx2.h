// Eight pixel pairs of an 8-bit row's planes in the converter's UYVY lanes,
// for the figures' AVX2 kernels that take the converter's 8-bit sums
// (x86/convert_yuv_row_avx2.h).
#ifndef PAIR_SUMS_AVX2_H
#define PAIR_SUMS_AVX2_H

#include <immintrin.h>

#include <cstdint>

// 16 Y from y, 8 Cb and 8 Cr: a pair's Cb Y0 Cr Y1 in each 32-bit lane,
// pairs 0-3 in the low half.
inline __m256i uyvy_lanes_of(const uint8_t* y, const uint8_t* cb, const uint8_t* cr) {
    const __m128i chroma = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr)));
    const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    return _mm256_set_m128i(_mm_unpackhi_epi8(chroma, luma), _mm_unpacklo_epi8(chroma, luma));
}

#endif
