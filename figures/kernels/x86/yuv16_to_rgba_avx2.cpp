// AVX2 RGBA row of 16-bit samples: the sums of the 16-bit conversion
// kernel (convert_yuv16_row_avx2.h) packed as the 8-bit RGBA kernel packs
// them (uyvy_to_rgba_avx2.cpp), 16 pixels a step. The tail goes to the
// plain kernel.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "x86/convert_yuv16_row_avx2.h"
#include "kernels/rgba_rows.h"

namespace {

// Each pair's left and right sums of one channel as 16-bit x >> 16, left
// then right: the samples in pixel order within each half.
__m256i in_pixel_order(__m256i left, __m256i right) {
    const __m256i high = _mm256_set1_epi32(static_cast<int32_t>(0xFFFF0000u));
    return _mm256_or_si256(_mm256_srli_epi32(left, 16), _mm256_and_si256(right, high));
}

}  // namespace

void yuv16_to_rgba_avx2(const yuv16_row& in, int width, int depth, uint8_t* rgba, const yuv_matrix& m) {
    const int pairs = width / 2;
    const avx2_yuv16_constants c = avx2_yuv16_constants_of(depth, m);
    const __m256i opaque = _mm256_set1_epi16(255);
    int k = 0;
    for (; k + 8 <= pairs; k += 8) {
        const avx2_yuv16_sums s = avx2_yuv16_sums_of(in.y + 2 * k, in.cb + k, in.cr + k, c);
        // R and B, G and alpha of each half's eight pixels, limited to bytes ...
        const __m256i red_blue =
            _mm256_packus_epi16(in_pixel_order(s.red0, s.red1), in_pixel_order(s.blue0, s.blue1));
        const __m256i green_alpha = _mm256_packus_epi16(in_pixel_order(s.green0, s.green1), opaque);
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
    if (k < pairs)
        yuv16_to_rgba_c({in.y + 2 * k, in.cb + k, in.cr + k}, 2 * (pairs - k), depth, rgba + 8 * k, m);
}

#endif
