// WebAssembly SIMD128 difference sums: 16 bytes (four groups) a step. The
// absolute differences are the larger byte less the smaller. Each place in
// the group is then masked or shifted into the low half of its 32-bit lane,
// whose square one 16-bit dot product gives (x86's pmaddwd), and summed in
// 32-bit lanes; a run of 2^16 steps adds at most 2^16 * 255^2 < 2^32 to a
// lane, so the lanes go into the 64-bit sums after each run. The tail goes
// to the plain kernel.
#include "cpu_features.h"
#if defined(PM_ARCH_WASM_SIMD128)

#include <wasm_simd128.h>

#include "kernels/difference_sums.h"

namespace {

v128_t square(v128_t low_halves) { return wasm_i32x4_dot_i16x8(low_halves, low_halves); }

uint64_t lanes_sum(v128_t v) {
    return static_cast<uint64_t>(wasm_u32x4_extract_lane(v, 0)) + wasm_u32x4_extract_lane(v, 1) +
           wasm_u32x4_extract_lane(v, 2) + wasm_u32x4_extract_lane(v, 3);
}

}  // namespace

void add_difference_sums_wasm_simd128(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums) {
    const size_t run = size_t{1} << 16;  // steps
    const v128_t byte = wasm_i32x4_splat(0xFF), zero = wasm_i32x4_splat(0);
    v128_t largest = zero;
    size_t i = 0;
    while (i + 16 <= bytes) {
        v128_t squared[4] = {zero, zero, zero, zero}, differing = zero;
        for (size_t step = 0; step < run && i + 16 <= bytes; ++step, i += 16) {
            const v128_t x = wasm_v128_load(a + i), y = wasm_v128_load(b + i);
            const v128_t d = wasm_i8x16_sub(wasm_u8x16_max(x, y), wasm_u8x16_min(x, y));
            largest = wasm_u8x16_max(largest, d);
            differing = wasm_i32x4_sub(differing, wasm_i32x4_ne(d, zero));  // a lane that differs is -1
            squared[0] = wasm_i32x4_add(squared[0], square(wasm_v128_and(d, byte)));
            squared[1] = wasm_i32x4_add(squared[1], square(wasm_v128_and(wasm_u32x4_shr(d, 8), byte)));
            squared[2] = wasm_i32x4_add(squared[2], square(wasm_v128_and(wasm_u32x4_shr(d, 16), byte)));
            squared[3] = wasm_i32x4_add(squared[3], square(wasm_u32x4_shr(d, 24)));
        }
        for (int j = 0; j < 4; ++j) sums.squared[j] += lanes_sum(squared[j]);
        sums.differing_groups += lanes_sum(differing);
    }
    uint8_t most[16];
    wasm_v128_store(most, largest);
    for (size_t j = 0; j < 16; ++j)
        if (most[j] > sums.largest[j % 4]) sums.largest[j % 4] = most[j];
    add_difference_sums_c(a + i, b + i, bytes - i, sums);
}

// The same of a plane's 16-bit samples: 8 a step, the squares summed in
// 32-bit lanes by multiply-adds of 16-bit words (two of at most 1023^2 a
// lane a step, so a chunk of 1024 steps).
void add_sample16_differences_wasm_simd128(const uint16_t* a, const uint16_t* b, size_t count,
                                           sample_difference_sums& sums) {
    const size_t steps = count / 8, chunk = 1024;
    v128_t largest = wasm_i16x8_splat(0);
    for (size_t done = 0; done < steps; done += chunk) {
        const size_t n = steps - done < chunk ? steps - done : chunk;
        v128_t squared = wasm_i32x4_splat(0);
        for (size_t s = done; s < done + n; ++s) {
            const v128_t x = wasm_v128_load(a + 8 * s), y = wasm_v128_load(b + 8 * s);
            const v128_t d = wasm_i16x8_sub(wasm_u16x8_max(x, y), wasm_u16x8_min(x, y));
            largest = wasm_u16x8_max(largest, d);
            squared = wasm_i32x4_add(squared, wasm_i32x4_dot_i16x8(d, d));
        }
        sums.squared += lanes_sum(squared);
    }
    uint16_t most[8];
    wasm_v128_store(most, largest);
    for (const uint16_t v : most)
        if (v > sums.largest) sums.largest = v;
    add_sample16_differences_c(a + 8 * steps, b + 8 * steps, count - 8 * steps, sums);
}

#endif
