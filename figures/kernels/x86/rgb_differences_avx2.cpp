// AVX2 RGB differences: 16 pixels of each row a step, packed into the
// converter's UYVY lanes and summed as its AVX2 kernel sums them
// (convert_yuv_row_avx2.h). Each channel's sums become 16-bit samples,
// limited to 0..255 as the converter limits them; their differences are
// squared and added in pairs by a multiply-add into 32-bit counters, which
// a chunk of 8192 steps cannot overflow (2 * 255^2 a step), and the pixels
// that are alike counted in 16-bit ones. The tail goes to the plain kernel.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include <algorithm>

#include "kernels/rgb_differences.h"
#include "kernels/x86/pair_sums_avx2.h"
#include "x86/convert_yuv_row_avx2.h"

namespace {

// A channel's sums of the pairs' left pixels and of their right ones as
// 16-bit samples, limited: each sum's high 16 bits, left then right.
inline __m256i samples_of(__m256i left, __m256i right) {
    const __m256i high = _mm256_set1_epi32(static_cast<int32_t>(0xFFFF0000u));
    const __m256i words = _mm256_or_si256(_mm256_srli_epi32(left, 16), _mm256_and_si256(right, high));
    return _mm256_min_epi16(_mm256_max_epi16(words, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

struct rgb16 {
    __m256i channel[3];
};
inline rgb16 rgb_of(const pair_planes8& p, size_t step, const avx2_pair_constants& c) {
    const avx2_pair_sums s = avx2_pair_sums_of(uyvy_lanes_of(p.y + 16 * step, p.cb + 8 * step, p.cr + 8 * step), c);
    return {{samples_of(s.red0, s.red1), samples_of(s.green0, s.green1), samples_of(s.blue0, s.blue1)}};
}

uint64_t lanes32_sum(__m256i v) {
    uint32_t lanes[8];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), v);
    uint64_t sum = 0;
    for (uint32_t lane : lanes) sum += lane;
    return sum;
}

uint32_t lanes16_most(__m256i v, bool sum) {
    uint16_t lanes[16];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), v);
    uint32_t out = 0;
    for (uint16_t lane : lanes) out = sum ? out + lane : std::max<uint32_t>(out, lane);
    return out;
}

}  // namespace

void add_rgb_differences8_avx2(const pair_planes8& a, const pair_planes8& b, int pixels, const yuv_matrix& m,
                               difference_sums& sums) {
    const avx2_pair_constants c = avx2_pair_constants_of(m);
    const size_t steps = static_cast<size_t>(pixels / 16), chunk = 8192;
    const __m256i zero = _mm256_setzero_si256();
    __m256i largest[3] = {zero, zero, zero};
    for (size_t done = 0; done < steps; done += chunk) {
        const size_t n = std::min(chunk, steps - done);
        __m256i squared[3] = {zero, zero, zero}, alike = zero;
        for (size_t s = done; s < done + n; ++s) {
            const rgb16 pa = rgb_of(a, s, c), pb = rgb_of(b, s, c);
            __m256i any = zero;
            for (int k = 0; k < 3; ++k) {
                const __m256i d = _mm256_sub_epi16(pa.channel[k], pb.channel[k]);
                squared[k] = _mm256_add_epi32(squared[k], _mm256_madd_epi16(d, d));
                largest[k] = _mm256_max_epu16(largest[k], _mm256_abs_epi16(d));
                any = _mm256_or_si256(any, d);
            }
            alike = _mm256_sub_epi16(alike, _mm256_cmpeq_epi16(any, zero));
        }
        for (int k = 0; k < 3; ++k) sums.squared[k] += lanes32_sum(squared[k]);
        sums.differing_groups += 16 * n - lanes16_most(alike, true);
    }
    for (int k = 0; k < 3; ++k) sums.largest[k] = std::max(sums.largest[k], lanes16_most(largest[k], false));
    const int at = static_cast<int>(16 * steps);
    if (at < pixels) {
        const pair_planes8 rest_a = {a.y + at, a.cb + at / 2, a.cr + at / 2};
        const pair_planes8 rest_b = {b.y + at, b.cb + at / 2, b.cr + at / 2};
        add_rgb_differences8_c(rest_a, rest_b, pixels - at, m, sums);
    }
}

#endif
