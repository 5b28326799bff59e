// WebAssembly SIMD128 pair figures: 4 pairs (16 bytes, one pair to each
// 32-bit lane) a step. Minima and maxima are kept per byte, so per place
// in the pair. The counts under 16 and over the top of the range are kept
// per byte too, as 8-bit counters, and the sums and limits in 32-bit lanes;
// all go into the totals every 255 steps, before a counter can wrap.
//
// The limits: the converter's six sums of a pair (pair_sums_wasm_simd128.h)
// all lie in 0..0xFFFFFF exactly when none has
// a bit of its top byte set, which one test of their or finds; only pairs
// with a limited sum are counted further, which in most pictures is few.
#include "cpu_features.h"
#if defined(PM_ARCH_WASM_SIMD128)

#include <wasm_simd128.h>

#include "pair_figures.h"
#include "pair_sums_wasm_simd128.h"

namespace {

// Adds each byte of counters to the totals of its place in the pair.
void add_bytes(v128_t counters, uint64_t totals[4]) {
    uint8_t bytes[16];
    wasm_v128_store(bytes, counters);
    for (int i = 0; i < 16; ++i) totals[i % 4] += bytes[i];
}

uint64_t lanes_sum(v128_t v) {
    return static_cast<uint64_t>(wasm_u32x4_extract_lane(v, 0)) + wasm_u32x4_extract_lane(v, 1) +
           wasm_u32x4_extract_lane(v, 2) + wasm_u32x4_extract_lane(v, 3);
}

}  // namespace

void add_pair_figures_wasm_simd128(const uint8_t* pairs, size_t count, pair_figures& f) {
    const v128_t byte = wasm_i32x4_splat(0xFF), top_byte = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
    const v128_t zero = wasm_i32x4_splat(0);
    const v128_t below_16 = wasm_i8x16_splat(15), over = wasm_i32x4_splat(static_cast<int32_t>(0xECF1ECF1u));
    const v128_t most = wasm_i32x4_splat(0xFFFFFF);
    v128_t least_seen = wasm_i8x16_splat(-1), most_seen = zero;
    size_t k = 0;
    while (k + 4 <= count) {
        v128_t below = zero, above = zero, sums[4] = {zero, zero, zero, zero};
        // Limited sums and pixels, counted in 32-bit lanes (a set mask is -1).
        v128_t lows[3] = {zero, zero, zero}, highs[3] = {zero, zero, zero}, clipped = zero;
        for (size_t step = 0; step < 255 && k + 4 <= count; ++step, k += 4) {
            const v128_t in = wasm_v128_load(pairs + 4 * k);
            least_seen = wasm_u8x16_min(least_seen, in);
            most_seen = wasm_u8x16_max(most_seen, in);
            // Under 16: min(b, 15) == b; over the top (241 for Cb, Cr,
            // 236 for Y, as 0xEC 0xF1 by place): max(b, top) == b.
            below = wasm_i8x16_sub(below, wasm_i8x16_eq(wasm_u8x16_min(in, below_16), in));
            above = wasm_i8x16_sub(above, wasm_i8x16_eq(wasm_u8x16_max(in, over), in));
            const v128_t cb = wasm_v128_and(in, byte), cr = wasm_v128_and(wasm_u32x4_shr(in, 16), byte);
            sums[0] = wasm_i32x4_add(sums[0], cb);
            sums[1] = wasm_i32x4_add(sums[1], wasm_v128_and(wasm_u32x4_shr(in, 8), byte));
            sums[2] = wasm_i32x4_add(sums[2], cr);
            sums[3] = wasm_i32x4_add(sums[3], wasm_u32x4_shr(in, 24));

            const pair_sums sum = pair_sums_of(in);
            const v128_t luma0 = sum.luma0, luma1 = sum.luma1, terms[3] = {sum.red, sum.green, sum.blue};
            v128_t s[2][3];
            for (int c = 0; c < 3; ++c) {
                s[0][c] = wasm_i32x4_add(luma0, terms[c]);
                s[1][c] = wasm_i32x4_add(luma1, terms[c]);
            }
            const v128_t any = wasm_v128_or(wasm_v128_or(wasm_v128_or(s[0][0], s[0][1]), wasm_v128_or(s[0][2], s[1][0])),
                                            wasm_v128_or(s[1][1], s[1][2]));
            if (!wasm_v128_any_true(wasm_v128_and(any, top_byte))) continue;
            for (int p = 0; p < 2; ++p) {
                v128_t limited = zero;
                for (int c = 0; c < 3; ++c) {
                    const v128_t low = wasm_i32x4_lt(s[p][c], zero), high = wasm_i32x4_gt(s[p][c], most);
                    lows[c] = wasm_i32x4_sub(lows[c], low);
                    highs[c] = wasm_i32x4_sub(highs[c], high);
                    limited = wasm_v128_or(limited, wasm_v128_or(low, high));
                }
                clipped = wasm_i32x4_sub(clipped, limited);
            }
        }
        add_bytes(below, f.below);
        add_bytes(above, f.above);
        for (int i = 0; i < 4; ++i) f.sum[i] += lanes_sum(sums[i]);
        for (int c = 0; c < 3; ++c) {
            f.low[c] += lanes_sum(lows[c]);
            f.high[c] += lanes_sum(highs[c]);
        }
        f.clipped += lanes_sum(clipped);
    }
    uint8_t least[16], greatest[16];
    wasm_v128_store(least, least_seen);
    wasm_v128_store(greatest, most_seen);
    for (int i = 0; i < 16; ++i) {
        if (least[i] < f.min[i % 4]) f.min[i % 4] = least[i];
        if (greatest[i] > f.max[i % 4]) f.max[i % 4] = greatest[i];
    }
    if (k < count) add_pair_figures_c(pairs + 4 * k, count - k, f);
}

#endif
