// Each format's rows unpacked at the edge into one canonical form, which
// every kernel after it takes: the 8-bit formats into the UYVY bytes of the
// converter (Cb Y0 Cr Y1 a pair), and any format into planar rows of 16-bit
// samples at its depth (Y width of them, Cb and Cr width / 2).
#ifndef UNPACK_ROWS_H
#define UNPACK_ROWS_H

#include <cstdint>

#include "cpu_features.h"
#include "frame_layout.h"

// One row in the 16-bit form: Y, Cb and Cr samples.
struct yuv16_row {
    const uint16_t *y, *cb, *cr;
};

// A row of each of a frame's planes: planes[p] holds the layout's
// row_bytes[p] of plane p.
using unpack8_kernel = void (*)(const uint8_t* const planes[], int width, uint8_t* uyvy);
// Samples shifted left by `shift` (0, or the difference of two depths
// compared).
using unpack16_kernel = void (*)(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb,
                                 uint16_t* cr);

// The Y sample of pixel x of a row of the first plane, at the format's
// depth, read where it lies (for sampling a few pixels of many rows).
unsigned luma_sample(pixel_format f, const uint8_t* row, size_t x);

// The plain unpackers of a format, which the others are tested against;
// unpack8 is null for a 10-bit format.
unpack8_kernel plain_unpack8(pixel_format f);
unpack16_kernel plain_unpack16(pixel_format f);

// v210 into 16-bit rows, with SIMD.
#if defined(PM_ARCH_X86_64)
void unpack16_v210_avx2(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb, uint16_t* cr);
#endif

#endif
