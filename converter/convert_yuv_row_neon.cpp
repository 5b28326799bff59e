// NEON kernel (AArch64): 16 pixels (8 pairs, 32 input bytes) a step, each
// pair's chroma terms computed once. Every product is one widening 16 x
// 16-bit multiply, exact in 32 bits: each multiplier is split into a small
// factor applied while the bytes widen to 16 bits, and a factor that fits 16:
//   76310 y = 38155 (2 y)        104635 v = 20927 (5 v)
//   132278 u = 3481 (38 u)       -53294 v - 25690 u = -26647 (2 v) - 25690 u
// An add that keeps the high half (addhn) gives each sum >> 16 in one step,
// and a saturating narrow limits it to 0..255. A table lookup then puts four
// samples in pixel order and widens them to the 32-bit samples of the pixel
// record. The tail goes to the reference.
#include "cpu_features.h"
#if defined(PM_ARCH_AARCH64)

#include <arm_neon.h>

#include "convert_yuv_row.h"

namespace {

// (a + b) >> 16 of eight 32-bit sums (low and high halves), limited to 0..255.
inline uint8x8_t to_samples(int32x4_t a_low, int32x4_t b_low, int32x4_t a_high, int32x4_t b_high) {
    return vqmovun_s16(vaddhn_high_s32(vaddhn_s32(a_low, b_low), a_high, b_high));
}

// The lookups that put the samples in pixel order: the table holds, 8 pairs
// each, R G B of the left pixels and R G B of the right ones (48 bytes);
// output vector q holds samples 4q to 4q + 3 of R G B (left), R G B (right)
// of pair 0, then of pair 1, and so on, each in the low byte of a 32-bit
// lane (an index past the table gives a zero byte).
struct lookup_tables {
    uint8_t index[12][16];
};
constexpr lookup_tables make_lookup_tables() {
    lookup_tables t{};
    for (int q = 0; q < 12; ++q)
        for (int lane = 0; lane < 4; ++lane) {
            const int s = 4 * q + lane, pair = s / 6, channel = s % 6;
            t.index[q][4 * lane] = static_cast<uint8_t>(8 * channel + pair);
            for (int b = 1; b < 4; ++b) t.index[q][4 * lane + b] = 0xFF;
        }
    return t;
}
constexpr lookup_tables lookups = make_lookup_tables();

}  // namespace

void convert_yuv_row_neon(const uint8_t* yuv, int width, pixel* row) {
    const int pairs = width / 2;
    int k = 0;
    for (; k + 8 <= pairs; k += 8) {
        // Eight pairs, split into Cb, left Y, Cr and right Y.
        const uint8x8x4_t in = vld4_u8(yuv + 4 * k);
        const uint8x8_t cb = in.val[0], cr = in.val[2];
        // 2 y with Y below 16 counted as 16; above 235 not limited.
        const uint16x8_t y0 = vshll_n_u8(vqsub_u8(in.val[1], vdup_n_u8(16)), 1);
        const uint16x8_t y1 = vshll_n_u8(vqsub_u8(in.val[3], vdup_n_u8(16)), 1);
        // The scaled chroma, as signed 16 bits (wrapping arithmetic).
        const int16x8_t v5 = vreinterpretq_s16_u16(vsubq_u16(vmull_u8(cr, vdup_n_u8(5)), vdupq_n_u16(5 * 128)));
        const int16x8_t u38 = vreinterpretq_s16_u16(vsubq_u16(vmull_u8(cb, vdup_n_u8(38)), vdupq_n_u16(38 * 128)));
        const int16x8_t v2 = vreinterpretq_s16_u16(vsubq_u16(vshll_n_u8(cr, 1), vdupq_n_u16(2 * 128)));
        const int16x8_t u = vreinterpretq_s16_u16(vsubl_u8(cb, vdup_n_u8(128)));

        const int32x4_t luma0_low = vreinterpretq_s32_u32(vmull_n_u16(vget_low_u16(y0), 38155));
        const int32x4_t luma0_high = vreinterpretq_s32_u32(vmull_high_n_u16(y0, 38155));
        const int32x4_t luma1_low = vreinterpretq_s32_u32(vmull_n_u16(vget_low_u16(y1), 38155));
        const int32x4_t luma1_high = vreinterpretq_s32_u32(vmull_high_n_u16(y1, 38155));
        const int32x4_t red_low = vmull_n_s16(vget_low_s16(v5), 20927), red_high = vmull_high_n_s16(v5, 20927);
        const int32x4_t blue_low = vmull_n_s16(vget_low_s16(u38), 3481), blue_high = vmull_high_n_s16(u38, 3481);
        const int32x4_t green_low = vmlal_n_s16(vmull_n_s16(vget_low_s16(v2), -26647), vget_low_s16(u), -25690);
        const int32x4_t green_high = vmlal_high_n_s16(vmull_high_n_s16(v2, -26647), u, -25690);

        // Left and right pixels' samples zipped into pixel order, widened to
        // 32 bits and stored interleaved as pixel records.
        const uint8x8x2_t r = vzip_u8(to_samples(luma0_low, red_low, luma0_high, red_high),
                                      to_samples(luma1_low, red_low, luma1_high, red_high));
        const uint8x8x2_t g = vzip_u8(to_samples(luma0_low, green_low, luma0_high, green_high),
                                      to_samples(luma1_low, green_low, luma1_high, green_high));
        const uint8x8x2_t b = vzip_u8(to_samples(luma0_low, blue_low, luma0_high, blue_high),
                                      to_samples(luma1_low, blue_low, luma1_high, blue_high));
        uint32_t* out = reinterpret_cast<uint32_t*>(row + 2 * k);
        for (int half = 0; half < 2; ++half) {
            const uint16x8_t r16 = vmovl_u8(r.val[half]), g16 = vmovl_u8(g.val[half]), b16 = vmovl_u8(b.val[half]);
            uint32x4x3_t first, second;
            first.val[0] = vmovl_u16(vget_low_u16(r16));
            first.val[1] = vmovl_u16(vget_low_u16(g16));
            first.val[2] = vmovl_u16(vget_low_u16(b16));
            second.val[0] = vmovl_high_u16(r16);
            second.val[1] = vmovl_high_u16(g16);
            second.val[2] = vmovl_high_u16(b16);
            vst3q_u32(out + 24 * half, first);
            vst3q_u32(out + 24 * half + 12, second);
        }
    }
    if (k < pairs) convert_yuv_row_c(yuv + 4 * k, 2 * (pairs - k), row + 2 * k);
}

#endif
