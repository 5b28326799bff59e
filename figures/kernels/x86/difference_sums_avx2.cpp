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

// The same of 16-bit rows: eight pairs a step, the squares summed in
// 32-bit lanes by multiply-adds (two of at most 1023^2 a lane a step, so a
// chunk of 1024 steps), a pixel differing where its |dY|, or its pair's
// |dCb| or |dCr|, is not 0.
void add_yuv16_differences_avx2(const yuv16_row& a, const yuv16_row& b, size_t pairs, yuv16_difference_sums& sums) {
    const size_t steps = pairs / 8, chunk = 1024;
    const auto absolute = [](__m256i x, __m256i y) { return _mm256_sub_epi16(_mm256_max_epu16(x, y), _mm256_min_epu16(x, y)); };
    __m256i largest_y = _mm256_setzero_si256(), largest_c = _mm256_setzero_si256();
    for (size_t done = 0; done < steps; done += chunk) {
        const size_t n = steps - done < chunk ? steps - done : chunk;
        __m256i squared_y = _mm256_setzero_si256(), squared_c = _mm256_setzero_si256();
        uint64_t same = 0;
        for (size_t s = done; s < done + n; ++s) {
            const __m256i dy = absolute(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a.y + 16 * s)),
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.y + 16 * s)));
            // Cb in the low half, Cr in the high half.
            const __m256i ca = _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a.cr + 8 * s)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.cb + 8 * s)));
            const __m256i cb = _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.cr + 8 * s)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.cb + 8 * s)));
            const __m256i dc = absolute(ca, cb);
            largest_y = _mm256_max_epu16(largest_y, dy);
            largest_c = _mm256_max_epu16(largest_c, dc);
            squared_y = _mm256_add_epi32(squared_y, _mm256_madd_epi16(dy, dy));
            squared_c = _mm256_add_epi32(squared_c, _mm256_madd_epi16(dc, dc));
            // Each pair's chroma difference over both its pixels.
            const __m128i pair = _mm_or_si128(_mm256_castsi256_si128(dc), _mm256_extracti128_si256(dc, 1));
            const __m256i both = _mm256_set_m128i(_mm_unpackhi_epi16(pair, pair), _mm_unpacklo_epi16(pair, pair));
            const __m256i equal = _mm256_cmpeq_epi16(_mm256_or_si256(dy, both), _mm256_setzero_si256());
            same += static_cast<uint64_t>(__builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(equal)))) / 2;
        }
        uint32_t lanes[8];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), squared_y);
        for (uint32_t v : lanes) sums.squared[0] += v;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), squared_c);
        for (int i = 0; i < 8; ++i) sums.squared[i < 4 ? 1 : 2] += lanes[i];
        sums.differing_pixels += 16 * n - same;
    }
    uint16_t most[16];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(most), largest_y);
    for (const uint16_t v : most) sums.largest[0] = std::max<uint32_t>(sums.largest[0], v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(most), largest_c);
    for (int i = 0; i < 16; ++i) sums.largest[i < 8 ? 1 : 2] = std::max<uint32_t>(sums.largest[i < 8 ? 1 : 2], most[i]);
    const size_t at = 8 * steps;
    if (at < pairs)
        add_yuv16_differences_c({a.y + 2 * at, a.cb + at, a.cr + at}, {b.y + 2 * at, b.cb + at, b.cr + at}, pairs - at,
                                sums);
}

#endif
