// WebAssembly SIMD128 kernel of the 16-bit rows (the browser page): 8
// pixels (4 pairs) a step, one pair to each 32-bit lane, as the 8-bit
// kernel has them (convert_yuv_row_wasm_simd128.cpp). 32-bit lane
// multiplies give the reference's sums exactly; each is taken over
// 2^(depth - 8 + 16), and saturating narrows limit it to 0..255. The tail
// goes to the reference. The 4:4:4 kernel is the same with each pixel's
// own chroma terms.
#include "cpu_features.h"
#if defined(PM_ARCH_WASM_SIMD128)

#include <wasm_simd128.h>

#include "convert_yuv16_row.h"

namespace {

// Four bytes of v, at the given indices, as four 32-bit lanes.
template <int a, int b, int c, int d>
v128_t widen(v128_t v) {
    return wasm_i8x16_swizzle(v, wasm_i8x16_const(a, -1, -1, -1, b, -1, -1, -1, c, -1, -1, -1, d, -1, -1, -1));
}

// 8 pixels a step, two to a 32-bit lane: a pair sharing its chroma terms
// (4:2:2, 4:2:0), or two pixels each with its own (4:4:4).
template <bool full>
void convert_rows(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth, pixel* row,
                  const yuv_matrix& m, yuv16_row_kernel plain) {
    const int steps = width / 8;
    const v128_t black = wasm_i32x4_splat(16 << (depth - 8)), centre = wasm_i32x4_splat(128 << (depth - 8));
    const v128_t zero = wasm_i32x4_splat(0), low_half = wasm_i32x4_splat(0xFFFF);
    const v128_t luma_k = wasm_i32x4_splat(m.luma.value), red_k = wasm_i32x4_splat(m.red_v.value),
                 green_v_k = wasm_i32x4_splat(-m.green_v.value), green_u_k = wasm_i32x4_splat(-m.green_u.value),
                 blue_k = wasm_i32x4_splat(m.blue_u.value);
    const uint32_t shift = static_cast<uint32_t>(depth - 8 + 16);
    for (int k = 0; k < steps; ++k) {
        // Each lane: Y0 | Y1 << 16 of two pixels; their Cb and Cr.
        const v128_t luma = wasm_v128_load(y + 8 * k);
        v128_t u0, v0, u1, v1;
        if (full) {
            const v128_t cbs = wasm_v128_load(cb + 8 * k), crs = wasm_v128_load(cr + 8 * k);
            u0 = wasm_i32x4_sub(wasm_v128_and(cbs, low_half), centre);
            v0 = wasm_i32x4_sub(wasm_v128_and(crs, low_half), centre);
            u1 = wasm_i32x4_sub(wasm_u32x4_shr(cbs, 16), centre);
            v1 = wasm_i32x4_sub(wasm_u32x4_shr(crs, 16), centre);
        } else {
            u0 = u1 = wasm_i32x4_sub(wasm_u32x4_load16x4(cb + 4 * k), centre);
            v0 = v1 = wasm_i32x4_sub(wasm_u32x4_load16x4(cr + 4 * k), centre);
        }
        // Y below black counts as black; there is no upper limit.
        const v128_t y0 = wasm_i32x4_max(wasm_i32x4_sub(wasm_v128_and(luma, low_half), black), zero);
        const v128_t y1 = wasm_i32x4_max(wasm_i32x4_sub(wasm_u32x4_shr(luma, 16), black), zero);
        const v128_t luma0 = wasm_i32x4_mul(y0, luma_k), luma1 = wasm_i32x4_mul(y1, luma_k);
        const v128_t red0 = wasm_i32x4_mul(v0, red_k), blue0 = wasm_i32x4_mul(u0, blue_k);
        const v128_t green0 = wasm_i32x4_add(wasm_i32x4_mul(v0, green_v_k), wasm_i32x4_mul(u0, green_u_k));
        const v128_t red1 = full ? wasm_i32x4_mul(v1, red_k) : red0, blue1 = full ? wasm_i32x4_mul(u1, blue_k) : blue0;
        const v128_t green1 =
            full ? wasm_i32x4_add(wasm_i32x4_mul(v1, green_v_k), wasm_i32x4_mul(u1, green_u_k)) : green0;
        const auto sample = [&](v128_t a, v128_t b) { return wasm_i32x4_shr(wasm_i32x4_add(a, b), shift); };
        const v128_t r0g0 = wasm_i16x8_narrow_i32x4(sample(luma0, red0), sample(luma0, green0));
        const v128_t b0r1 = wasm_i16x8_narrow_i32x4(sample(luma0, blue0), sample(luma1, red1));
        const v128_t g1b1 = wasm_i16x8_narrow_i32x4(sample(luma1, green1), sample(luma1, blue1));
        const v128_t rgbr = wasm_u8x16_narrow_i16x8(r0g0, b0r1);  // R0 G0 B0 R1
        const v128_t gbrg = wasm_u8x16_narrow_i16x8(g1b1, r0g0);  // G1 B1 R0 G0
        const v128_t brgb = wasm_u8x16_narrow_i16x8(b0r1, g1b1);  // B0 R1 G1 B1
        v128_t* out = reinterpret_cast<v128_t*>(row + 8 * k);
        wasm_v128_store(out + 0, widen<0, 4, 8, 12>(rgbr));
        wasm_v128_store(out + 1, widen<0, 4, 9, 13>(gbrg));
        wasm_v128_store(out + 2, widen<1, 5, 9, 13>(brgb));
        wasm_v128_store(out + 3, widen<2, 6, 10, 14>(rgbr));
        wasm_v128_store(out + 4, widen<2, 6, 11, 15>(gbrg));
        wasm_v128_store(out + 5, widen<3, 7, 11, 15>(brgb));
    }
    const int done = 8 * steps, chroma = full ? done : done / 2;
    if (done < width) plain(y + done, cb + chroma, cr + chroma, width - done, depth, row + done, m);
}

}  // namespace

void convert_yuv16_row_wasm_simd128(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                                    pixel* row, const yuv_matrix& m) {
    convert_rows<false>(y, cb, cr, width, depth, row, m, convert_yuv16_row_c);
}

void convert_yuv444_row_wasm_simd128(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                                     pixel* row, const yuv_matrix& m) {
    convert_rows<true>(y, cb, cr, width, depth, row, m, convert_yuv444_row_c);
}

#endif
