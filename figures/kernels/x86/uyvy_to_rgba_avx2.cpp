// AVX2 RGBA row: the SIMD128 kernel's steps (see
// uyvy_to_rgba_wasm_simd128.cpp) on 256-bit vectors, 16 pixels (8 pairs, 32
// input bytes) a step. Packs and unpacks stay within 128-bit halves, so each
// half makes the eight pixels of its four pairs as the SIMD128 kernel does,
// and one move across halves puts the two outputs in pixel order. The tail
// goes to the plain kernel.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "kernels/x86/pair_sums_avx2.h"
#include "kernels/rgba_rows.h"

namespace {

// Each pair's left and right sums of one channel as 16-bit x >> 16, left
// then right: the samples in pixel order within each half.
__m256i in_pixel_order(__m256i left, __m256i right) {
    const __m256i high = _mm256_set1_epi32(static_cast<int32_t>(0xFFFF0000u));
    return _mm256_or_si256(_mm256_srli_epi32(left, 16), _mm256_and_si256(right, high));
}

}  // namespace

void uyvy_to_rgba_avx2(const uint8_t* yuv, int width, uint8_t* rgba, const yuv_matrix& m) {
    const pair_constants_avx2 constants = pair_constants_of(m);
    const int pairs = width / 2;
    const __m256i opaque = _mm256_set1_epi16(255);
    int k = 0;
    for (; k + 8 <= pairs; k += 8) {
        const pair_sums_avx2 s = pair_sums_of(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(yuv + 4 * k)), constants);
        // R and B, G and alpha of each half's eight pixels, limited to bytes ...
        const __m256i red_blue =
            _mm256_packus_epi16(in_pixel_order(_mm256_add_epi32(s.luma0, s.red), _mm256_add_epi32(s.luma1, s.red)),
                                in_pixel_order(_mm256_add_epi32(s.luma0, s.blue), _mm256_add_epi32(s.luma1, s.blue)));
        const __m256i green_alpha = _mm256_packus_epi16(
            in_pixel_order(_mm256_add_epi32(s.luma0, s.green), _mm256_add_epi32(s.luma1, s.green)), opaque);
        // ... R G and B A by pixel ...
        const __m256i red_green = _mm256_unpacklo_epi8(red_blue, green_alpha);
        const __m256i blue_alpha = _mm256_unpackhi_epi8(red_blue, green_alpha);
        // ... pixels 0-3 and 8-11, 4-7 and 12-15 ...
        const __m256i low = _mm256_unpacklo_epi16(red_green, blue_alpha);
        const __m256i high = _mm256_unpackhi_epi16(red_green, blue_alpha);
        // ... and 0-7, 8-15.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgba + 8 * k), _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgba + 8 * k + 32), _mm256_permute2x128_si256(low, high, 0x31));
    }
    if (k < pairs) uyvy_to_rgba_c(yuv + 4 * k, 2 * (pairs - k), rgba + 8 * k, m);
}

#endif
