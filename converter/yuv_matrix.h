// The matrices that turn video-range YCbCr into RGB, in the converter's own
// convention: each coefficient times 65536, to the nearest integer, used
// exactly as it stands. Every conversion and every figure of RGB takes its
// coefficients from here; no kernel keeps constants of its own.
#ifndef YUV_MATRIX_H
#define YUV_MATRIX_H

#include <cstdint>

// One coefficient, and the same as factor x word: SIMD kernels multiply a
// sample by the small factor while widening it (at most 32, so that a
// factor times a 10-bit sample still fits 16 bits) and then by the word,
// which fits a signed 16-bit multiplier. Both products are exact.
struct matrix_coefficient {
    int32_t value, factor, word;
};

constexpr matrix_coefficient split_coefficient(int32_t value) {
    for (int32_t factor = 1; factor <= 32; ++factor)
        if (value % factor == 0 && value / factor <= 32767) return {value, factor, value / factor};
    return {value, 0, 0};  // no such split: refused below
}

//   R = luma y + red_v v
//   G = luma y - green_v v - green_u u
//   B = luma y + blue_u u
struct yuv_matrix {
    const char* name;  // as the options give it: "601", "709"
    matrix_coefficient luma, red_v, green_v, green_u, blue_u;
};

constexpr yuv_matrix make_matrix(const char* name, int32_t luma, int32_t red_v, int32_t green_v, int32_t green_u,
                                 int32_t blue_u) {
    return {name, split_coefficient(luma), split_coefficient(red_v), split_coefficient(green_v),
            split_coefficient(green_u), split_coefficient(blue_u)};
}

// BT.601, the converter's five integers (1.1644, 1.5966, 0.8132, 0.3920,
// 2.0184), normative and unchanged; and BT.709 in the same convention
// (1.1644, 1.7927, 0.5329, 0.2132, 2.1124), as HD captures are.
inline constexpr yuv_matrix bt601_matrix = make_matrix("601", 76310, 104635, 53294, 25690, 132278);
inline constexpr yuv_matrix bt709_matrix = make_matrix("709", 76310, 117486, 34924, 13972, 138438);

constexpr bool splits(const yuv_matrix& m) {
    return m.luma.factor > 0 && m.red_v.factor > 0 && m.green_v.factor > 0 && m.green_u.factor > 0 &&
           m.blue_u.factor > 0;
}
static_assert(splits(bt601_matrix) && splits(bt709_matrix), "every coefficient splits into factor x word");

// The matrix of a name ("601" or "709", or "bt601", "bt709", any case);
// null for another.
const yuv_matrix* matrix_named(const char* name);

// The accumulators of a sample at depth 8 or 10, 16.16 fixed point scaled
// by 2^(depth - 8):
//   y = Y - (16 << (depth - 8)), 0 when negative (no upper limit)
//   u = Cb - (128 << (depth - 8))   v = Cr - (128 << (depth - 8))
// Every accumulator stays below 2^28 at 10 bits.
inline int32_t yuv_luma_term(int y, int depth, const yuv_matrix& m) {
    const int32_t above_black = y - (16 << (depth - 8));
    return above_black > 0 ? m.luma.value * above_black : 0;
}

struct yuv_chroma_terms {
    int32_t red, green, blue;
};
inline yuv_chroma_terms yuv_chroma(int cb, int cr, int depth, const yuv_matrix& m) {
    const int32_t u = cb - (128 << (depth - 8)), v = cr - (128 << (depth - 8));
    return {m.red_v.value * v, -m.green_v.value * v - m.green_u.value * u, m.blue_u.value * u};
}

#endif
