// The sums over 4 x 4 blocks of two frames' planes that the SSIM's windows
// are built from (see ssim.h).
#ifndef SSIM_BLOCKS_H
#define SSIM_BLOCKS_H

#include <cstddef>
#include <cstdint>

#include "unpack_rows.h"

// The sums of one 4 x 4 block of A's samples and B's: a, b, a^2 + b^2, a b.
struct ssim_block {
    uint32_t a, b, squares, product;
};

// The blocks of four rows (a and b at their first row's first pair, each
// one's rows a_stride or b_stride bytes apart) over `pairs` pixel pairs: pairs / 2 blocks of
// Y, pairs / 4 of Cb and of Cr. The kernels: the plain one, which the
// others are tested against, AVX2 on x86-64, NEON on AArch64, and the
// SIMD128 one where the module is built with it.
using ssim_blocks_kernel = void (*)(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int pairs,
                                    ssim_block* y, ssim_block* cb, ssim_block* cr);
void ssim_blocks_c(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int pairs, ssim_block* y,
                   ssim_block* cb, ssim_block* cr);
void ssim_blocks_avx2(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int pairs, ssim_block* y,
                      ssim_block* cb, ssim_block* cr);
void ssim_blocks_neon(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int pairs, ssim_block* y,
                      ssim_block* cb, ssim_block* cr);
void ssim_blocks_wasm_simd128(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int pairs,
                              ssim_block* y, ssim_block* cb, ssim_block* cr);

// The same blocks of 16-bit rows (a and b at their first row, rows
// y_stride samples apart for Y, c_stride for Cb and Cr).
using ssim_blocks16_kernel = void (*)(const yuv16_row& a, const yuv16_row& b, size_t y_stride, size_t c_stride,
                                      int pairs, ssim_block* y, ssim_block* cb, ssim_block* cr);
void ssim_blocks16_c(const yuv16_row& a, const yuv16_row& b, size_t y_stride, size_t c_stride, int pairs,
                     ssim_block* y, ssim_block* cb, ssim_block* cr);
void ssim_blocks16_avx2(const yuv16_row& a, const yuv16_row& b, size_t y_stride, size_t c_stride, int pairs,
                        ssim_block* y, ssim_block* cb, ssim_block* cr);

#endif
