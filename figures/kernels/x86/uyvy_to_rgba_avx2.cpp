// AVX2 RGBA row: 16 pixels (8 pairs, 32 input bytes) a step, one pair to
// each 32-bit lane, the converter's AVX2 sums (convert_yuv_row_avx2.h)
// stored as rgba_store_avx2.h says. The tail goes to the plain kernel.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "kernels/x86/rgba_store_avx2.h"
#include "kernels/rgba_rows.h"
#include "x86/convert_yuv_row_avx2.h"

void uyvy_to_rgba_avx2(const uint8_t* yuv, int width, uint8_t* rgba, const yuv_matrix& m) {
    const avx2_pair_constants constants = avx2_pair_constants_of(m);
    const int pairs = width / 2;
    int k = 0;
    for (; k + 8 <= pairs; k += 8) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(yuv + 4 * k));
        const avx2_pair_sums s = avx2_pair_sums_of(in, constants);
        store_rgba_avx2(s.red0, s.red1, s.green0, s.green1, s.blue0, s.blue1, rgba + 8 * k);
    }
    if (k < pairs) uyvy_to_rgba_c(yuv + 4 * k, 2 * (pairs - k), rgba + 8 * k, m);
}

#endif
