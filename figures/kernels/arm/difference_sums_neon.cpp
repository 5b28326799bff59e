// NEON difference sums (AArch64): 16 bytes (four groups of four) a step.
// |a - b| of each byte in one absolute difference; the largest by byte
// lane, so by place in the group; the squares widened to 16 bits and added
// into 32-bit lanes that keep the places apart (lane i holds place i):
// four squares a lane a step, so 32-bit sums hold 16384 steps, in chunks
// that go to the 64-bit totals after. A group differs where its 32 bits do.
#include "cpu_features.h"
#if defined(PM_ARCH_AARCH64)

#include <arm_neon.h>

#include "kernels/difference_sums.h"

void add_difference_sums_neon(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums) {
    const size_t steps = bytes / 16, chunk = 16384;
    uint8x16_t largest = vdupq_n_u8(0);
    for (size_t done = 0; done < steps; done += chunk) {
        const size_t n = steps - done < chunk ? steps - done : chunk;
        uint32x4_t squared = vdupq_n_u32(0), same = vdupq_n_u32(0);
        for (size_t s = done; s < done + n; ++s) {
            const uint8x16_t x = vld1q_u8(a + 16 * s), y = vld1q_u8(b + 16 * s);
            const uint8x16_t d = vabdq_u8(x, y);
            largest = vmaxq_u8(largest, d);
            const uint16x8_t low = vmull_u8(vget_low_u8(d), vget_low_u8(d));
            const uint16x8_t high = vmull_high_u8(d, d);
            squared = vaddw_high_u16(vaddw_u16(squared, vget_low_u16(low)), low);
            squared = vaddw_high_u16(vaddw_u16(squared, vget_low_u16(high)), high);
            // An equal group is all ones: subtracting counts it.
            same = vsubq_u32(same, vceqq_u32(vreinterpretq_u32_u8(x), vreinterpretq_u32_u8(y)));
        }
        sums.squared[0] += vgetq_lane_u32(squared, 0);
        sums.squared[1] += vgetq_lane_u32(squared, 1);
        sums.squared[2] += vgetq_lane_u32(squared, 2);
        sums.squared[3] += vgetq_lane_u32(squared, 3);
        sums.differing_groups += 4 * n - vaddlvq_u32(same);
    }
    uint8_t most[16];
    vst1q_u8(most, largest);
    for (int i = 0; i < 16; ++i)
        if (most[i] > sums.largest[i % 4]) sums.largest[i % 4] = most[i];
    if (16 * steps < bytes) add_difference_sums_c(a + 16 * steps, b + 16 * steps, bytes - 16 * steps, sums);
}

#endif
