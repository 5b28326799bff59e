// Conversion of one row of packed 4:2:2 YUV (Cb Y Cr Y per pixel pair) to RGB.
#ifndef CONVERT_YUV_ROW_H
#define CONVERT_YUV_ROW_H

#include <cstdint>

#include "tolvex.h"

// Converts width / 2 pixel pairs from yuv (2 * width bytes) into row (width
// pixels). width is even and at least 2. Reads nothing outside yuv and keeps
// no state between calls. Runs the fastest kernel the CPU has.
void convert_yuv_row(const uint8_t* yuv, int width, pixel* row);

// The kernels, all with the signature and the results of convert_yuv_row.
// The plain one is the reference the others are tested against.
void convert_yuv_row_c(const uint8_t* yuv, int width, pixel* row);
void convert_yuv_row_avx2(const uint8_t* yuv, int width, pixel* row);
void convert_yuv_row_avx512bw(const uint8_t* yuv, int width, pixel* row);

using yuv_row_kernel = void (*)(const uint8_t* yuv, int width, pixel* row);

struct yuv_row_kernel_info {
    const char* name;  // "c", "avx2", "avx512bw"
    yuv_row_kernel convert;
    bool (*cpu_has)();
};

// Every kernel built in, the plain one first, and the one convert_yuv_row runs.
extern const yuv_row_kernel_info yuv_row_kernels[];
extern const int yuv_row_kernel_count;
const yuv_row_kernel_info& chosen_yuv_row_kernel();

#endif
