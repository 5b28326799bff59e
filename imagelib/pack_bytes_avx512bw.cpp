// AVX-512 packing: 64 samples a step.
// GCC 12's AVX-512 intrinsics start some results from _mm512_undefined_*(),
// which its own uninitialised-use analysis then reports (GCC bug 105593).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "pack_bytes.h"

void pm_pack_bytes_avx512bw(const int32_t* samples, size_t count, uint8_t* out) {
    // The packs work within 128-bit lanes; this puts their 4-byte groups
    // back in order.
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const int32_t* in = samples + i;
        // Signed saturation to 16 bits, then unsigned to 8: limits to 0..255.
        const __m512i ab = _mm512_packs_epi32(_mm512_loadu_si512(in), _mm512_loadu_si512(in + 16));
        const __m512i cd = _mm512_packs_epi32(_mm512_loadu_si512(in + 32), _mm512_loadu_si512(in + 48));
        _mm512_storeu_si512(out + i, _mm512_permutexvar_epi32(order, _mm512_packus_epi16(ab, cd)));
    }
    pm_pack_bytes_c(samples + i, count - i, out + i);
}

#endif
