// AVX2 difference sums: 32 bytes (eight groups of four) a step. |a - b| of
// each byte from its unsigned maximum less minimum; the largest by byte
// lane, so by place in the group; the squares of each place apart, in the
// low 16 bits of a 32-bit lane each, so that one multiply-add gives them
// (at most 255 * 255 a step: 32-bit sums hold 65536 steps, in chunks that
// go to the 64-bit totals after). A group differs where its 32 bits do.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include <algorithm>

#include "kernels/difference_sums.h"

void add_difference_sums_avx2(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums) {
    const size_t steps = bytes / 32, chunk = 65536;
    const __m256i low_byte = _mm256_set1_epi32(0xFF);
    __m256i largest = _mm256_setzero_si256();
    for (size_t done = 0; done < steps; done += chunk) {
        const size_t n = steps - done < chunk ? steps - done : chunk;
        __m256i squared[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                              _mm256_setzero_si256()};
        uint64_t same = 0;
        for (size_t s = done; s < done + n; ++s) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 32 * s));
            const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32 * s));
            const __m256i d = _mm256_sub_epi8(_mm256_max_epu8(x, y), _mm256_min_epu8(x, y));
            largest = _mm256_max_epu8(largest, d);
            for (int place = 0; place < 4; ++place) {
                const __m256i p = _mm256_and_si256(_mm256_srli_epi32(d, 8 * place), low_byte);
                squared[place] = _mm256_add_epi32(squared[place], _mm256_madd_epi16(p, p));
            }
            const int equal = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(x, y)));
            same += static_cast<uint64_t>(__builtin_popcount(static_cast<unsigned>(equal)));
        }
        for (int place = 0; place < 4; ++place) {
            uint32_t lanes[8];
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), squared[place]);
            for (uint32_t v : lanes) sums.squared[place] += v;
        }
        sums.differing_groups += 8 * n - same;
    }
    uint8_t most[32];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(most), largest);
    for (int i = 0; i < 32; ++i)
        if (most[i] > sums.largest[i % 4]) sums.largest[i % 4] = most[i];
    if (32 * steps < bytes) add_difference_sums_c(a + 32 * steps, b + 32 * steps, bytes - 32 * steps, sums);
}

// The same of a plane's 16-bit samples: 16 a step, the squares summed in
// 32-bit lanes by multiply-adds (two of at most 1023^2 a lane a step, so a
// chunk of 1024 steps).
void add_sample16_differences_avx2(const uint16_t* a, const uint16_t* b, size_t count, sample_difference_sums& sums) {
    const size_t steps = count / 16, chunk = 1024;
    __m256i largest = _mm256_setzero_si256();
    for (size_t done = 0; done < steps; done += chunk) {
        const size_t n = steps - done < chunk ? steps - done : chunk;
        __m256i squared = _mm256_setzero_si256();
        for (size_t s = done; s < done + n; ++s) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 16 * s));
            const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 16 * s));
            const __m256i d = _mm256_sub_epi16(_mm256_max_epu16(x, y), _mm256_min_epu16(x, y));
            largest = _mm256_max_epu16(largest, d);
            squared = _mm256_add_epi32(squared, _mm256_madd_epi16(d, d));
        }
        uint32_t lanes[8];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), squared);
        for (uint32_t v : lanes) sums.squared += v;
    }
    uint16_t most[16];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(most), largest);
    for (const uint16_t v : most) sums.largest = std::max<uint32_t>(sums.largest, v);
    if (16 * steps < count) add_sample16_differences_c(a + 16 * steps, b + 16 * steps, count - 16 * steps, sums);
}

#endif
