// AVX-512BW kernel (Skylake-SP, Cascade Lake): 32 pixels (16 pairs) a step,
// with the arithmetic of convert_yuv_row_avx512.h, and its stores without
// the byte permutes of the VBMI kernel (avx512bw_store_sums). The tail goes
// to the reference.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "convert_yuv_row.h"
#include "convert_yuv_row_avx512.h"

void convert_yuv_row_avx512bw(const uint8_t* yuv, int width, pixel* row, const yuv_matrix& m) {
    const int pairs = width / 2;
    const avx512_constants c = make_avx512_constants(m);

    int k = 0;
    for (; k + 16 <= pairs; k += 16) {
        const avx512_terms t = avx512_pair_terms(yuv + 4 * k, c);

        avx512bw_store_sums(_mm512_add_epi32(t.luma0, t.red), _mm512_add_epi32(t.luma0, t.green),
                            _mm512_add_epi32(t.luma0, t.blue), _mm512_add_epi32(t.luma1, t.red),
                            _mm512_add_epi32(t.luma1, t.green), _mm512_add_epi32(t.luma1, t.blue), row + 2 * k);
    }
    if (k < pairs) convert_yuv_row_c(yuv + 4 * k, 2 * (pairs - k), row + 2 * k, m);
}

#endif
