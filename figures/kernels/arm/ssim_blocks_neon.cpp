// NEON SSIM blocks (AArch64): 16 samples of each of the four rows a step,
// giving 4 blocks. Sums of neighbouring samples widen pairwise (8 to 16
// bits, squares and products 16 to 32) and pairwise again, a block's four
// columns being four neighbours; one four-way store writes the records.
#include "cpu_features.h"
#if defined(PM_ARCH_AARCH64)

#include <arm_neon.h>

#include "kernels/ssim_blocks.h"

void ssim_blocks8_neon(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int samples,
                       ssim_block* out) {
    const int steps = samples / 16;
    for (int k = 0; k < steps; ++k) {
        uint16x8_t sum_a = vdupq_n_u16(0), sum_b = sum_a;
        uint32x4_t squares[2] = {vdupq_n_u32(0), vdupq_n_u32(0)}, product[2] = {vdupq_n_u32(0), vdupq_n_u32(0)};
        for (size_t r = 0; r < 4; ++r) {
            const size_t at = 16 * static_cast<size_t>(k);
            const uint8x16_t p = vld1q_u8(a + r * a_stride + at), q = vld1q_u8(b + r * b_stride + at);
            sum_a = vpadalq_u8(sum_a, p);
            sum_b = vpadalq_u8(sum_b, q);
            squares[0] = vpadalq_u16(vpadalq_u16(squares[0], vmull_u8(vget_low_u8(p), vget_low_u8(p))),
                                     vmull_u8(vget_low_u8(q), vget_low_u8(q)));
            squares[1] = vpadalq_u16(vpadalq_u16(squares[1], vmull_high_u8(p, p)), vmull_high_u8(q, q));
            product[0] = vpadalq_u16(product[0], vmull_u8(vget_low_u8(p), vget_low_u8(q)));
            product[1] = vpadalq_u16(product[1], vmull_high_u8(p, q));
        }
        // The neighbour sums pairwise again: a block a 32-bit lane.
        uint32x4x4_t blocks;
        blocks.val[0] = vpaddlq_u16(sum_a);
        blocks.val[1] = vpaddlq_u16(sum_b);
        blocks.val[2] = vpaddq_u32(squares[0], squares[1]);
        blocks.val[3] = vpaddq_u32(product[0], product[1]);
        vst4q_u32(&out[4 * k].a, blocks);
    }
    const int done = 16 * steps;
    if (done < samples) ssim_blocks8_c(a + done, a_stride, b + done, b_stride, samples - done, out + done / 4);
}

#endif
