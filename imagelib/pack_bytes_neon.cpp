// NEON packing (AArch64): 16 samples a step.
#include "cpu_features.h"
#if defined(PM_ARCH_AARCH64)

#include <arm_neon.h>

#include "pack_bytes.h"

void pm_pack_bytes_neon(const int32_t* samples, size_t count, uint8_t* out) {
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const int32_t* in = samples + i;
        // Unsigned saturation to 16 bits, then to 8: limits to 0..255.
        const uint16x8_t low = vcombine_u16(vqmovun_s32(vld1q_s32(in)), vqmovun_s32(vld1q_s32(in + 4)));
        const uint16x8_t high = vcombine_u16(vqmovun_s32(vld1q_s32(in + 8)), vqmovun_s32(vld1q_s32(in + 12)));
        vst1q_u8(out + i, vcombine_u8(vqmovn_u16(low), vqmovn_u16(high)));
    }
    pm_pack_bytes_c(samples + i, count - i, out + i);
}

#endif
