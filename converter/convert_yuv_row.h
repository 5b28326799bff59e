// Conversion of one row of packed 4:2:2 YUV (Cb Y Cr Y per pixel pair) to RGB.
#ifndef CONVERT_YUV_ROW_H
#define CONVERT_YUV_ROW_H

#include <cstdint>

#include "tolvex.h"

// Converts width / 2 pixel pairs from yuv (2 * width bytes) into row (width
// pixels). width is even and at least 2. Reads nothing outside yuv and keeps
// no state between calls.
void convert_yuv_row(const uint8_t* yuv, int width, pixel* row);

// The plain reference conversion, the same arithmetic one pair at a time.
void convert_yuv_row_c(const uint8_t* yuv, int width, pixel* row);

#endif
