// AVX2 UYVY packing: 16 pairs a step. Cb and Cr interleave into Cb Cr Cb
// Cr..., whose bytes interleave with Y's: Cb0 Y0 Cr0 Y1 Cb1 Y2 ...
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "kernels/uyvy_rows.h"

void pack_uyvy_avx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t pairs, uint8_t* out) {
    size_t k = 0;
    for (; k + 16 <= pairs; k += 16) {
        const __m128i blue = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + k));
        const __m128i red = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + k));
        const __m128i luma0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 2 * k));
        const __m128i luma1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 2 * k + 16));
        const __m128i chroma0 = _mm_unpacklo_epi8(blue, red), chroma1 = _mm_unpackhi_epi8(blue, red);
        const __m128i quarters[4] = {_mm_unpacklo_epi8(chroma0, luma0), _mm_unpackhi_epi8(chroma0, luma0),
                                     _mm_unpacklo_epi8(chroma1, luma1), _mm_unpackhi_epi8(chroma1, luma1)};
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * k), _mm256_set_m128i(quarters[1], quarters[0]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * k + 32), _mm256_set_m128i(quarters[3], quarters[2]));
    }
    pack_uyvy_c(y + 2 * k, cb + k, cr + k, pairs - k, out + 4 * k);
}

#endif
