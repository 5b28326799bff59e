// Conversion of one row of 16-bit 4:2:2 samples (the canonical form of the
// 10-bit formats, see unpack_rows.h) to RGB, by the arithmetic of
// convert_yuv_row.h at any depth: the accumulators of yuv_matrix.h, each
// sample depth_sample or deep_sample of its accumulator.
#ifndef CONVERT_YUV16_ROW_H
#define CONVERT_YUV16_ROW_H

#include <cstdint>

#include "cpu_features.h"
#include "tolvex.h"
#include "yuv_matrix.h"

// Converts a row of `width` pixels (even, at least 2) of depth 8 or 10: y
// holds width samples, cb and cr width / 2, into 8-bit samples in `row`.
// The kernels: the plain one, which the others are tested against, and one
// for each SIMD instruction set (AVX-512 VBMI adds nothing: its entry is
// the AVX-512BW kernel).
using yuv16_row_kernel = void (*)(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                                  pixel* row, const yuv_matrix& m);
void convert_yuv16_row_c(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                         pixel* row, const yuv_matrix& m);
#define convert_yuv16_row_avx512vbmi convert_yuv16_row_avx512bw
#define CONVERT_YUV16_ROW_DECLARE(isa)                                                                           \
    void convert_yuv16_row_##isa(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth, \
                                 pixel* row, const yuv_matrix& m);
PM_SIMD_ISAS(CONVERT_YUV16_ROW_DECLARE)
#undef CONVERT_YUV16_ROW_DECLARE

// Every kernel, in the order of pm_kernel_names.
extern const yuv16_row_kernel yuv16_row_kernels[];

// The same row as 16-bit samples (deep_sample), R, G, B of each pixel in
// `rgb` (3 * width of them).
void convert_yuv16_row_deep(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                            uint16_t* rgb, const yuv_matrix& m);

// A 4:4:4 row: y, cb and cr hold `width` samples each (any width of 1 or
// more), one accumulator triple a pixel, each sample as above. The kernels:
// the plain one, and one for each SIMD instruction set (AVX-512's entries
// are the AVX2 kernel).
using yuv444_row_kernel = yuv16_row_kernel;
void convert_yuv444_row_c(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                          pixel* row, const yuv_matrix& m);
#define convert_yuv444_row_avx512bw convert_yuv444_row_avx2
#define convert_yuv444_row_avx512vbmi convert_yuv444_row_avx2
#define CONVERT_YUV444_ROW_DECLARE(isa)                                                                           \
    void convert_yuv444_row_##isa(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth, \
                                  pixel* row, const yuv_matrix& m);
PM_SIMD_ISAS(CONVERT_YUV444_ROW_DECLARE)
#undef CONVERT_YUV444_ROW_DECLARE
extern const yuv444_row_kernel yuv444_row_kernels[];
void convert_yuv444_row_deep(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                             uint16_t* rgb, const yuv_matrix& m);

// A grey row (4:0:0) of depth 8 or 10, full range as mono cameras write it:
// R = G = B, the 8-bit sample Y >> (depth - 8), the 16-bit one
// Y * 65535 / (2^depth - 1), fraction dropped. No matrix applies.
void convert_grey_row(const uint16_t* y, int width, int depth, pixel* row);
void convert_grey_row_deep(const uint16_t* y, int width, int depth, uint16_t* rgb);
inline int32_t grey_sample(int y, int depth) { return y >> (depth - 8); }
inline int32_t grey_deep_sample(int y, int depth) {
    return static_cast<int32_t>(static_cast<int64_t>(y) * 65535 / ((1 << depth) - 1));
}

#endif
