// The converter's sums for four pixel pairs, one pair to each 32-bit lane
// of a WebAssembly SIMD128 vector, for the page's SIMD128 kernels: the
// luma term of each pixel and the chroma terms each pair shares. 32-bit
// lane multiplies give the reference's sums exactly (yuv_matrix.h), under
// the matrix given.
#ifndef PAIR_SUMS_WASM_SIMD128_H
#define PAIR_SUMS_WASM_SIMD128_H

#include <wasm_simd128.h>

#include "yuv_matrix.h"

struct pair_sums {
    v128_t luma0, luma1;      // of the left and right pixels
    v128_t red, green, blue;  // of the pair's Cb and Cr
};

// The matrix's coefficients in every lane (green's negated).
struct pair_constants {
    v128_t luma, red_v, green_v, green_u, blue_u;
};
inline pair_constants pair_constants_of(const yuv_matrix& m) {
    return {wasm_i32x4_splat(m.luma.value), wasm_i32x4_splat(m.red_v.value), wasm_i32x4_splat(-m.green_v.value),
            wasm_i32x4_splat(-m.green_u.value), wasm_i32x4_splat(m.blue_u.value)};
}

// `in` holds in each lane Cb | Y0 << 8 | Cr << 16 | Y1 << 24. Y below 16
// counts as 16 (one saturating byte subtraction); above 235 it is not
// limited.
inline pair_sums pair_sums_of(v128_t in, const pair_constants& k) {
    const v128_t byte = wasm_i32x4_splat(0xFF), centre = wasm_i32x4_splat(128);
    const v128_t above_black = wasm_u8x16_sub_sat(in, wasm_i32x4_splat(0x10001000));
    const v128_t u = wasm_i32x4_sub(wasm_v128_and(in, byte), centre);
    const v128_t v = wasm_i32x4_sub(wasm_v128_and(wasm_u32x4_shr(in, 16), byte), centre);
    const v128_t y0 = wasm_v128_and(wasm_u32x4_shr(above_black, 8), byte);
    const v128_t y1 = wasm_u32x4_shr(above_black, 24);
    return {wasm_i32x4_mul(y0, k.luma), wasm_i32x4_mul(y1, k.luma), wasm_i32x4_mul(v, k.red_v),
            wasm_i32x4_add(wasm_i32x4_mul(v, k.green_v), wasm_i32x4_mul(u, k.green_u)), wasm_i32x4_mul(u, k.blue_u)};
}

#endif
