// The plain SSIM blocks (see ssim_blocks.h).
#include "kernels/ssim_blocks.h"

namespace {

template <typename T>
void blocks_of(const T* a, size_t a_stride, const T* b, size_t b_stride, int samples, ssim_block* out) {
    // Cleared first, since each block's sums build up over all four rows.
    for (int k = 0; k < samples / 4; ++k) out[k] = {};
    for (size_t r = 0; r < 4; ++r) {
        const T *ra = a + r * a_stride, *rb = b + r * b_stride;
        // The division drops a partial block: 10 samples fill 2 blocks, and the last 2 are not
        // read.
        for (int i = 0; i < samples / 4 * 4; ++i) {
            const uint32_t p = ra[i], q = rb[i];
            ssim_block& k = out[i / 4];
            k.a += p;
            k.b += q;
            // At 10 bits a block reaches at most 16 * 2 * 1023^2 = 33488928, well within 32 bits.
            k.squares += p * p + q * q;
            k.product += p * q;
        }
    }
}

}  // namespace

void ssim_blocks8_c(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int samples, ssim_block* out) {
    blocks_of(a, a_stride, b, b_stride, samples, out);
}

void ssim_blocks16_c(const uint16_t* a, size_t a_stride, const uint16_t* b, size_t b_stride, int samples,
                     ssim_block* out) {
    blocks_of(a, a_stride, b, b_stride, samples, out);
}
