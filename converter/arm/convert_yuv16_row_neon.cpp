// NEON kernel of the 16-bit rows (AArch64): 16 pixels (8 pairs) a step.
// The products are widening 16 x 16-bit multiplies by the matrix's split
// (yuv_matrix.h), exact in 32 bits; each sum is taken over 2^(depth - 8)
// and then 2^16 with saturating narrows, which limit it to 0..255; the
// samples of the left and right pixels are zipped into pixel order and
// widened, and a three-way interleaving store writes four records at a
// time. The tail goes to the reference. The 4:4:4 kernel is the same with
// each pixel's own chroma terms.
#include "cpu_features.h"
#if defined(PM_ARCH_AARCH64)

#include <arm_neon.h>

#include "convert_yuv16_row.h"

namespace {

struct sums {
    int32x4_t low, high;
};

inline sums product(int16x8_t scaled, int16_t word) {
    return {vmull_n_s16(vget_low_s16(scaled), word), vmull_high_n_s16(scaled, word)};
}

// (luma + term) over 2^shift_bits, then 2^16, limited to 0..255.
inline uint8x8_t sample(const sums& luma, const sums& term, int32x4_t shift) {
    const int32x4_t low = vshlq_s32(vaddq_s32(luma.low, term.low), shift);
    const int32x4_t high = vshlq_s32(vaddq_s32(luma.high, term.high), shift);
    return vqmovn_u16(vcombine_u16(vqshrun_n_s32(low, 16), vqshrun_n_s32(high, 16)));
}

// 16 pixels a step: 8 pairs, each pair's chroma terms once (4:2:2 and
// 4:2:0), or 8 left and 8 right pixels, each with its own (4:4:4). The
// matrix's coefficients are taken into registers before the loop: the
// stores could alias the matrix, and would have each step load them again.
template <bool full>
void convert_rows(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth, pixel* row,
                  const yuv_matrix& m, yuv16_row_kernel plain) {
    const int steps = width / 16;
    const uint16x8_t black = vdupq_n_u16(static_cast<uint16_t>(16 << (depth - 8)));
    const uint16x8_t centre = vdupq_n_u16(static_cast<uint16_t>(128 << (depth - 8)));
    const int32x4_t shift = vdupq_n_s32(8 - depth);  // a negative shift left is a shift right
    const int16x8_t luma_factor = vdupq_n_s16(static_cast<int16_t>(m.luma.factor));
    const int16x8_t red_factor = vdupq_n_s16(static_cast<int16_t>(m.red_v.factor));
    const int16x8_t blue_factor = vdupq_n_s16(static_cast<int16_t>(m.blue_u.factor));
    const int16x8_t green_v_factor = vdupq_n_s16(static_cast<int16_t>(m.green_v.factor));
    const int16x8_t green_u_factor = vdupq_n_s16(static_cast<int16_t>(m.green_u.factor));
    const int16_t luma_word = static_cast<int16_t>(m.luma.word), red_word = static_cast<int16_t>(m.red_v.word),
                  blue_word = static_cast<int16_t>(m.blue_u.word);
    const int16_t green_v_word = static_cast<int16_t>(-m.green_v.word), green_u_word = static_cast<int16_t>(-m.green_u.word);
    // A pixel's three sums from its scaled u and v.
    struct terms {
        sums red, green, blue;
    };
    const auto terms_of = [&](uint16x8_t cb_samples, uint16x8_t cr_samples) {
        const int16x8_t u = vreinterpretq_s16_u16(vsubq_u16(cb_samples, centre));
        const int16x8_t v = vreinterpretq_s16_u16(vsubq_u16(cr_samples, centre));
        const int16x8_t green_v = vmulq_s16(v, green_v_factor), green_u = vmulq_s16(u, green_u_factor);
        return terms{product(vmulq_s16(v, red_factor), red_word),
                     {vmlal_n_s16(vmull_n_s16(vget_low_s16(green_v), green_v_word), vget_low_s16(green_u), green_u_word),
                      vmlal_high_n_s16(vmull_high_n_s16(green_v, green_v_word), green_u, green_u_word)},
                     product(vmulq_s16(u, blue_factor), blue_word)};
    };
    for (int k = 0; k < steps; ++k) {
        const uint16x8x2_t luma_samples = vld2q_u16(y + 16 * k);  // left pixels, right pixels
        const sums luma0 = product(vmulq_s16(vreinterpretq_s16_u16(vqsubq_u16(luma_samples.val[0], black)), luma_factor),
                                   luma_word);
        const sums luma1 = product(vmulq_s16(vreinterpretq_s16_u16(vqsubq_u16(luma_samples.val[1], black)), luma_factor),
                                   luma_word);
        terms left, right;
        if (full) {
            const uint16x8x2_t cbs = vld2q_u16(cb + 16 * k), crs = vld2q_u16(cr + 16 * k);
            left = terms_of(cbs.val[0], crs.val[0]);
            right = terms_of(cbs.val[1], crs.val[1]);
        } else {
            left = right = terms_of(vld1q_u16(cb + 8 * k), vld1q_u16(cr + 8 * k));
        }
        // Each kind in pixel order: left and right pixels side by side.
        const uint8x8x2_t reds = vzip_u8(sample(luma0, left.red, shift), sample(luma1, right.red, shift));
        const uint8x8x2_t greens = vzip_u8(sample(luma0, left.green, shift), sample(luma1, right.green, shift));
        const uint8x8x2_t blues = vzip_u8(sample(luma0, left.blue, shift), sample(luma1, right.blue, shift));
        uint32_t* out = reinterpret_cast<uint32_t*>(row + 16 * k);
        for (int half = 0; half < 2; ++half) {
            const uint16x8_t r = vmovl_u8(reds.val[half]), g = vmovl_u8(greens.val[half]), b = vmovl_u8(blues.val[half]);
            const uint32x4x3_t first = {{vmovl_u16(vget_low_u16(r)), vmovl_u16(vget_low_u16(g)), vmovl_u16(vget_low_u16(b))}};
            const uint32x4x3_t second = {{vmovl_high_u16(r), vmovl_high_u16(g), vmovl_high_u16(b)}};
            vst3q_u32(out + 24 * half, first);
            vst3q_u32(out + 24 * half + 12, second);
        }
    }
    const int done = 16 * steps, chroma = full ? done : done / 2;
    if (done < width) plain(y + done, cb + chroma, cr + chroma, width - done, depth, row + done, m);
}

}  // namespace

void convert_yuv16_row_neon(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                            pixel* row, const yuv_matrix& m) {
    convert_rows<false>(y, cb, cr, width, depth, row, m, convert_yuv16_row_c);
}

void convert_yuv444_row_neon(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                             pixel* row, const yuv_matrix& m) {
    convert_rows<true>(y, cb, cr, width, depth, row, m, convert_yuv444_row_c);
}

#endif
