// The converter's sums for four pixel pairs, one pair to each 32-bit lane
// of a NEON vector, for the figures' NEON kernels: as
// pair_sums_wasm_simd128.h gives them.
#ifndef PAIR_SUMS_NEON_H
#define PAIR_SUMS_NEON_H

#include <arm_neon.h>

#include "yuv_matrix.h"

struct pair_sums_neon {
    int32x4_t luma0, luma1;      // of the left and right pixels
    int32x4_t red, green, blue;  // of the pair's Cb and Cr
};

// `in` holds in each lane Cb | Y0 << 8 | Cr << 16 | Y1 << 24. Y below 16
// counts as 16 (one saturating byte subtraction); above 235 it is not
// limited.
inline pair_sums_neon pair_sums_of(uint32x4_t in, const yuv_matrix& m) {
    const uint32x4_t byte = vdupq_n_u32(0xFF);
    const int32x4_t centre = vdupq_n_s32(128);
    const uint32x4_t above_black =
        vreinterpretq_u32_u8(vqsubq_u8(vreinterpretq_u8_u32(in), vreinterpretq_u8_u32(vdupq_n_u32(0x10001000))));
    const int32x4_t u = vsubq_s32(vreinterpretq_s32_u32(vandq_u32(in, byte)), centre);
    const int32x4_t v = vsubq_s32(vreinterpretq_s32_u32(vandq_u32(vshrq_n_u32(in, 16), byte)), centre);
    const int32x4_t y0 = vreinterpretq_s32_u32(vandq_u32(vshrq_n_u32(above_black, 8), byte));
    const int32x4_t y1 = vreinterpretq_s32_u32(vshrq_n_u32(above_black, 24));
    return {vmulq_n_s32(y0, m.luma.value), vmulq_n_s32(y1, m.luma.value), vmulq_n_s32(v, m.red_v.value),
            vmlaq_n_s32(vmulq_n_s32(v, -m.green_v.value), u, -m.green_u.value), vmulq_n_s32(u, m.blue_u.value)};
}

#endif
