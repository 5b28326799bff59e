// AVX2 RGBA row: the SIMD128 kernel's steps (see
// uyvy_to_rgba_wasm_simd128.cpp) on 256-bit vectors, 16 pixels (8 pairs, 32
// input bytes) a step, stored as rgba_store_avx2.h says. The tail goes to
// the plain kernel.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "kernels/x86/pair_sums_avx2.h"
#include "kernels/x86/rgba_store_avx2.h"
#include "kernels/rgba_rows.h"

void uyvy_to_rgba_avx2(const uint8_t* yuv, int width, uint8_t* rgba, const yuv_matrix& m) {
    const pair_constants_avx2 constants = pair_constants_of(m);
    const int pairs = width / 2;
    int k = 0;
    for (; k + 8 <= pairs; k += 8) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(yuv + 4 * k));
        const pair_sums_avx2 s = pair_sums_of(in, constants);
        store_rgba_avx2(_mm256_add_epi32(s.luma0, s.red), _mm256_add_epi32(s.luma1, s.red),
                        _mm256_add_epi32(s.luma0, s.green), _mm256_add_epi32(s.luma1, s.green),
                        _mm256_add_epi32(s.luma0, s.blue), _mm256_add_epi32(s.luma1, s.blue), rgba + 8 * k);
    }
    if (k < pairs) uyvy_to_rgba_c(yuv + 4 * k, 2 * (pairs - k), rgba + 8 * k, m);
}

#endif
