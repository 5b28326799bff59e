// NEON packing (AArch64): 16 samples a step.
#include "cpu_features.h"
#if defined(PM_ARCH_AARCH64)

#include <arm_neon.h>

#include "pack_bytes.h"

void pm_pack_bytes_neon(const int32_t* samples, size_t count, uint8_t* out) {
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const int32x4x4_t in = vld1q_s32_x4(samples + i);
        // Unsigned saturation to 16 bits (the narrowing pipe), then a limit
        // of 255 and the low bytes (any pipe): shares the work between the
        // pipes of cores that narrow on one only.
        const uint16x8_t low = vminq_u16(vqmovun_high_s32(vqmovun_s32(in.val[0]), in.val[1]), vdupq_n_u16(255));
        const uint16x8_t high = vminq_u16(vqmovun_high_s32(vqmovun_s32(in.val[2]), in.val[3]), vdupq_n_u16(255));
        vst1q_u8(out + i, vuzp1q_u8(vreinterpretq_u8_u16(low), vreinterpretq_u8_u16(high)));
    }
    pm_pack_bytes_c(samples + i, count - i, out + i);
}

#endif
