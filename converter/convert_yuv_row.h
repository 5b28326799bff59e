// Conversion of one row of packed 4:2:2 YUV (Cb Y Cr Y per pixel pair) to RGB.
#ifndef CONVERT_YUV_ROW_H
#define CONVERT_YUV_ROW_H

#include <cstdint>

#include "cpu_features.h"
#include "tolvex.h"

// The reference arithmetic, video-range YCbCr to RGB in 16.16 fixed point:
// each sample is limited_sample(luma term + chroma term).
//
//   y = max(Y - 16, 0)   u = Cb - 128   v = Cr - 128
//   R = 76310 y + 104635 v
//   G = 76310 y -  53294 v - 25690 u
//   B = 76310 y + 132278 u
inline int32_t yuv_luma_term(uint8_t y) {
    const int32_t above_black = y > 16 ? y - 16 : 0;  // no upper limit: Y above 235 is used
    return 76310 * above_black;
}

struct yuv_chroma_terms {
    int32_t red, green, blue;
};
inline yuv_chroma_terms yuv_chroma(uint8_t cb, uint8_t cr) {
    const int32_t u = cb - 128, v = cr - 128;
    return {104635 * v, -53294 * v - 25690 * u, 132278 * u};
}

// A sum as a sample: the 16 fraction bits dropped, limited to 0..255; no
// rounding term is added. Above 0xFFFFFF gives 255, 0xFFFF and below
// (negatives included) gives 0: the same as clamping the arithmetic shift
// x >> 16 to 0..255, which is what the SIMD kernels do. Only sums below 0
// or above 0xFFFFFF are limited: 0..0xFFFF is 0 by the dropped fraction.
inline int32_t limited_sample(int32_t x) {
    if (x > 0xFFFFFF) return 255;
    if (x > 0xFFFF) return x >> 16;
    return 0;
}

// Converts width / 2 pixel pairs from yuv (2 * width bytes) into row (width
// pixels). width is even and at least 2. Reads nothing outside yuv and keeps
// no state between calls. Runs the fastest kernel the CPU has.
void convert_yuv_row(const uint8_t* yuv, int width, pixel* row);

// The kernels, all with the signature and the results of convert_yuv_row:
// the plain reference, which the others are tested against, and one for
// each SIMD instruction set of the architecture.
using yuv_row_kernel = void (*)(const uint8_t* yuv, int width, pixel* row);
void convert_yuv_row_c(const uint8_t* yuv, int width, pixel* row);
#define CONVERT_YUV_ROW_DECLARE(isa) void convert_yuv_row_##isa(const uint8_t* yuv, int width, pixel* row);
PM_SIMD_ISAS(CONVERT_YUV_ROW_DECLARE)
#undef CONVERT_YUV_ROW_DECLARE

// Every kernel, in the order of pm_kernel_names.
extern const yuv_row_kernel yuv_row_kernels[];

#endif
