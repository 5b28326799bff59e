// WebAssembly SIMD128 pair figures: 4 pairs (16 bytes, one pair to each
// 32-bit lane) a step, in chunks of at most 255 steps, each chunk in two
// passes, so that neither holds more vectors than the 16 registers an
// x86-64 browser gives it.
//
// The levels: minima and maxima per byte, so per place in the pair; the
// counts under 16 and over the top of the range per byte, as 8-bit
// counters; the sums in 16-bit lanes (Cb and Cr in the even bytes, Y0 and
// Y1 in the odd ones). A chunk fits both, and goes into the totals after.
//
// The limits: the converter's six sums of a pair (pair_sums_wasm_simd128.h)
// all lie in 0..0xFFFFFF exactly when none has a bit of its top byte set,
// which one test of their or finds; only steps with a limited sum are
// counted further, which in most pictures is few. A channel's counts are
// kept in one 32-bit lane, below 0 in its low half and above 0xFFFFFF in
// its high half (at most 2 * 255 each), and the pixels not limited are
// counted in those steps. A sum outside EBU R 103's range is limited too, so
// the same steps count those, in lanes of their own.
#include "cpu_features.h"
#if defined(PM_ARCH_WASM_SIMD128)

#include <wasm_simd128.h>

#include "kernels/pair_figures.h"
#include "kernels/wasm/pair_sums_wasm_simd128.h"

namespace {

const size_t chunk_steps = 255;

// Adds each byte of 8-bit counters to the totals of its place in the pair.
void add_bytes(v128_t counters, uint64_t totals[4]) {
    uint8_t bytes[16];
    wasm_v128_store(bytes, counters);
    for (int i = 0; i < 16; ++i) totals[i % 4] += bytes[i];
}

// Adds each 16-bit lane to the totals of its place: the lanes of the even
// bytes hold places 0 and 2 in turn, those of the odd bytes 1 and 3.
void add_halves(v128_t sums, int first_place, uint64_t totals[4]) {
    uint16_t lanes[8];
    wasm_v128_store(lanes, sums);
    for (int i = 0; i < 8; ++i) totals[first_place + 2 * (i % 2)] += lanes[i];
}

uint64_t lanes_sum(v128_t v) {
    return static_cast<uint64_t>(wasm_u32x4_extract_lane(v, 0)) + wasm_u32x4_extract_lane(v, 1) +
           wasm_u32x4_extract_lane(v, 2) + wasm_u32x4_extract_lane(v, 3);
}

// Levels of `steps` steps of 16 bytes, steps <= chunk_steps.
void add_levels(const uint8_t* bytes, size_t steps, v128_t& least, v128_t& most, pair_figures& f) {
    const v128_t sixteen = wasm_i8x16_splat(16), one = wasm_i8x16_splat(1);
    const v128_t top = wasm_i32x4_splat(static_cast<int32_t>(0xEBF0EBF0u));  // 240 for Cb, Cr; 235 for Y
    const v128_t low_byte = wasm_i16x8_splat(0xFF);
    v128_t below = wasm_i8x16_splat(0), above = below, even = below, odd = below;
    for (size_t s = 0; s < steps; ++s) {
        const v128_t in = wasm_v128_load(bytes + 16 * s);
        least = wasm_u8x16_min(least, in);
        most = wasm_u8x16_max(most, in);
        // 16 - b is above 0 for b under 16, b - top for b over the top.
        below = wasm_i8x16_add(below, wasm_u8x16_min(wasm_u8x16_sub_sat(sixteen, in), one));
        above = wasm_i8x16_add(above, wasm_u8x16_min(wasm_u8x16_sub_sat(in, top), one));
        even = wasm_i16x8_add(even, wasm_v128_and(in, low_byte));
        odd = wasm_i16x8_add(odd, wasm_u16x8_shr(in, 8));
    }
    add_bytes(below, f.below);
    add_bytes(above, f.above);
    add_halves(even, 0, f.sum);
    add_halves(odd, 1, f.sum);
}

// Limits of `steps` steps of 16 bytes, steps <= chunk_steps.
void add_limits(const uint8_t* bytes, size_t steps, const pair_constants& k, pair_figures& f) {
    const v128_t top_byte = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u)), most = wasm_i32x4_splat(0xFFFFFF);
    const v128_t zero = wasm_i32x4_splat(0);
    const v128_t gamut_low = wasm_i32x4_splat(gamut_low_sum), gamut_high = wasm_i32x4_splat(gamut_high_sum);
    v128_t counts[3] = {zero, zero, zero}, whole = zero;  // whole: pixels not limited
    v128_t outside[3] = {zero, zero, zero}, outside_pixels = zero;  // as counts; pixels out of gamut
    size_t limited_steps = 0;
    for (size_t s = 0; s < steps; ++s) {
        const pair_sums sum = pair_sums_of(wasm_v128_load(bytes + 16 * s), k);
        const v128_t terms[3] = {sum.red, sum.green, sum.blue};
        v128_t s0[3], s1[3];
        for (int c = 0; c < 3; ++c) {
            s0[c] = wasm_i32x4_add(sum.luma0, terms[c]);
            s1[c] = wasm_i32x4_add(sum.luma1, terms[c]);
        }
        const v128_t any0 = wasm_v128_or(wasm_v128_or(s0[0], s0[1]), s0[2]);
        const v128_t any1 = wasm_v128_or(wasm_v128_or(s1[0], s1[1]), s1[2]);
        if (!wasm_v128_any_true(wasm_v128_and(wasm_v128_or(any0, any1), top_byte))) continue;
        ++limited_steps;
        for (int c = 0; c < 3; ++c) {
            // -1 for each sum below 0 and each above 0xFFFFFF.
            const v128_t low = wasm_i32x4_add(wasm_i32x4_shr(s0[c], 31), wasm_i32x4_shr(s1[c], 31));
            const v128_t high = wasm_i32x4_add(wasm_i32x4_gt(s0[c], most), wasm_i32x4_gt(s1[c], most));
            counts[c] = wasm_i32x4_sub(counts[c], wasm_i32x4_add(low, wasm_i32x4_shl(high, 16)));
        }
        v128_t out0 = zero, out1 = zero;
        for (int c = 0; c < 3; ++c) {
            const v128_t low0 = wasm_i32x4_lt(s0[c], gamut_low), low1 = wasm_i32x4_lt(s1[c], gamut_low);
            const v128_t high0 = wasm_i32x4_gt(s0[c], gamut_high), high1 = wasm_i32x4_gt(s1[c], gamut_high);
            const v128_t low = wasm_i32x4_add(low0, low1), high = wasm_i32x4_add(high0, high1);
            outside[c] = wasm_i32x4_sub(outside[c], wasm_i32x4_add(low, wasm_i32x4_shl(high, 16)));
            out0 = wasm_v128_or(out0, wasm_v128_or(low0, high0));
            out1 = wasm_v128_or(out1, wasm_v128_or(low1, high1));
        }
        outside_pixels = wasm_i32x4_sub(wasm_i32x4_sub(outside_pixels, out0), out1);
        whole = wasm_i32x4_sub(whole, wasm_i32x4_eq(wasm_v128_and(any0, top_byte), zero));
        whole = wasm_i32x4_sub(whole, wasm_i32x4_eq(wasm_v128_and(any1, top_byte), zero));
    }
    for (int c = 0; c < 3; ++c) {
        f.low[c] += lanes_sum(wasm_v128_and(counts[c], wasm_i32x4_splat(0xFFFF)));
        f.high[c] += lanes_sum(wasm_u32x4_shr(counts[c], 16));
        f.gamut_low[c] += lanes_sum(wasm_v128_and(outside[c], wasm_i32x4_splat(0xFFFF)));
        f.gamut_high[c] += lanes_sum(wasm_u32x4_shr(outside[c], 16));
    }
    f.out_of_gamut += lanes_sum(outside_pixels);
    f.clipped += 8 * limited_steps - lanes_sum(whole);
}

}  // namespace

void add_pair_figures_wasm_simd128(const uint8_t* pairs, size_t count, const yuv_matrix& m, pair_figures& f) {
    const pair_constants k = pair_constants_of(m);
    v128_t least = wasm_i8x16_splat(-1), most = wasm_i8x16_splat(0);
    const size_t steps = count / 4;
    for (size_t done = 0; done < steps; done += chunk_steps) {
        const size_t n = steps - done < chunk_steps ? steps - done : chunk_steps;
        add_levels(pairs + 16 * done, n, least, most, f);
        add_limits(pairs + 16 * done, n, k, f);
    }
    uint8_t least_bytes[16], most_bytes[16];
    wasm_v128_store(least_bytes, least);
    wasm_v128_store(most_bytes, most);
    // Levels only of pairs counted: figures of none keep their start.
    for (int i = 0; steps > 0 && i < 16; ++i) {
        if (least_bytes[i] < f.min[i % 4]) f.min[i % 4] = least_bytes[i];
        if (most_bytes[i] > f.max[i % 4]) f.max[i % 4] = most_bytes[i];
    }
    if (4 * steps < count) add_pair_figures_c(pairs + 16 * steps, count - 4 * steps, m, f);
}

#endif
