// Conversion of one row of packed 4:2:2 YUV (Cb Y Cr Y per pixel pair) to RGB.
#ifndef CONVERT_YUV_ROW_H
#define CONVERT_YUV_ROW_H

#include <cstdint>

#include "cpu_features.h"
#include "tolvex.h"
#include "yuv_matrix.h"

// The reference arithmetic, video-range YCbCr to RGB in 16.16 fixed point:
// each sample is limited_sample(luma term + chroma term), the terms from
// yuv_matrix.h. The converter's own matrix is BT.601:
//
//   y = max(Y - 16, 0)   u = Cb - 128   v = Cr - 128
//   R = 76310 y + 104635 v
//   G = 76310 y -  53294 v - 25690 u
//   B = 76310 y + 132278 u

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

// A sum of samples of depth 8 or 10 as an 8-bit sample: the integer part of
// x / 2^(depth + 8), limited to 0..255. For 8 bits, limited_sample itself;
// a 10-bit capture whose samples are 4 s converts to the pixels of s.
inline int32_t depth_sample(int32_t x, int depth) { return limited_sample(x >> (depth - 8)); }

// The same sum as a 16-bit sample: the integer part of 257 x / 2^(depth + 8),
// limited to 0..65535. Divided by 257, fraction dropped, it is always the
// 8-bit sample.
inline int32_t deep_sample(int32_t x, int depth) {
    const int64_t scaled = (int64_t{257} * x) >> (depth + 8);
    return scaled < 0 ? 0 : scaled > 65535 ? 65535 : static_cast<int32_t>(scaled);
}

// Converts width / 2 pixel pairs from yuv (2 * width bytes) into row (width
// pixels) by BT.601. width is even and at least 2. Reads nothing outside yuv
// and keeps no state between calls. Runs the fastest kernel the CPU has.
void convert_yuv_row(const uint8_t* yuv, int width, pixel* row);

// The kernels, all with the results of convert_yuv_row under any matrix of
// yuv_matrix.h: the plain reference, which the others are tested against,
// and one for each SIMD instruction set of the architecture.
using yuv_row_kernel = void (*)(const uint8_t* yuv, int width, pixel* row, const yuv_matrix& m);
void convert_yuv_row_c(const uint8_t* yuv, int width, pixel* row, const yuv_matrix& m);
#define CONVERT_YUV_ROW_DECLARE(isa) \
    void convert_yuv_row_##isa(const uint8_t* yuv, int width, pixel* row, const yuv_matrix& m);
PM_SIMD_ISAS(CONVERT_YUV_ROW_DECLARE)
#undef CONVERT_YUV_ROW_DECLARE

// Every kernel, in the order of pm_kernel_names.
extern const yuv_row_kernel yuv_row_kernels[];

#endif
