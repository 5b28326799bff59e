// Each format's rows unpacked at the edge into the one canonical form that
// every kernel after it takes: planar rows of Y, Cb and Cr at their own
// resolutions (Y `width` samples, Cb and Cr the sampling's chroma width:
// width, or width / 2 at 4:2:2 and 4:2:0), one byte a sample for the 8-bit
// formats or 16 bits a sample at any depth. Grey has a Y row only.
#ifndef UNPACK_ROWS_H
#define UNPACK_ROWS_H

#include <cstdint>

#include "cpu_features.h"
#include "frame_layout.h"

// The rows of one frame row in the 16-bit form: Y, and Cb and Cr of the
// chroma row that covers it (null for grey).
struct yuv16_row {
    const uint16_t *y, *cb, *cr;
};

// A row of each of a frame's planes: planes[p] holds the layout's
// row_bytes[p] of plane p's row that covers the frame row (row r >>
// row_shift[p]). Cb and Cr null: the chroma row is not wanted (the second
// row of a 4:2:0 pair, whose chroma is the first's; and grey, which has
// none), and only Y is written.
using unpack8_kernel = void (*)(const uint8_t* const planes[], int width, uint8_t* y, uint8_t* cb, uint8_t* cr);
// Samples shifted left by `shift` (0, or the difference of two depths
// compared).
using unpack16_kernel = void (*)(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb,
                                 uint16_t* cr);

// The plain unpackers of a format, which the others are tested against;
// unpack8 is null for a 10-bit format.
unpack8_kernel plain_unpack8(pixel_format f);
unpack16_kernel plain_unpack16(pixel_format f);

// The SIMD unpackers: v210 into 16-bit rows, the 8-bit packed orders and
// semi-planar chroma into 8-bit rows.
#if defined(PM_ARCH_X86_64)
void unpack16_v210_avx2(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb, uint16_t* cr);
void unpack8_uyvy_avx2(const uint8_t* const planes[], int width, uint8_t* y, uint8_t* cb, uint8_t* cr);
void unpack8_yuy2_avx2(const uint8_t* const planes[], int width, uint8_t* y, uint8_t* cb, uint8_t* cr);
void unpack8_nv12_avx2(const uint8_t* const planes[], int width, uint8_t* y, uint8_t* cb, uint8_t* cr);  // and NV16
void unpack8_nv21_avx2(const uint8_t* const planes[], int width, uint8_t* y, uint8_t* cb, uint8_t* cr);
void unpack8_nv24_avx2(const uint8_t* const planes[], int width, uint8_t* y, uint8_t* cb, uint8_t* cr);
#endif
#if defined(PM_ARCH_WASM_SIMD128)
void unpack8_uyvy_wasm_simd128(const uint8_t* const planes[], int width, uint8_t* y, uint8_t* cb, uint8_t* cr);
#endif

#endif
