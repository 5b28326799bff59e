// NEON kernel (AArch64): 16 pixels (8 pairs, 32 input bytes) a step. The
// multipliers do not fit 16 bits, so each product is a shift plus a widening
// 16 x 16-bit multiply of what is left, exactly the reference's 32-bit sums:
//   76310 = 65536 + 10774        104635 = 131072 - 26437
//   53294 = 65536 - 12242        132278 = 131072 + 1206
// The tail goes to the reference.
#include "cpu_features.h"
#if defined(PM_ARCH_AARCH64)

#include <arm_neon.h>

#include "convert_yuv_row.h"

namespace {

// The three chroma terms of four pairs.
struct chroma4 {
    int32x4_t red, green, blue;
};

inline chroma4 chroma_terms(int16x4_t u, int16x4_t v) {
    const int32x4_t v16 = vshll_n_s16(v, 16);
    chroma4 c;
    c.red = vmlsl_n_s16(vshlq_n_s32(v16, 1), v, 26437);
    c.green = vsubq_s32(vmlsl_n_s16(vmull_n_s16(v, 12242), u, 25690), v16);
    c.blue = vmlal_n_s16(vshlq_n_s32(vmovl_s16(u), 17), u, 1206);
    return c;
}

inline int32x4_t luma_term(int16x4_t y) { return vmlal_n_s16(vshll_n_s16(y, 16), y, 10774); }

// Samples of eight sums: x >> 16 limited to 0..255, the fraction dropped.
inline uint16x8_t to_samples(int32x4_t low, int32x4_t high) {
    return vminq_u16(vqshrun_high_n_s32(vqshrun_n_s32(low, 16), high, 16), vdupq_n_u16(255));
}

// Four pixels' samples, widened to the pixel record and stored.
inline void store4(pixel* out, uint16x4_t r, uint16x4_t g, uint16x4_t b) {
    uint32x4x3_t samples;
    samples.val[0] = vmovl_u16(r);
    samples.val[1] = vmovl_u16(g);
    samples.val[2] = vmovl_u16(b);
    vst3q_u32(reinterpret_cast<uint32_t*>(out), samples);
}

}  // namespace

void convert_yuv_row_neon(const uint8_t* yuv, int width, pixel* row) {
    const int pairs = width / 2;
    const uint8x8_t black = vdup_n_u8(16), centre = vdup_n_u8(128);
    int k = 0;
    for (; k + 8 <= pairs; k += 8) {
        // Eight pairs, split into Cb, left Y, Cr and right Y.
        const uint8x8x4_t in = vld4_u8(yuv + 4 * k);
        // Y below 16 counts as 16; Cb - 128 and Cr - 128 as signed 16 bits.
        const int16x8_t y0 = vreinterpretq_s16_u16(vmovl_u8(vqsub_u8(in.val[1], black)));
        const int16x8_t y1 = vreinterpretq_s16_u16(vmovl_u8(vqsub_u8(in.val[3], black)));
        const int16x8_t u = vreinterpretq_s16_u16(vsubl_u8(in.val[0], centre));
        const int16x8_t v = vreinterpretq_s16_u16(vsubl_u8(in.val[2], centre));
        const chroma4 low = chroma_terms(vget_low_s16(u), vget_low_s16(v));
        const chroma4 high = chroma_terms(vget_high_s16(u), vget_high_s16(v));
        const int32x4_t y0_low = luma_term(vget_low_s16(y0)), y0_high = luma_term(vget_high_s16(y0));
        const int32x4_t y1_low = luma_term(vget_low_s16(y1)), y1_high = luma_term(vget_high_s16(y1));

        // Left pixels' samples beside the right pixels': zipped, they are
        // pixels 0-7 and 8-15 in row order.
        const uint16x8_t r0 = to_samples(vaddq_s32(y0_low, low.red), vaddq_s32(y0_high, high.red));
        const uint16x8_t r1 = to_samples(vaddq_s32(y1_low, low.red), vaddq_s32(y1_high, high.red));
        const uint16x8_t g0 = to_samples(vaddq_s32(y0_low, low.green), vaddq_s32(y0_high, high.green));
        const uint16x8_t g1 = to_samples(vaddq_s32(y1_low, low.green), vaddq_s32(y1_high, high.green));
        const uint16x8_t b0 = to_samples(vaddq_s32(y0_low, low.blue), vaddq_s32(y0_high, high.blue));
        const uint16x8_t b1 = to_samples(vaddq_s32(y1_low, low.blue), vaddq_s32(y1_high, high.blue));
        const uint16x8_t r_first = vzip1q_u16(r0, r1), r_second = vzip2q_u16(r0, r1);
        const uint16x8_t g_first = vzip1q_u16(g0, g1), g_second = vzip2q_u16(g0, g1);
        const uint16x8_t b_first = vzip1q_u16(b0, b1), b_second = vzip2q_u16(b0, b1);

        pixel* out = row + 2 * k;
        store4(out, vget_low_u16(r_first), vget_low_u16(g_first), vget_low_u16(b_first));
        store4(out + 4, vget_high_u16(r_first), vget_high_u16(g_first), vget_high_u16(b_first));
        store4(out + 8, vget_low_u16(r_second), vget_low_u16(g_second), vget_low_u16(b_second));
        store4(out + 12, vget_high_u16(r_second), vget_high_u16(g_second), vget_high_u16(b_second));
    }
    if (k < pairs) convert_yuv_row_c(yuv + 4 * k, 2 * (pairs - k), row + 2 * k);
}

#endif
