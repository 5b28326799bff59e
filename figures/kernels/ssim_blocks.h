// The sums over 4 x 4 blocks of two frames' planes that the SSIM's windows
// are built from (see ssim.h), a plane at a time.
#ifndef SSIM_BLOCKS_H
#define SSIM_BLOCKS_H

#include <cstddef>
#include <cstdint>

// The sums of one 4 x 4 block of A's samples and B's: a, b, a^2 + b^2, a b.
struct ssim_block {
    uint32_t a, b, squares, product;
};

// The blocks of four rows of one plane, a and b at their first row's first
// sample, each one's rows a_stride or b_stride samples apart, over
// `samples` samples: samples / 4 blocks into `out`. The kernels: the plain
// one, which the others are tested against, AVX2 on x86-64, NEON on
// AArch64, and the SIMD128 one where the module is built with it; for
// bytes, and for 16-bit samples of at most 10 bits.
using ssim_blocks8_kernel = void (*)(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int samples,
                                     ssim_block* out);
using ssim_blocks16_kernel = void (*)(const uint16_t* a, size_t a_stride, const uint16_t* b, size_t b_stride,
                                      int samples, ssim_block* out);
void ssim_blocks8_c(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int samples, ssim_block* out);
void ssim_blocks8_avx2(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int samples,
                       ssim_block* out);
void ssim_blocks8_neon(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int samples,
                       ssim_block* out);
void ssim_blocks8_wasm_simd128(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int samples,
                               ssim_block* out);
void ssim_blocks16_c(const uint16_t* a, size_t a_stride, const uint16_t* b, size_t b_stride, int samples,
                     ssim_block* out);
void ssim_blocks16_avx2(const uint16_t* a, size_t a_stride, const uint16_t* b, size_t b_stride, int samples,
                        ssim_block* out);

#endif
