// The page's conversion of one row of packed 4:2:2 YUV (Cb Y Cr Y per pixel
// pair) straight to the RGBA bytes a canvas takes, alpha 255: the samples
// are the converter's own, without the pixel record and the packing between.
#ifndef UYVY_TO_RGBA_H
#define UYVY_TO_RGBA_H

#include <cstdint>

// Converts width / 2 pixel pairs from yuv (2 * width bytes) into rgba
// (4 * width bytes). width is even and at least 2. Reads and writes nothing
// outside the row. Runs the fastest kernel the module has.
void uyvy_to_rgba(const uint8_t* yuv, int width, uint8_t* rgba);

// The kernels, with the signature and the results of uyvy_to_rgba: the
// plain one, which goes through the converter's reference row, the one
// through the row kernel the converter chooses (natively: NEON, say), AVX2
// on x86-64, and the SIMD128 one where the module is built with it.
using rgba_row_kernel = void (*)(const uint8_t* yuv, int width, uint8_t* rgba);
void uyvy_to_rgba_c(const uint8_t* yuv, int width, uint8_t* rgba);
void uyvy_to_rgba_rows(const uint8_t* yuv, int width, uint8_t* rgba);
void uyvy_to_rgba_avx2(const uint8_t* yuv, int width, uint8_t* rgba);
void uyvy_to_rgba_wasm_simd128(const uint8_t* yuv, int width, uint8_t* rgba);

#endif
