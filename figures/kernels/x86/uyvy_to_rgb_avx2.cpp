// AVX2 RGB row: as the RGBA one (uyvy_to_rgba_avx2.cpp), 16 pixels a step,
// stored as three bytes a pixel (rgba_store_avx2.h). The tail goes to the
// plain kernel.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "kernels/rgba_rows.h"
#include "kernels/x86/rgba_store_avx2.h"
#include "x86/convert_yuv_row_avx2.h"

void uyvy_to_rgb_avx2(const uint8_t* yuv, int width, uint8_t* rgb, const yuv_matrix& m) {
    const avx2_pair_constants constants = avx2_pair_constants_of(m);
    const int pairs = width / 2;
    int k = 0;
    for (; k + 8 <= pairs; k += 8) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(yuv + 4 * k));
        const avx2_pair_sums s = avx2_pair_sums_of(in, constants);
        store_rgb_avx2(s.red0, s.red1, s.green0, s.green1, s.blue0, s.blue1, rgb + 6 * k);
    }
    if (k < pairs) uyvy_to_rgb_c(yuv + 4 * k, 2 * (pairs - k), rgb + 6 * k, m);
}

#endif
