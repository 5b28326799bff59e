// AVX-512BW difference sums: the AVX2 kernel's arithmetic (see
// difference_sums_avx2.cpp) on 512-bit vectors, 64 bytes (sixteen groups of
// four) a step, but each place of the group moved to the low byte of its
// 32-bit lane by one byte shuffle; the equal groups from one compare into a
// mask.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "kernels/difference_sums.h"

namespace {

// The shuffle that leaves byte `place` of each 32-bit lane alone in it.
__m512i place_alone(int place) {
    const int lane[4] = {0, 4, 8, 12};
    int32_t c[4];
    for (int i = 0; i < 4; ++i) c[i] = static_cast<int32_t>(0x80808000u | static_cast<uint32_t>(lane[i] + place));
    return _mm512_set_epi32(c[3], c[2], c[1], c[0], c[3], c[2], c[1], c[0], c[3], c[2], c[1], c[0], c[3], c[2],
                            c[1], c[0]);
}

}  // namespace

void add_difference_sums_avx512bw(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums) {
    const size_t steps = bytes / 64, chunk = 65536;
    const __m512i alone[4] = {place_alone(0), place_alone(1), place_alone(2), place_alone(3)};
    __m512i largest = _mm512_setzero_si512();
    for (size_t done = 0; done < steps; done += chunk) {
        const size_t n = steps - done < chunk ? steps - done : chunk;
        __m512i squared[4] = {_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512(),
                              _mm512_setzero_si512()};
        uint64_t same = 0;
        for (size_t s = done; s < done + n; ++s) {
            const __m512i x = _mm512_loadu_si512(a + 64 * s);
            const __m512i y = _mm512_loadu_si512(b + 64 * s);
            const __m512i d = _mm512_sub_epi8(_mm512_max_epu8(x, y), _mm512_min_epu8(x, y));
            largest = _mm512_max_epu8(largest, d);
            for (int place = 0; place < 4; ++place) {
                const __m512i p = _mm512_shuffle_epi8(d, alone[place]);
                squared[place] = _mm512_add_epi32(squared[place], _mm512_madd_epi16(p, p));
            }
            same += static_cast<uint64_t>(__builtin_popcount(_mm512_cmpeq_epi32_mask(x, y)));
        }
        for (int place = 0; place < 4; ++place) {
            uint32_t lanes[16];
            _mm512_storeu_si512(lanes, squared[place]);
            for (uint32_t v : lanes) sums.squared[place] += v;
        }
        sums.differing_groups += 16 * n - same;
    }
    uint8_t most[64];
    _mm512_storeu_si512(most, largest);
    for (int i = 0; i < 64; ++i)
        if (most[i] > sums.largest[i % 4]) sums.largest[i % 4] = most[i];
    if (64 * steps < bytes) add_difference_sums_avx2(a + 64 * steps, b + 64 * steps, bytes - 64 * steps, sums);
}

#endif
