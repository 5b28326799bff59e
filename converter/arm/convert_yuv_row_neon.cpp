// NEON kernel (AArch64): 16 pixels (8 pairs, 32 input bytes) a step, each
// pair's chroma terms computed once. Every product is one widening 16 x
// 16-bit multiply, exact in 32 bits: each multiplier is the matrix's split
// (see yuv_matrix.h) into a small factor, applied while the bytes widen to
// 16 bits, and a word that fits 16; for BT.601:
//   76310 y = 15262 (5 y)        104635 v = 20927 (5 v)
//   132278 u = 6962 (19 u)       -53294 v - 25690 u = -26647 (2 v) - 25690 u
// An add that keeps the high half (addhn) gives each sum >> 16 in one step.
// A saturating shift left by 8 into unsigned 16 bits then leaves the sample,
// limited to 0..255, in the high byte of each lane. A pair's record is three
// 64-bit words, (R0, G0), (B0, R1) and (G1, B1): one transposing step (trn2)
// takes the high bytes of two kinds, which puts each word's two samples side
// by side, two widenings make them 32-bit, and a three-way interleaving
// store of 64-bit elements writes the words of two pairs. In LLVM's model of
// the Cortex-A72 that store costs 7 micro-operations, against 11 for the
// same store of 32-bit elements, and trn2 of 16 bytes costs one, where a zip
// of 16 bytes costs three. The tail goes to the reference.
#include "cpu_features.h"
#if defined(PM_ARCH_AARCH64)

#include <arm_neon.h>

#include "convert_yuv_row.h"

namespace {

// (a + b) >> 16 of eight 32-bit sums (low and high halves).
inline int16x8_t high_halves(int32x4_t a_low, int32x4_t b_low, int32x4_t a_high, int32x4_t b_high) {
    return vaddhn_high_s32(vaddhn_s32(a_low, b_low), a_high, b_high);
}

// The samples of two kinds, each limited to 0..255, side by side: first[0],
// second[0], first[1], second[1], ... The saturating shift gives 0 below 0
// and 0xFFFF above 255, so the high byte is the limited sample either way.
inline uint8x16_t side_by_side(int16x8_t first, int16x8_t second) {
    return vtrn2q_u8(vreinterpretq_u8_u16(vqshluq_n_s16(first, 8)), vreinterpretq_u8_u16(vqshluq_n_s16(second, 8)));
}

// A chroma coefficient's factor (at most 32), as a signed byte in each lane.
inline int8x8_t factor_of(const matrix_coefficient& k) { return vdup_n_s8(static_cast<int8_t>(k.factor)); }

// Chroma bytes less 128, as signed bytes: the top bit flipped.
inline int8x8_t centred(uint8x8_t bytes) { return vreinterpret_s8_u8(veor_u8(bytes, vdup_n_u8(0x80))); }

// The factor times a centred chroma sample, exact in signed 16 bits: one
// multiply, the centring shared by the two terms of each chroma.
inline int16x8_t scaled_chroma(int8x8_t centred_bytes, int8x8_t factor) { return vmull_s8(centred_bytes, factor); }

}  // namespace

// The matrix's coefficients are taken into registers before the loop: the
// stores could alias the matrix, and would have each step load them again.
void convert_yuv_row_neon(const uint8_t* yuv, int width, pixel* row, const yuv_matrix& m) {
    const int pairs = width / 2;
    const int8x8_t red_factor = factor_of(m.red_v), blue_factor = factor_of(m.blue_u),
                   green_v_factor = factor_of(m.green_v), green_u_factor = factor_of(m.green_u);
    const uint8x8_t sixteen = vdup_n_u8(16);
    const uint8x8_t luma_factor = vdup_n_u8(static_cast<uint8_t>(m.luma.factor));
    const uint16_t luma_word = static_cast<uint16_t>(m.luma.word);
    const int16_t red_word = static_cast<int16_t>(m.red_v.word), blue_word = static_cast<int16_t>(m.blue_u.word),
                  green_v_word = static_cast<int16_t>(-m.green_v.word),
                  green_u_word = static_cast<int16_t>(-m.green_u.word);
    const int whole = pairs > 0 ? pairs - pairs % 8 : 0;
    const uint8_t* const end = yuv + 4 * whole;
    for (; yuv != end; yuv += 32, row += 16) {
        // Eight pairs, split into Cb, left Y, Cr and right Y.
        const uint8x8x4_t in = vld4_u8(yuv);
        const int8x8_t cb = centred(in.val[0]), cr = centred(in.val[2]);
        // The factor times y, with Y below 16 counted as 16; above 235 not
        // limited.
        const uint16x8_t y0 = vmull_u8(vqsub_u8(in.val[1], sixteen), luma_factor);
        const uint16x8_t y1 = vmull_u8(vqsub_u8(in.val[3], sixteen), luma_factor);
        const int16x8_t red_v = scaled_chroma(cr, red_factor), blue_u = scaled_chroma(cb, blue_factor);
        const int16x8_t green_v = scaled_chroma(cr, green_v_factor), green_u = scaled_chroma(cb, green_u_factor);

        const int32x4_t luma0_low = vreinterpretq_s32_u32(vmull_n_u16(vget_low_u16(y0), luma_word));
        const int32x4_t luma0_high = vreinterpretq_s32_u32(vmull_high_n_u16(y0, luma_word));
        const int32x4_t luma1_low = vreinterpretq_s32_u32(vmull_n_u16(vget_low_u16(y1), luma_word));
        const int32x4_t luma1_high = vreinterpretq_s32_u32(vmull_high_n_u16(y1, luma_word));
        const int32x4_t red_low = vmull_n_s16(vget_low_s16(red_v), red_word);
        const int32x4_t red_high = vmull_high_n_s16(red_v, red_word);
        const int32x4_t blue_low = vmull_n_s16(vget_low_s16(blue_u), blue_word);
        const int32x4_t blue_high = vmull_high_n_s16(blue_u, blue_word);
        const int32x4_t green_low =
            vmlal_n_s16(vmull_n_s16(vget_low_s16(green_v), green_v_word), vget_low_s16(green_u), green_u_word);
        const int32x4_t green_high = vmlal_high_n_s16(vmull_high_n_s16(green_v, green_v_word), green_u, green_u_word);

        // The samples of each pair's three 64-bit words side by side (0, 1:
        // the left and right pixel), then widened and stored.
        const int16x8_t red0 = high_halves(luma0_low, red_low, luma0_high, red_high);
        const int16x8_t green0 = high_halves(luma0_low, green_low, luma0_high, green_high);
        const int16x8_t blue0 = high_halves(luma0_low, blue_low, luma0_high, blue_high);
        const int16x8_t red1 = high_halves(luma1_low, red_low, luma1_high, red_high);
        const int16x8_t green1 = high_halves(luma1_low, green_low, luma1_high, green_high);
        const int16x8_t blue1 = high_halves(luma1_low, blue_low, luma1_high, blue_high);
        const uint8x16_t words[3] = {side_by_side(red0, green0), side_by_side(blue0, red1), side_by_side(green1, blue1)};
        uint64_t* out = reinterpret_cast<uint64_t*>(row);
        for (int half = 0; half < 2; ++half) {
            uint64x2x3_t first, second;
            for (int w = 0; w < 3; ++w) {
                const uint16x8_t wide = half == 0 ? vmovl_u8(vget_low_u8(words[w])) : vmovl_high_u8(words[w]);
                first.val[w] = vreinterpretq_u64_u32(vmovl_u16(vget_low_u16(wide)));
                second.val[w] = vreinterpretq_u64_u32(vmovl_high_u16(wide));
            }
            vst3q_u64(out + 12 * half, first);
            vst3q_u64(out + 12 * half + 6, second);
        }
    }
    if (pairs > whole) convert_yuv_row_c(yuv, 2 * (pairs - whole), row, m);
}

#endif
