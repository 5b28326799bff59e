// WebAssembly SIMD128 levels: 16 bytes or 8 samples a step, as the AVX2
// kernel counts them (plane_levels_avx2.cpp); the sums by pairwise widening
// adds.
#include "cpu_features.h"
#if defined(PM_ARCH_WASM_SIMD128)

#include <wasm_simd128.h>

#include <algorithm>

#include "kernels/plane_levels.h"

namespace {

// Folds a vector's lanes into the running extremes of `out`, which keep what earlier calls found.
// T must be unsigned and `lanes` of it must fill the 16 bytes stored.
template <typename T, size_t lanes>
void take_extremes(v128_t least, v128_t most, level_sums& out) {
    T low[lanes], high[lanes];
    wasm_v128_store(low, least);
    wasm_v128_store(high, most);
    for (size_t i = 0; i < lanes; ++i) {
        out.least = std::min<uint32_t>(out.least, low[i]);
        out.most = std::max<uint32_t>(out.most, high[i]);
    }
}

// Adds the lanes up in 64 bits. T has to be the unsigned type the lanes were counted in: a byte
// count of 128 read as signed would be -128.
template <typename T, size_t lanes>
uint64_t lanes_sum(v128_t v) {
    T all[lanes];
    wasm_v128_store(all, v);
    uint64_t sum = 0;
    for (T lane : all) sum += lane;
    return sum;
}

}  // namespace

void add_levels8_wasm_simd128(const uint8_t* samples, size_t count, int black, int top, level_sums& out) {
    // 128 steps keep each lane from wrapping: a byte count grows by at most 1 a step, and a 16-bit
    // sum by at most 2 * 255, so to 65280 at most; a 129th step could pass 65535.
    const size_t steps = count / 16, chunk = 128;
    const v128_t black_bytes = wasm_i8x16_splat(static_cast<int8_t>(black)), top_bytes = wasm_i8x16_splat(static_cast<int8_t>(top));
    const v128_t one = wasm_i8x16_splat(1), zero = wasm_i8x16_splat(0);
    // All bits set is 255 in each unsigned byte, so the first minimum takes the sample itself.
    v128_t least = wasm_i8x16_splat(-1), most = zero;
    for (size_t done = 0; done < steps; done += chunk) {
        const size_t n = std::min(chunk, steps - done);
        v128_t below = zero, above = zero, sums = zero;
        for (size_t s = done; s < done + n; ++s) {
            const v128_t in = wasm_v128_load(samples + 16 * s);
            least = wasm_u8x16_min(least, in);
            most = wasm_u8x16_max(most, in);
            // The saturating difference is nonzero only below black, and the minimum makes it 1:
            // for black 16, a sample of 10 gives 6, then 1; one of 16 gives 0.
            below = wasm_i8x16_add(below, wasm_u8x16_min(wasm_u8x16_sub_sat(black_bytes, in), one));
            above = wasm_i8x16_add(above, wasm_u8x16_min(wasm_u8x16_sub_sat(in, top_bytes), one));
            sums = wasm_i16x8_add(sums, wasm_u16x8_extadd_pairwise_u8x16(in));
        }
        out.below += lanes_sum<uint8_t, 16>(below);
        out.above += lanes_sum<uint8_t, 16>(above);
        out.sum += lanes_sum<uint16_t, 8>(sums);
    }
    // Without a step, `least` still holds its starting 255, which no sample gave.
    if (steps > 0) take_extremes<uint8_t, 16>(least, most, out);
    out.count += 16 * steps;
    if (16 * steps < count) add_levels8_c(samples + 16 * steps, count - 16 * steps, black, top, out);
}

void add_levels16_wasm_simd128(const uint16_t* samples, size_t count, int black, int top, level_sums& out) {
    // A 32-bit sum lane gains at most 2 * 65535 a step, so 4096 steps reach 536862720 at most, and
    // the 16-bit counts 4096.
    const size_t steps = count / 8, chunk = 4096;
    const v128_t black_words = wasm_i16x8_splat(static_cast<int16_t>(black)), top_words = wasm_i16x8_splat(static_cast<int16_t>(top));
    const v128_t zero = wasm_i16x8_splat(0);
    v128_t least = wasm_i16x8_splat(-1), most = zero;
    for (size_t done = 0; done < steps; done += chunk) {
        const size_t n = std::min(chunk, steps - done);
        v128_t below = zero, above = zero, sums = zero;
        for (size_t s = done; s < done + n; ++s) {
            const v128_t in = wasm_v128_load(samples + 8 * s);
            least = wasm_u16x8_min(least, in);
            most = wasm_u16x8_max(most, in);
            // A true compare is -1, so subtracting it counts one. These compares are signed:
            // samples and limits must stay below 32768 to be ordered rightly.
            below = wasm_i16x8_sub(below, wasm_i16x8_lt(in, black_words));
            above = wasm_i16x8_sub(above, wasm_i16x8_gt(in, top_words));
            sums = wasm_i32x4_add(sums, wasm_u32x4_extadd_pairwise_u16x8(in));
        }
        out.below += lanes_sum<uint16_t, 8>(below);
        out.above += lanes_sum<uint16_t, 8>(above);
        out.sum += lanes_sum<uint32_t, 4>(sums);
    }
    if (steps > 0) take_extremes<uint16_t, 8>(least, most, out);
    out.count += 8 * steps;
    if (8 * steps < count) add_levels16_c(samples + 8 * steps, count - 8 * steps, black, top, out);
}

#endif
