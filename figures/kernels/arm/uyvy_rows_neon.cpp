// NEON UYVY packing (AArch64): 16 pairs a step, Y split into each pair's
// left and right sample by one two-way load, and the four kinds written by
// one four-way interleaving store.
#include "cpu_features.h"
#if defined(PM_ARCH_AARCH64)

#include <arm_neon.h>

#include "kernels/uyvy_rows.h"

void pack_uyvy_neon(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t pairs, uint8_t* out) {
    size_t k = 0;
    for (; k + 16 <= pairs; k += 16) {
        const uint8x16x2_t luma = vld2q_u8(y + 2 * k);
        const uint8x16x4_t packed = {{vld1q_u8(cb + k), luma.val[0], vld1q_u8(cr + k), luma.val[1]}};
        vst4q_u8(out + 4 * k, packed);
    }
    pack_uyvy_c(y + 2 * k, cb + k, cr + k, pairs - k, out + 4 * k);
}

#endif
