// AVX2 packing: 32 samples a step.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "pack_bytes.h"

void pm_pack_bytes_avx2(const int32_t* samples, size_t count, uint8_t* out) {
    // The packs work within 128-bit lanes; this puts their 4-byte groups
    // back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i* in = reinterpret_cast<const __m256i*>(samples + i);
        // Signed saturation to 16 bits, then unsigned to 8: limits to 0..255.
        const __m256i ab = _mm256_packs_epi32(_mm256_loadu_si256(in), _mm256_loadu_si256(in + 1));
        const __m256i cd = _mm256_packs_epi32(_mm256_loadu_si256(in + 2), _mm256_loadu_si256(in + 3));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, cd), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
    }
    pm_pack_bytes_c(samples + i, count - i, out + i);
}

#endif
