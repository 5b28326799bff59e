// WebAssembly SIMD128 RGBA row: 8 pixels (4 pairs, 16 input bytes) a step,
// one pair to each 32-bit lane, so each pair's chroma terms are computed
// once. The arithmetic is the converter's SIMD128 kernel's (32-bit lane
// multiplies, the reference's sums exactly; saturating narrows limit
// x >> 16 to 0..255). The samples then go into pixel order by interleaving
// bytes, 16-bit halves and 32-bit lanes, the shuffles that compile to
// single x86 unpack instructions with no mask to load. The tail goes to the
// plain kernel.
#include "cpu_features.h"
#if defined(PM_ARCH_WASM_SIMD128)

#include <wasm_simd128.h>

#include "uyvy_to_rgba.h"

namespace {

// The low or high halves of a and b, interleaved by bytes, 16-bit halves or
// 32-bit lanes.
v128_t bytes_low(v128_t a, v128_t b) {
    return wasm_i8x16_shuffle(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}
v128_t bytes_high(v128_t a, v128_t b) {
    return wasm_i8x16_shuffle(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}
v128_t halves_low(v128_t a, v128_t b) { return wasm_i16x8_shuffle(a, b, 0, 8, 1, 9, 2, 10, 3, 11); }
v128_t halves_high(v128_t a, v128_t b) { return wasm_i16x8_shuffle(a, b, 4, 12, 5, 13, 6, 14, 7, 15); }
v128_t lanes_low(v128_t a, v128_t b) { return wasm_i32x4_shuffle(a, b, 0, 4, 1, 5); }
v128_t lanes_high(v128_t a, v128_t b) { return wasm_i32x4_shuffle(a, b, 2, 6, 3, 7); }

// The samples of four left and four right pixels, x >> 16 limited to 0..255,
// as 16 bytes: the left ones' four, then the right ones'.
v128_t samples(v128_t left, v128_t right) {
    return wasm_i16x8_narrow_i32x4(wasm_i32x4_shr(left, 16), wasm_i32x4_shr(right, 16));
}

}  // namespace

void uyvy_to_rgba_wasm_simd128(const uint8_t* yuv, int width, uint8_t* rgba) {
    const int pairs = width / 2;
    const v128_t byte = wasm_i32x4_splat(0xFF), black = wasm_i32x4_splat(0x10001000), centre = wasm_i32x4_splat(128);
    int k = 0;
    for (; k + 4 <= pairs; k += 4) {
        // Each lane: Cb | Y0 << 8 | Cr << 16 | Y1 << 24; Y below 16 counts
        // as 16 (one saturating byte subtraction), above 235 it is not limited.
        const v128_t in = wasm_v128_load(yuv + 4 * k);
        const v128_t above_black = wasm_u8x16_sub_sat(in, black);
        const v128_t u = wasm_i32x4_sub(wasm_v128_and(in, byte), centre);
        const v128_t v = wasm_i32x4_sub(wasm_v128_and(wasm_u32x4_shr(in, 16), byte), centre);
        const v128_t y0 = wasm_v128_and(wasm_u32x4_shr(above_black, 8), byte);
        const v128_t y1 = wasm_u32x4_shr(above_black, 24);

        const v128_t luma0 = wasm_i32x4_mul(y0, wasm_i32x4_splat(76310));
        const v128_t luma1 = wasm_i32x4_mul(y1, wasm_i32x4_splat(76310));
        const v128_t red = wasm_i32x4_mul(v, wasm_i32x4_splat(104635));
        const v128_t green = wasm_i32x4_add(wasm_i32x4_mul(v, wasm_i32x4_splat(-53294)),
                                            wasm_i32x4_mul(u, wasm_i32x4_splat(-25690)));
        const v128_t blue = wasm_i32x4_mul(u, wasm_i32x4_splat(132278));

        // R R R R r r r r B B B B b b b b and G G G G g g g g A A A A A A A A
        // (capitals the left pixels, small letters the right ones)...
        const v128_t red_blue = wasm_u8x16_narrow_i16x8(
            samples(wasm_i32x4_add(luma0, red), wasm_i32x4_add(luma1, red)),
            samples(wasm_i32x4_add(luma0, blue), wasm_i32x4_add(luma1, blue)));
        const v128_t green_alpha = wasm_u8x16_narrow_i16x8(
            samples(wasm_i32x4_add(luma0, green), wasm_i32x4_add(luma1, green)), wasm_i16x8_splat(255));
        // ... R G R G R G R G r g r g r g r g and B A B A B A B A b a b a b a b a ...
        const v128_t red_green = bytes_low(red_blue, green_alpha), blue_alpha = bytes_high(red_blue, green_alpha);
        // ... four left pixels RGBA and four right ones ...
        const v128_t left = halves_low(red_green, blue_alpha), right = halves_high(red_green, blue_alpha);
        // ... and in row order.
        wasm_v128_store(rgba + 8 * k, lanes_low(left, right));
        wasm_v128_store(rgba + 8 * k + 16, lanes_high(left, right));
    }
    if (k < pairs) uyvy_to_rgba_c(yuv + 4 * k, 2 * (pairs - k), rgba + 8 * k);
}

#endif
