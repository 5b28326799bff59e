// WebAssembly SIMD128 RGBA row: 8 pixels (4 pairs, 16 input bytes) a step,
// one pair to each 32-bit lane, so each pair's chroma terms are computed
// once (pair_sums_wasm_simd128.h). A sum's high 16 bits are x >> 16, which
// lies well within 16 bits.
//
// Shifts and shuffles are what bound this loop (x86 runs them on fewer
// ports than adds and multiplies), so it takes as few as it can: each
// channel's left and right sums become one vector of 16-bit samples in
// pixel order with one shift, a mask and an or (the left sum's high half
// moved down, the right one's kept in place); saturating narrows to bytes
// limit them to 0..255; and interleaving bytes, then 16-bit halves (one x86
// unpack each, no mask to load) puts R, G, B and alpha in pixel order. The
// tail goes to the plain kernel.
#include "cpu_features.h"
#if defined(PM_ARCH_WASM_SIMD128)

#include <wasm_simd128.h>

#include "kernels/wasm/pair_sums_wasm_simd128.h"
#include "kernels/rgba_rows.h"

namespace {

// The low or high halves of a and b, interleaved by bytes or by 16-bit halves.
v128_t bytes_low(v128_t a, v128_t b) {
    return wasm_i8x16_shuffle(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}
v128_t bytes_high(v128_t a, v128_t b) {
    return wasm_i8x16_shuffle(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}
v128_t halves_low(v128_t a, v128_t b) { return wasm_i16x8_shuffle(a, b, 0, 8, 1, 9, 2, 10, 3, 11); }
v128_t halves_high(v128_t a, v128_t b) { return wasm_i16x8_shuffle(a, b, 4, 12, 5, 13, 6, 14, 7, 15); }

// Each pair's left and right sums of one channel as 16-bit x >> 16, left
// then right: the eight samples in pixel order.
v128_t in_pixel_order(v128_t left, v128_t right) {
    const v128_t high = wasm_i32x4_splat(static_cast<int32_t>(0xFFFF0000u));
    return wasm_v128_or(wasm_u32x4_shr(left, 16), wasm_v128_and(right, high));
}

}  // namespace

void uyvy_to_rgba_wasm_simd128(const uint8_t* yuv, int width, uint8_t* rgba, const yuv_matrix& m) {
    const pair_constants constants = pair_constants_of(m);
    const int pairs = width / 2;
    const v128_t opaque = wasm_i16x8_splat(255);
    int k = 0;
    for (; k + 4 <= pairs; k += 4) {
        const pair_sums sums = pair_sums_of(wasm_v128_load(yuv + 4 * k), constants);
        const v128_t luma0 = sums.luma0, luma1 = sums.luma1, red = sums.red, green = sums.green, blue = sums.blue;

        // R0..R7 B0..B7 and G0..G7 A..A, limited to bytes ...
        const v128_t red_blue = wasm_u8x16_narrow_i16x8(
            in_pixel_order(wasm_i32x4_add(luma0, red), wasm_i32x4_add(luma1, red)),
            in_pixel_order(wasm_i32x4_add(luma0, blue), wasm_i32x4_add(luma1, blue)));
        const v128_t green_alpha = wasm_u8x16_narrow_i16x8(
            in_pixel_order(wasm_i32x4_add(luma0, green), wasm_i32x4_add(luma1, green)), opaque);
        // ... R0 G0 R1 G1 .. R7 G7 and B0 A B1 A .. B7 A ...
        const v128_t red_green = bytes_low(red_blue, green_alpha), blue_alpha = bytes_high(red_blue, green_alpha);
        // ... and pixels 0 to 3, 4 to 7.
        wasm_v128_store(rgba + 8 * k, halves_low(red_green, blue_alpha));
        wasm_v128_store(rgba + 8 * k + 16, halves_high(red_green, blue_alpha));
    }
    if (k < pairs) uyvy_to_rgba_c(yuv + 4 * k, 2 * (pairs - k), rgba + 8 * k, m);
}

#endif
