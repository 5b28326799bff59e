// Rows in the canonical forms (see unpack_rows.h) straight to the RGBA
// bytes that a canvas and the comparison of two frames take, alpha 255:
// the samples are the converter's own, under the matrix given.
#ifndef RGBA_ROWS_H
#define RGBA_ROWS_H

#include <cstdint>

#include "unpack_rows.h"
#include "yuv_matrix.h"

// Converts width / 2 pixel pairs of UYVY bytes (2 * width of them) into
// rgba (4 * width bytes). width is even and at least 2. Reads and writes
// nothing outside the row. The kernels: the plain one, which goes through
// the converter's reference row, the one through the row kernel the
// figures' table chose (natively: NEON, say), AVX2 on x86-64, and the
// SIMD128 one where the module is built with it.
using rgba_row_kernel = void (*)(const uint8_t* yuv, int width, uint8_t* rgba, const yuv_matrix& m);
void uyvy_to_rgba_c(const uint8_t* yuv, int width, uint8_t* rgba, const yuv_matrix& m);
void uyvy_to_rgba_rows(const uint8_t* yuv, int width, uint8_t* rgba, const yuv_matrix& m);
void uyvy_to_rgba_avx2(const uint8_t* yuv, int width, uint8_t* rgba, const yuv_matrix& m);
void uyvy_to_rgba_wasm_simd128(const uint8_t* yuv, int width, uint8_t* rgba, const yuv_matrix& m);

// The same into RGB bytes (3 * width of them), as a PPM's rows hold them:
// through the converter's reference row, through the row kernel the table
// chose and the image library's packing of its pixel records, and AVX2.
void uyvy_to_rgb_c(const uint8_t* yuv, int width, uint8_t* rgb, const yuv_matrix& m);
void uyvy_to_rgb_rows(const uint8_t* yuv, int width, uint8_t* rgb, const yuv_matrix& m);
void uyvy_to_rgb_avx2(const uint8_t* yuv, int width, uint8_t* rgb, const yuv_matrix& m);

// The same from a 16-bit row of depth 8 or 10 whose pairs share their
// chroma: through the converter's reference row, through the 16-bit row
// kernel the table chose, or AVX2.
using rgba16_row_kernel = void (*)(const yuv16_row& in, int width, int depth, uint8_t* rgba, const yuv_matrix& m);
void yuv16_to_rgba_c(const yuv16_row& in, int width, int depth, uint8_t* rgba, const yuv_matrix& m);
void yuv16_to_rgba_rows(const yuv16_row& in, int width, int depth, uint8_t* rgba, const yuv_matrix& m);
void yuv16_to_rgba_avx2(const yuv16_row& in, int width, int depth, uint8_t* rgba, const yuv_matrix& m);

// The same of a 4:4:4 row, each pixel with its own Cb and Cr.
void yuv444_to_rgba_c(const yuv16_row& in, int width, int depth, uint8_t* rgba, const yuv_matrix& m);
void yuv444_to_rgba_rows(const yuv16_row& in, int width, int depth, uint8_t* rgba, const yuv_matrix& m);
void yuv444_to_rgba_avx2(const yuv16_row& in, int width, int depth, uint8_t* rgba, const yuv_matrix& m);

#endif
