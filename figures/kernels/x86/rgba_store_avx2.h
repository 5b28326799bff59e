// Sixteen RGBA (or RGB) pixels from the converter's sums of eight pixel pairs, for
// the AVX2 RGBA kernels of 8-bit and 16-bit samples alike: each channel's
// sums of the pairs' left pixels and of their right ones, 8.16 fixed
// point, one pair to each 32-bit lane.
#ifndef RGBA_STORE_AVX2_H
#define RGBA_STORE_AVX2_H

#include <immintrin.h>

#include <cstdint>
#include <cstring>

// Each pair's left and right sums of one channel as 16-bit x >> 16, left
// then right: the samples in pixel order within each half.
inline __m256i in_pixel_order(__m256i left, __m256i right) {
    const __m256i high = _mm256_set1_epi32(static_cast<int32_t>(0xFFFF0000u));
    return _mm256_or_si256(_mm256_srli_epi32(left, 16), _mm256_and_si256(right, high));
}

// Packs and unpacks stay within 128-bit halves, so each half makes the
// eight pixels of its four pairs, and one move across halves puts the two
// outputs in pixel order: the RGBA bytes of pixels 0-7 and 8-15.
struct rgba_pixels_avx2 {
    __m256i first, second;
};
inline rgba_pixels_avx2 rgba_of_sums_avx2(__m256i red0, __m256i red1, __m256i green0, __m256i green1, __m256i blue0,
                                          __m256i blue1) {
    // R and B, G and alpha of each half's eight pixels, limited to bytes ...
    const __m256i red_blue = _mm256_packus_epi16(in_pixel_order(red0, red1), in_pixel_order(blue0, blue1));
    const __m256i green_alpha = _mm256_packus_epi16(in_pixel_order(green0, green1), _mm256_set1_epi16(255));
    // ... R G and B A by pixel ...
    const __m256i red_green = _mm256_unpacklo_epi8(red_blue, green_alpha);
    const __m256i blue_alpha = _mm256_unpackhi_epi8(red_blue, green_alpha);
    // ... pixels 0-3 and 8-11, 4-7 and 12-15 ...
    const __m256i low = _mm256_unpacklo_epi16(red_green, blue_alpha);
    const __m256i high = _mm256_unpackhi_epi16(red_green, blue_alpha);
    // ... and 0-7, 8-15.
    return {_mm256_permute2x128_si256(low, high, 0x20), _mm256_permute2x128_si256(low, high, 0x31)};
}

inline void store_rgba_avx2(__m256i red0, __m256i red1, __m256i green0, __m256i green1, __m256i blue0, __m256i blue1,
                            uint8_t* rgba) {
    const rgba_pixels_avx2 p = rgba_of_sums_avx2(red0, red1, green0, green1, blue0, blue1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgba), p.first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgba + 32), p.second);
}

// The same sixteen pixels as 48 RGB bytes: each quarter's four pixels lose
// their alpha (12 bytes at the quarter's start), and the quarters are
// stored 12 bytes apart, each 16-byte store's last four bytes written over
// by the next; the last quarter is stored as 8 and 4 bytes, so that nothing
// past the 48 is written.
inline void store_rgb_avx2(__m256i red0, __m256i red1, __m256i green0, __m256i green1, __m256i blue0, __m256i blue1,
                           uint8_t* rgb) {
    const rgba_pixels_avx2 p = rgba_of_sums_avx2(red0, red1, green0, green1, blue0, blue1);
    const __m256i drop_alpha = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                                0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i first = _mm256_shuffle_epi8(p.first, drop_alpha), second = _mm256_shuffle_epi8(p.second, drop_alpha);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb), _mm256_castsi256_si128(first));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 12), _mm256_extracti128_si256(first, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 24), _mm256_castsi256_si128(second));
    const __m128i last = _mm256_extracti128_si256(second, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rgb + 36), last);
    const int32_t tail = _mm_extract_epi32(last, 2);
    memcpy(rgb + 44, &tail, 4);
}

#endif
