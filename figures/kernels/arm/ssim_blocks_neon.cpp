// NEON SSIM blocks (AArch64): 16 pixel pairs (64 bytes) of each of the
// four rows a step, split by one four-way load into Cb, Y0, Cr and Y1 of
// each pair, giving 8 blocks of Y and 4 each of Cb and Cr. Sums of
// neighbouring samples widen pairwise (8 to 16 bits, squares and products
// 16 to 32), a block's four columns being two neighbouring pairs of Y or
// four of Cb or Cr; one four-way store writes the records.
#include "cpu_features.h"
#if defined(PM_ARCH_AARCH64)

#include <arm_neon.h>

#include "kernels/ssim_blocks.h"

namespace {

// A block's sums of a, b, a^2 + b^2 and a b over the four rows, one block
// to each 32-bit lane; `low` and `high` the blocks of the first and second
// eight samples (Cb, Cr), or of both kinds of Y.
struct sums {
    uint16x8_t a, b;              // eight neighbour sums a row, added over the rows
    uint32x4_t squares[2], product[2];
};

inline void add_squares(sums& s, uint8x16_t p, uint8x16_t q) {
    s.a = vpadalq_u8(s.a, p);
    s.b = vpadalq_u8(s.b, q);
    s.squares[0] = vpadalq_u16(vpadalq_u16(s.squares[0], vmull_u8(vget_low_u8(p), vget_low_u8(p))),
                               vmull_u8(vget_low_u8(q), vget_low_u8(q)));
    s.squares[1] = vpadalq_u16(vpadalq_u16(s.squares[1], vmull_high_u8(p, p)), vmull_high_u8(q, q));
    s.product[0] = vpadalq_u16(s.product[0], vmull_u8(vget_low_u8(p), vget_low_u8(q)));
    s.product[1] = vpadalq_u16(s.product[1], vmull_high_u8(p, q));
}

sums no_sums() {
    const uint32x4_t zero = vdupq_n_u32(0);
    return {vdupq_n_u16(0), vdupq_n_u16(0), {zero, zero}, {zero, zero}};
}

// Blocks of four neighbouring samples: the pairs' sums pairwise again.
void store_fours(const sums& s, ssim_block* out) {
    uint32x4x4_t blocks;
    blocks.val[0] = vpaddlq_u16(s.a);
    blocks.val[1] = vpaddlq_u16(s.b);
    blocks.val[2] = vpaddq_u32(s.squares[0], s.squares[1]);
    blocks.val[3] = vpaddq_u32(s.product[0], s.product[1]);
    vst4q_u32(&out->a, blocks);
}

}  // namespace

void ssim_blocks_neon(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int pairs, ssim_block* y,
                      ssim_block* cb, ssim_block* cr) {
    const int steps = pairs / 16;
    for (int k = 0; k < steps; ++k) {
        sums blue = no_sums(), red = no_sums(), luma = no_sums();
        for (size_t r = 0; r < 4; ++r) {
            const size_t at = 64 * static_cast<size_t>(k);
            const uint8x16x4_t x = vld4q_u8(a + r * a_stride + at), z = vld4q_u8(b + r * b_stride + at);
            add_squares(blue, x.val[0], z.val[0]);
            add_squares(red, x.val[2], z.val[2]);
            // Y: pair i's two samples are columns 2 i and 2 i + 1, so each
            // 16-bit neighbour sum of Y0 plus that of Y1 is a block's row.
            add_squares(luma, x.val[1], z.val[1]);
            add_squares(luma, x.val[3], z.val[3]);
        }
        store_fours(blue, cb + 4 * k);
        store_fours(red, cr + 4 * k);
        // Y's sums are already a block a 16-bit lane (eight blocks), its
        // squares and products a block a 32-bit lane (four and four).
        uint32x4x4_t blocks;
        for (int half = 0; half < 2; ++half) {
            blocks.val[0] = half == 0 ? vmovl_u16(vget_low_u16(luma.a)) : vmovl_high_u16(luma.a);
            blocks.val[1] = half == 0 ? vmovl_u16(vget_low_u16(luma.b)) : vmovl_high_u16(luma.b);
            blocks.val[2] = luma.squares[half];
            blocks.val[3] = luma.product[half];
            vst4q_u32(&y[8 * k + 4 * half].a, blocks);
        }
    }
    if (16 * steps < pairs)
        ssim_blocks_c(a + 64 * steps, a_stride, b + 64 * steps, b_stride, pairs - 16 * steps, y + 8 * steps,
                      cb + 4 * steps, cr + 4 * steps);
}

#endif
