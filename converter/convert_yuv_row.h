// Conversion of one row of packed 4:2:2 YUV (Cb Y Cr Y per pixel pair) to RGB.
#ifndef CONVERT_YUV_ROW_H
#define CONVERT_YUV_ROW_H

#include <cstdint>

#include "cpu_features.h"
#include "tolvex.h"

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
