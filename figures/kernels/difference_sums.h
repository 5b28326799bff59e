// Differences of two runs of bytes, sample by sample, for the comparison of
// two frames: the raw Cb Y Cr Y bytes of each, or their RGBA pixels. Byte i
// is sample i % 4 of a group of four (a pixel pair, or a pixel).
#ifndef DIFFERENCE_SUMS_H
#define DIFFERENCE_SUMS_H

#include <cstddef>
#include <cstdint>

#include "unpack_rows.h"

struct difference_sums {
    uint64_t squared[4];       // sums of squared differences, by place in the group
    uint32_t largest[4];       // largest absolute differences, by place in the group
    uint64_t differing_groups; // groups of four with any difference
};

// Adds the differences of `bytes` bytes of a and b (a multiple of 4) to
// `sums`. The kernels: the plain one, which the others are tested against,
// AVX2 and AVX-512BW on x86-64, NEON on AArch64, and the SIMD128 one where
// the module is built with it.
using difference_sums_kernel = void (*)(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums);
void add_difference_sums_c(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums);
void add_difference_sums_avx2(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums);
void add_difference_sums_avx512bw(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums);
void add_difference_sums_neon(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums);
void add_difference_sums_wasm_simd128(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums);

// The same of two rows of 16-bit samples, `pairs` pixel pairs of each: the
// differences of Y, Cb and Cr (y_channel...), and the pixels of which any
// sample differs (its Y, or its pair's Cb or Cr).
struct yuv16_difference_sums {
    uint64_t squared[3];
    uint32_t largest[3];
    uint64_t differing_pixels;
};
using yuv16_differences_kernel = void (*)(const yuv16_row& a, const yuv16_row& b, size_t pairs,
                                          yuv16_difference_sums& sums);
void add_yuv16_differences_c(const yuv16_row& a, const yuv16_row& b, size_t pairs, yuv16_difference_sums& sums);
void add_yuv16_differences_avx2(const yuv16_row& a, const yuv16_row& b, size_t pairs, yuv16_difference_sums& sums);

#endif
