// WebAssembly SIMD128 pixel limits of 16-bit rows whose pairs share their
// chroma: 4 pairs a step, one pair to each 32-bit lane (Cb, Cr and each Y
// widened from their rows), in chunks of at most 4096 steps, whose lane
// counts cannot pass 32 bits. The converter's sums of each pixel (the accumulators of yuv_matrix.h, exact in 32 bits
// below 2^28), shifted down by depth - 8 as the plain kernel shifts them,
// counted against 0..0xFFFFFF and EBU R 103's range only in steps where
// some sum has a bit of its top byte set, which in most pictures is few.
#include "cpu_features.h"
#if defined(PM_ARCH_WASM_SIMD128)

#include <wasm_simd128.h>

#include "kernels/pixel_limits.h"
#include "kernels/wasm/pair_sums_wasm_simd128.h"

namespace {

const size_t chunk_steps = 4096;

uint64_t lanes_sum(v128_t v) {
    return static_cast<uint64_t>(wasm_u32x4_extract_lane(v, 0)) + wasm_u32x4_extract_lane(v, 1) +
           wasm_u32x4_extract_lane(v, 2) + wasm_u32x4_extract_lane(v, 3);
}

// The limits of `steps` steps from pair `first`, steps <= chunk_steps.
void add_chunk(const yuv16_row& in, size_t first, size_t steps, int depth, const pair_constants& k, pixel_limits& f) {
    const int shift = depth - 8;
    const v128_t zero = wasm_i32x4_splat(0), low_half = wasm_i32x4_splat(0xFFFF);
    const v128_t black = wasm_i32x4_splat(16 << shift), centre = wasm_i32x4_splat(128 << shift);
    const v128_t top_byte = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u)), most_sum = wasm_i32x4_splat(0xFFFFFF);
    const v128_t gamut_low = wasm_i32x4_splat(gamut_low_sum), gamut_high = wasm_i32x4_splat(gamut_high_sum);
    v128_t low[3] = {zero, zero, zero}, high[3] = {zero, zero, zero};
    v128_t outside_low[3] = {zero, zero, zero}, outside_high[3] = {zero, zero, zero};
    v128_t limited = zero, outside = zero;
    for (size_t s = 0; s < steps; ++s) {
        const size_t at = first + 4 * s;
        const v128_t cb = wasm_u32x4_load16x4(in.cb + at), cr = wasm_u32x4_load16x4(in.cr + at);
        const v128_t ys = wasm_v128_load(in.y + 2 * at);
        const v128_t y0 = wasm_v128_and(ys, low_half), y1 = wasm_u32x4_shr(ys, 16);
        const v128_t u = wasm_i32x4_sub(cb, centre), v = wasm_i32x4_sub(cr, centre);
        const v128_t luma0 = wasm_i32x4_mul(wasm_i32x4_max(wasm_i32x4_sub(y0, black), zero), k.luma);
        const v128_t luma1 = wasm_i32x4_mul(wasm_i32x4_max(wasm_i32x4_sub(y1, black), zero), k.luma);
        const v128_t terms[3] = {wasm_i32x4_mul(v, k.red_v),
                                 wasm_i32x4_add(wasm_i32x4_mul(v, k.green_v), wasm_i32x4_mul(u, k.green_u)),
                                 wasm_i32x4_mul(u, k.blue_u)};
        v128_t s0[3], s1[3];
        for (int c = 0; c < 3; ++c) {
            s0[c] = wasm_i32x4_shr(wasm_i32x4_add(luma0, terms[c]), static_cast<uint32_t>(shift));
            s1[c] = wasm_i32x4_shr(wasm_i32x4_add(luma1, terms[c]), static_cast<uint32_t>(shift));
        }
        const v128_t any0 = wasm_v128_or(wasm_v128_or(s0[0], s0[1]), s0[2]);
        const v128_t any1 = wasm_v128_or(wasm_v128_or(s1[0], s1[1]), s1[2]);
        if (!wasm_v128_any_true(wasm_v128_and(wasm_v128_or(any0, any1), top_byte))) continue;
        v128_t out0 = zero, out1 = zero;
        for (int c = 0; c < 3; ++c) {
            // -1 for each sum outside, in each count.
            low[c] = wasm_i32x4_add(low[c], wasm_i32x4_add(wasm_i32x4_shr(s0[c], 31), wasm_i32x4_shr(s1[c], 31)));
            high[c] = wasm_i32x4_add(high[c], wasm_i32x4_add(wasm_i32x4_gt(s0[c], most_sum),
                                                             wasm_i32x4_gt(s1[c], most_sum)));
            const v128_t low0 = wasm_i32x4_lt(s0[c], gamut_low), low1 = wasm_i32x4_lt(s1[c], gamut_low);
            const v128_t high0 = wasm_i32x4_gt(s0[c], gamut_high), high1 = wasm_i32x4_gt(s1[c], gamut_high);
            outside_low[c] = wasm_i32x4_add(outside_low[c], wasm_i32x4_add(low0, low1));
            outside_high[c] = wasm_i32x4_add(outside_high[c], wasm_i32x4_add(high0, high1));
            out0 = wasm_v128_or(out0, wasm_v128_or(low0, high0));
            out1 = wasm_v128_or(out1, wasm_v128_or(low1, high1));
        }
        outside = wasm_i32x4_add(outside, wasm_i32x4_add(out0, out1));
        limited = wasm_i32x4_add(limited, wasm_i32x4_ne(wasm_v128_and(any0, top_byte), zero));
        limited = wasm_i32x4_add(limited, wasm_i32x4_ne(wasm_v128_and(any1, top_byte), zero));
    }
    // The counts were added as -1s: their lanes' sums are negated.
    const auto negated = [](v128_t v) { return lanes_sum(wasm_i32x4_neg(v)); };
    for (int c = 0; c < 3; ++c) {
        f.low[c] += negated(low[c]);
        f.high[c] += negated(high[c]);
        f.gamut_low[c] += negated(outside_low[c]);
        f.gamut_high[c] += negated(outside_high[c]);
    }
    f.clipped += negated(limited);
    f.out_of_gamut += negated(outside);
}

}  // namespace

void add_pair_limits16_wasm_simd128(const yuv16_row& in, size_t pairs, int depth, const yuv_matrix& m,
                                    pixel_limits& f) {
    const pair_constants k = pair_constants_of(m);
    const size_t steps = pairs / 4;
    for (size_t done = 0; done < steps; done += chunk_steps)
        add_chunk(in, 4 * done, steps - done < chunk_steps ? steps - done : chunk_steps, depth, k, f);
    const size_t tail = 4 * steps;
    if (tail < pairs) add_pair_limits16_c({in.y + 2 * tail, in.cb + tail, in.cr + tail}, pairs - tail, depth, m, f);
}

#endif
