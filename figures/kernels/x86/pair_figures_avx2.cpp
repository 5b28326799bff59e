// AVX2 pair figures: the SIMD128 kernel's arithmetic (see
// pair_figures_wasm_simd128.cpp) on 256-bit vectors, 8 pairs (32 bytes, one
// pair to each 32-bit lane) a step, in chunks of at most 255 steps, each
// chunk in two passes: the levels, with 8-bit counters and 16-bit sums; and
// the limits, counted only in steps where a sum has a bit of its top byte
// set, below 0 in the low half of a channel's lane and above 0xFFFFFF in
// the high half, and the same for EBU R 103's range.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "kernels/pair_figures.h"
#include "kernels/x86/pair_sums_avx2.h"

namespace {

const size_t chunk_steps = 255;

void add_bytes(__m256i counters, uint64_t totals[4]) {
    uint8_t bytes[32];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), counters);
    for (int i = 0; i < 32; ++i) totals[i % 4] += bytes[i];
}

// The 16-bit lanes of the even bytes hold places 0 and 2 in turn, those of
// the odd bytes 1 and 3.
void add_halves(__m256i sums, int first_place, uint64_t totals[4]) {
    uint16_t lanes[16];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), sums);
    for (int i = 0; i < 16; ++i) totals[first_place + 2 * (i % 2)] += lanes[i];
}

uint64_t lanes_sum(__m256i v) {
    uint32_t lanes[8];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), v);
    uint64_t sum = 0;
    for (uint32_t lane : lanes) sum += lane;
    return sum;
}

void add_levels(const uint8_t* bytes, size_t steps, __m256i& least, __m256i& most, pair_figures& f) {
    const __m256i sixteen = _mm256_set1_epi8(16), one = _mm256_set1_epi8(1);
    const __m256i top = _mm256_set1_epi32(static_cast<int32_t>(0xEBF0EBF0u));  // 240 for Cb, Cr; 235 for Y
    const __m256i low_byte = _mm256_set1_epi16(0xFF);
    __m256i below = _mm256_setzero_si256(), above = below, even = below, odd = below;
    for (size_t s = 0; s < steps; ++s) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * s));
        least = _mm256_min_epu8(least, in);
        most = _mm256_max_epu8(most, in);
        below = _mm256_add_epi8(below, _mm256_min_epu8(_mm256_subs_epu8(sixteen, in), one));
        above = _mm256_add_epi8(above, _mm256_min_epu8(_mm256_subs_epu8(in, top), one));
        even = _mm256_add_epi16(even, _mm256_and_si256(in, low_byte));
        odd = _mm256_add_epi16(odd, _mm256_srli_epi16(in, 8));
    }
    add_bytes(below, f.below);
    add_bytes(above, f.above);
    add_halves(even, 0, f.sum);
    add_halves(odd, 1, f.sum);
}

void add_limits(const uint8_t* bytes, size_t steps, const pair_constants_avx2& k, pair_figures& f) {
    const __m256i top_byte = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)), most = _mm256_set1_epi32(0xFFFFFF);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i gamut_low = _mm256_set1_epi32(gamut_low_sum), gamut_high = _mm256_set1_epi32(gamut_high_sum);
    __m256i counts[3] = {zero, zero, zero}, whole = zero;
    __m256i outside[3] = {zero, zero, zero}, outside_pixels = zero;
    size_t limited_steps = 0;
    for (size_t s = 0; s < steps; ++s) {
        const pair_sums_avx2 sum = pair_sums_of(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * s)), k);
        const __m256i luma0 = sum.luma0, luma1 = sum.luma1, terms[3] = {sum.red, sum.green, sum.blue};
        __m256i s0[3], s1[3];
        for (int c = 0; c < 3; ++c) {
            s0[c] = _mm256_add_epi32(luma0, terms[c]);
            s1[c] = _mm256_add_epi32(luma1, terms[c]);
        }
        const __m256i any0 = _mm256_or_si256(_mm256_or_si256(s0[0], s0[1]), s0[2]);
        const __m256i any1 = _mm256_or_si256(_mm256_or_si256(s1[0], s1[1]), s1[2]);
        if (_mm256_testz_si256(_mm256_or_si256(any0, any1), top_byte)) continue;
        ++limited_steps;
        for (int c = 0; c < 3; ++c) {
            // -1 for each sum below 0 and each above 0xFFFFFF.
            const __m256i low = _mm256_add_epi32(_mm256_srai_epi32(s0[c], 31), _mm256_srai_epi32(s1[c], 31));
            const __m256i high = _mm256_add_epi32(_mm256_cmpgt_epi32(s0[c], most), _mm256_cmpgt_epi32(s1[c], most));
            counts[c] = _mm256_sub_epi32(counts[c], _mm256_add_epi32(low, _mm256_slli_epi32(high, 16)));
        }
        __m256i out0 = zero, out1 = zero;
        for (int c = 0; c < 3; ++c) {
            const __m256i low0 = _mm256_cmpgt_epi32(gamut_low, s0[c]), low1 = _mm256_cmpgt_epi32(gamut_low, s1[c]);
            const __m256i high0 = _mm256_cmpgt_epi32(s0[c], gamut_high), high1 = _mm256_cmpgt_epi32(s1[c], gamut_high);
            const __m256i low = _mm256_add_epi32(low0, low1), high = _mm256_add_epi32(high0, high1);
            outside[c] = _mm256_sub_epi32(outside[c], _mm256_add_epi32(low, _mm256_slli_epi32(high, 16)));
            out0 = _mm256_or_si256(out0, _mm256_or_si256(low0, high0));
            out1 = _mm256_or_si256(out1, _mm256_or_si256(low1, high1));
        }
        outside_pixels = _mm256_sub_epi32(_mm256_sub_epi32(outside_pixels, out0), out1);
        whole = _mm256_sub_epi32(whole, _mm256_cmpeq_epi32(_mm256_and_si256(any0, top_byte), zero));
        whole = _mm256_sub_epi32(whole, _mm256_cmpeq_epi32(_mm256_and_si256(any1, top_byte), zero));
    }
    const __m256i half = _mm256_set1_epi32(0xFFFF);
    for (int c = 0; c < 3; ++c) {
        f.low[c] += lanes_sum(_mm256_and_si256(counts[c], half));
        f.high[c] += lanes_sum(_mm256_srli_epi32(counts[c], 16));
        f.gamut_low[c] += lanes_sum(_mm256_and_si256(outside[c], half));
        f.gamut_high[c] += lanes_sum(_mm256_srli_epi32(outside[c], 16));
    }
    f.out_of_gamut += lanes_sum(outside_pixels);
    f.clipped += 16 * limited_steps - lanes_sum(whole);
}

}  // namespace

void add_pair_figures_avx2(const uint8_t* pairs, size_t count, const yuv_matrix& m, pair_figures& f) {
    const pair_constants_avx2 k = pair_constants_of(m);
    __m256i least = _mm256_set1_epi8(-1), most = _mm256_setzero_si256();
    const size_t steps = count / 8;
    for (size_t done = 0; done < steps; done += chunk_steps) {
        const size_t n = steps - done < chunk_steps ? steps - done : chunk_steps;
        add_levels(pairs + 32 * done, n, least, most, f);
        add_limits(pairs + 32 * done, n, k, f);
    }
    uint8_t least_bytes[32], most_bytes[32];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(least_bytes), least);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(most_bytes), most);
    // Levels only of pairs counted: figures of none keep their start.
    for (int i = 0; steps > 0 && i < 32; ++i) {
        if (least_bytes[i] < f.min[i % 4]) f.min[i % 4] = least_bytes[i];
        if (most_bytes[i] > f.max[i % 4]) f.max[i % 4] = most_bytes[i];
    }
    if (8 * steps < count) add_pair_figures_c(pairs + 32 * steps, count - 8 * steps, m, f);
}

#endif
