// NEON pair figures (AArch64): the SIMD128 kernel's arithmetic (see
// pair_figures_wasm_simd128.cpp), 4 pairs (16 bytes, one pair to each
// 32-bit lane) a step, in chunks of at most 255 steps, each chunk in two
// passes: the levels, with 8-bit counters and 16-bit sums; and the limits,
// counted only in steps where a sum has a bit of its top byte set, below 0
// in the low half of a channel's lane and above 0xFFFFFF in the high half,
// and the same for EBU R 103's range.
#include "cpu_features.h"
#if defined(PM_ARCH_AARCH64)

#include <arm_neon.h>

#include "kernels/pair_figures.h"
#include "kernels/arm/pair_sums_neon.h"

namespace {

const size_t chunk_steps = 255;

void add_bytes(uint8x16_t counters, uint64_t totals[4]) {
    uint8_t bytes[16];
    vst1q_u8(bytes, counters);
    for (int i = 0; i < 16; ++i) totals[i % 4] += bytes[i];
}

// The 16-bit lanes of the even bytes hold places 0 and 2 in turn, those of
// the odd bytes 1 and 3.
void add_halves(uint16x8_t sums, int first_place, uint64_t totals[4]) {
    uint16_t lanes[8];
    vst1q_u16(lanes, sums);
    for (int i = 0; i < 8; ++i) totals[first_place + 2 * (i % 2)] += lanes[i];
}

uint64_t lanes_sum(uint32x4_t v) { return vaddlvq_u32(v); }

void add_levels(const uint8_t* bytes, size_t steps, uint8x16_t& least, uint8x16_t& most, pair_figures& f) {
    const uint8x16_t sixteen = vdupq_n_u8(16), one = vdupq_n_u8(1);
    const uint8x16_t top = vreinterpretq_u8_u32(vdupq_n_u32(0xEBF0EBF0u));  // 240 for Cb, Cr; 235 for Y
    const uint16x8_t low_byte = vdupq_n_u16(0xFF);
    uint8x16_t below = vdupq_n_u8(0), above = below;
    uint16x8_t even = vdupq_n_u16(0), odd = even;
    for (size_t s = 0; s < steps; ++s) {
        const uint8x16_t in = vld1q_u8(bytes + 16 * s);
        least = vminq_u8(least, in);
        most = vmaxq_u8(most, in);
        below = vaddq_u8(below, vminq_u8(vqsubq_u8(sixteen, in), one));
        above = vaddq_u8(above, vminq_u8(vqsubq_u8(in, top), one));
        const uint16x8_t wide = vreinterpretq_u16_u8(in);
        even = vaddq_u16(even, vandq_u16(wide, low_byte));
        odd = vaddq_u16(odd, vshrq_n_u16(wide, 8));
    }
    add_bytes(below, f.below);
    add_bytes(above, f.above);
    add_halves(even, 0, f.sum);
    add_halves(odd, 1, f.sum);
}

// All ones where a signed lane is below another.
inline uint32x4_t below(int32x4_t a, int32x4_t b) { return vcltq_s32(a, b); }

void add_limits(const uint8_t* bytes, size_t steps, const yuv_matrix& k, pair_figures& f) {
    const uint32x4_t top_byte = vdupq_n_u32(0xFF000000u), zero = vdupq_n_u32(0);
    const int32x4_t most = vdupq_n_s32(0xFFFFFF);
    const int32x4_t gamut_low = vdupq_n_s32(gamut_low_sum), gamut_high = vdupq_n_s32(gamut_high_sum);
    uint32x4_t counts[3] = {zero, zero, zero}, whole = zero;
    uint32x4_t outside[3] = {zero, zero, zero}, outside_pixels = zero;
    size_t limited_steps = 0;
    for (size_t s = 0; s < steps; ++s) {
        const pair_sums_neon sum = pair_sums_of(vreinterpretq_u32_u8(vld1q_u8(bytes + 16 * s)), k);
        const int32x4_t terms[3] = {sum.red, sum.green, sum.blue};
        int32x4_t s0[3], s1[3];
        for (int c = 0; c < 3; ++c) {
            s0[c] = vaddq_s32(sum.luma0, terms[c]);
            s1[c] = vaddq_s32(sum.luma1, terms[c]);
        }
        const uint32x4_t any0 = vreinterpretq_u32_s32(vorrq_s32(vorrq_s32(s0[0], s0[1]), s0[2]));
        const uint32x4_t any1 = vreinterpretq_u32_s32(vorrq_s32(vorrq_s32(s1[0], s1[1]), s1[2]));
        if (vmaxvq_u32(vandq_u32(vorrq_u32(any0, any1), top_byte)) == 0) continue;
        ++limited_steps;
        for (int c = 0; c < 3; ++c) {
            // One for each sum below 0 and each above 0xFFFFFF.
            const uint32x4_t low = vaddq_u32(vshrq_n_u32(vreinterpretq_u32_s32(s0[c]), 31),
                                             vshrq_n_u32(vreinterpretq_u32_s32(s1[c]), 31));
            const uint32x4_t high = vsubq_u32(vsubq_u32(zero, vcgtq_s32(s0[c], most)), vcgtq_s32(s1[c], most));
            counts[c] = vaddq_u32(counts[c], vaddq_u32(low, vshlq_n_u32(high, 16)));
        }
        uint32x4_t out0 = zero, out1 = zero;
        for (int c = 0; c < 3; ++c) {
            const uint32x4_t low0 = below(s0[c], gamut_low), low1 = below(s1[c], gamut_low);
            const uint32x4_t high0 = vcgtq_s32(s0[c], gamut_high), high1 = vcgtq_s32(s1[c], gamut_high);
            const uint32x4_t low = vaddq_u32(low0, low1), high = vaddq_u32(high0, high1);
            outside[c] = vsubq_u32(outside[c], vaddq_u32(low, vshlq_n_u32(high, 16)));
            out0 = vorrq_u32(out0, vorrq_u32(low0, high0));
            out1 = vorrq_u32(out1, vorrq_u32(low1, high1));
        }
        outside_pixels = vsubq_u32(vsubq_u32(outside_pixels, out0), out1);
        whole = vsubq_u32(whole, vceqq_u32(vandq_u32(any0, top_byte), zero));
        whole = vsubq_u32(whole, vceqq_u32(vandq_u32(any1, top_byte), zero));
    }
    const uint32x4_t half = vdupq_n_u32(0xFFFF);
    for (int c = 0; c < 3; ++c) {
        f.low[c] += lanes_sum(vandq_u32(counts[c], half));
        f.high[c] += lanes_sum(vshrq_n_u32(counts[c], 16));
        f.gamut_low[c] += lanes_sum(vandq_u32(outside[c], half));
        f.gamut_high[c] += lanes_sum(vshrq_n_u32(outside[c], 16));
    }
    f.out_of_gamut += lanes_sum(outside_pixels);
    f.clipped += 8 * limited_steps - lanes_sum(whole);
}

}  // namespace

void add_pair_figures_neon(const uint8_t* pairs, size_t count, const yuv_matrix& m, pair_figures& f) {
    uint8x16_t least = vdupq_n_u8(255), most = vdupq_n_u8(0);
    const size_t steps = count / 4;
    for (size_t done = 0; done < steps; done += chunk_steps) {
        const size_t n = steps - done < chunk_steps ? steps - done : chunk_steps;
        add_levels(pairs + 16 * done, n, least, most, f);
        add_limits(pairs + 16 * done, n, m, f);
    }
    uint8_t least_bytes[16], most_bytes[16];
    vst1q_u8(least_bytes, least);
    vst1q_u8(most_bytes, most);
    // Levels only of pairs counted: figures of none keep their start.
    for (int i = 0; steps > 0 && i < 16; ++i) {
        if (least_bytes[i] < f.min[i % 4]) f.min[i % 4] = least_bytes[i];
        if (most_bytes[i] > f.max[i % 4]) f.max[i % 4] = most_bytes[i];
    }
    if (4 * steps < count) add_pair_figures_c(pairs + 16 * steps, count - 4 * steps, m, f);
}

#endif
