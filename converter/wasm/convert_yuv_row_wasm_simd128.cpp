// WebAssembly SIMD128 kernel (the browser page): 8 pixels (4 pairs, 16 input
// bytes) a step, one pair to each 32-bit lane, so each pair's chroma terms
// are computed once. 32-bit lane multiplies give the reference's sums
// exactly; saturating narrows limit x >> 16 to 0..255, and one single-source
// byte swizzle per output vector (one x86 byte shuffle, where a two-source
// shuffle takes three) puts four samples in pixel order and widens them to
// the 32-bit samples of the pixel record. The tail goes to the reference.
#include "cpu_features.h"
#if defined(PM_ARCH_WASM_SIMD128)

#include <wasm_simd128.h>

#include "convert_yuv_row.h"

namespace {

// Four bytes of v, at the given indices, as four 32-bit lanes.
template <int a, int b, int c, int d>
v128_t widen(v128_t v) {
    return wasm_i8x16_swizzle(v, wasm_i8x16_const(a, -1, -1, -1, b, -1, -1, -1, c, -1, -1, -1, d, -1, -1, -1));
}

}  // namespace

void convert_yuv_row_wasm_simd128(const uint8_t* yuv, int width, pixel* row, const yuv_matrix& m) {
    const int pairs = width / 2;
    const v128_t byte = wasm_i32x4_splat(0xFF), black = wasm_i32x4_splat(16), centre = wasm_i32x4_splat(128);
    const v128_t zero = wasm_i32x4_splat(0);
    const v128_t luma_k = wasm_i32x4_splat(m.luma.value), red_k = wasm_i32x4_splat(m.red_v.value),
                 green_v_k = wasm_i32x4_splat(-m.green_v.value), green_u_k = wasm_i32x4_splat(-m.green_u.value),
                 blue_k = wasm_i32x4_splat(m.blue_u.value);
    int k = 0;
    for (; k + 4 <= pairs; k += 4) {
        // Each lane: Cb | Y0 << 8 | Cr << 16 | Y1 << 24.
        const v128_t in = wasm_v128_load(yuv + 4 * k);
        const v128_t u = wasm_i32x4_sub(wasm_v128_and(in, byte), centre);
        const v128_t v = wasm_i32x4_sub(wasm_v128_and(wasm_u32x4_shr(in, 16), byte), centre);
        // Y below 16 counts as 16; above 235 it is not limited.
        const v128_t y0 = wasm_i32x4_max(wasm_i32x4_sub(wasm_v128_and(wasm_u32x4_shr(in, 8), byte), black), zero);
        const v128_t y1 = wasm_i32x4_max(wasm_i32x4_sub(wasm_u32x4_shr(in, 24), black), zero);

        const v128_t luma0 = wasm_i32x4_mul(y0, luma_k);
        const v128_t luma1 = wasm_i32x4_mul(y1, luma_k);
        const v128_t red = wasm_i32x4_mul(v, red_k);
        const v128_t green = wasm_i32x4_add(wasm_i32x4_mul(v, green_v_k), wasm_i32x4_mul(u, green_u_k));
        const v128_t blue = wasm_i32x4_mul(u, blue_k);

        // x >> 16 lies well within 16 bits; the unsigned narrow to bytes
        // limits it to 0..255.
        const v128_t r0g0 = wasm_i16x8_narrow_i32x4(wasm_i32x4_shr(wasm_i32x4_add(luma0, red), 16),
                                                    wasm_i32x4_shr(wasm_i32x4_add(luma0, green), 16));
        const v128_t b0r1 = wasm_i16x8_narrow_i32x4(wasm_i32x4_shr(wasm_i32x4_add(luma0, blue), 16),
                                                    wasm_i32x4_shr(wasm_i32x4_add(luma1, red), 16));
        const v128_t g1b1 = wasm_i16x8_narrow_i32x4(wasm_i32x4_shr(wasm_i32x4_add(luma1, green), 16),
                                                    wasm_i32x4_shr(wasm_i32x4_add(luma1, blue), 16));
        // Three orders of the 24 samples, four of each kind, so that each
        // output vector's four samples lie in one of them, in order.
        const v128_t rgbr = wasm_u8x16_narrow_i16x8(r0g0, b0r1);  // R0 G0 B0 R1
        const v128_t gbrg = wasm_u8x16_narrow_i16x8(g1b1, r0g0);  // G1 B1 R0 G0
        const v128_t brgb = wasm_u8x16_narrow_i16x8(b0r1, g1b1);  // B0 R1 G1 B1

        // Each sample to the low byte of a 32-bit lane; an index of -1
        // gives a zero byte.
        v128_t* out = reinterpret_cast<v128_t*>(row + 2 * k);
        wasm_v128_store(out + 0, widen<0, 4, 8, 12>(rgbr));   // pair 0: R G B of the left, R of the right
        wasm_v128_store(out + 1, widen<0, 4, 9, 13>(gbrg));   // pair 0: G B of the right; pair 1: R G of the left
        wasm_v128_store(out + 2, widen<1, 5, 9, 13>(brgb));   // pair 1: B of the left, R G B of the right
        wasm_v128_store(out + 3, widen<2, 6, 10, 14>(rgbr));  // and so on for pairs 2 and 3
        wasm_v128_store(out + 4, widen<2, 6, 11, 15>(gbrg));
        wasm_v128_store(out + 5, widen<3, 7, 11, 15>(brgb));
    }
    if (k < pairs) convert_yuv_row_c(yuv + 4 * k, 2 * (pairs - k), row + 2 * k, m);
}

#endif
