// The plain SSIM blocks and the choice of kernel.
#include "kernels/ssim_blocks.h"

namespace {

inline void add(ssim_block& k, uint32_t p, uint32_t q) {
    k.a += p;
    k.b += q;
    k.squares += p * p + q * q;
    k.product += p * q;
}

}  // namespace

void ssim_blocks_c(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int pairs, ssim_block* y,
                   ssim_block* cb, ssim_block* cr) {
    for (int k = 0; k < pairs / 2; ++k) y[k] = {};
    for (int k = 0; k < pairs / 4; ++k) cb[k] = cr[k] = {};
    for (size_t r = 0; r < 4; ++r) {
        const uint8_t *ra = a + r * a_stride, *rb = b + r * b_stride;
        for (int i = 0; i < pairs / 4 * 4; ++i) {  // the pairs of whole chroma blocks
            const size_t at = 4 * static_cast<size_t>(i);
            add(cb[i / 4], ra[at], rb[at]);
            add(cr[i / 4], ra[at + 2], rb[at + 2]);
        }
        for (int i = 0; i < pairs / 2 * 2; ++i) {  // the pairs of whole luma blocks
            const size_t at = 4 * static_cast<size_t>(i);
            add(y[i / 2], ra[at + 1], rb[at + 1]);
            add(y[i / 2], ra[at + 3], rb[at + 3]);
        }
    }
}

void ssim_blocks16_c(const yuv16_row& a, const yuv16_row& b, size_t y_stride, size_t c_stride, int pairs,
                     ssim_block* y, ssim_block* cb, ssim_block* cr) {
    for (int k = 0; k < pairs / 2; ++k) y[k] = {};
    for (int k = 0; k < pairs / 4; ++k) cb[k] = cr[k] = {};
    for (size_t r = 0; r < 4; ++r) {
        for (int i = 0; i < pairs / 4 * 4; ++i) {  // the pairs of whole chroma blocks
            const size_t at = r * c_stride + static_cast<size_t>(i);
            add(cb[i / 4], a.cb[at], b.cb[at]);
            add(cr[i / 4], a.cr[at], b.cr[at]);
        }
        for (int x = 0; x < pairs / 2 * 4; ++x) {  // the pixels of whole luma blocks
            const size_t at = r * y_stride + static_cast<size_t>(x);
            add(y[x / 4], a.y[at], b.y[at]);
        }
    }
}
