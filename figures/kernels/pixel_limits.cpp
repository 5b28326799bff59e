// The plain pixel limits (see pixel_limits.h).
#include "kernels/pixel_limits.h"

// Adds counts taken apart, such as those of separate rows, into one total; being plain sums, they
// can be merged in any order.
void add_limits(pixel_limits& to, const pixel_limits& from) {
    for (int c = 0; c < 3; ++c) {
        to.low[c] += from.low[c];
        to.high[c] += from.high[c];
        to.gamut_low[c] += from.gamut_low[c];
        to.gamut_high[c] += from.gamut_high[c];
    }
    to.clipped += from.clipped;
    to.out_of_gamut += from.out_of_gamut;
}

namespace {

// One pixel's counts, from its luma term and its chroma terms.
inline void add_pixel(int32_t luma, const yuv_chroma_terms& chroma, int depth, pixel_limits& f) {
    const int32_t terms[3] = {chroma.red, chroma.green, chroma.blue};
    bool limited = false, outside = false;
    for (int c = 0; c < 3; ++c) {
        // Brings a 10-bit sum down to the 8-bit scale, so one set of thresholds serves both
        // depths.
        const int32_t sum = (luma + terms[c]) >> (depth - 8);  // within 32 bits: below 2^28
        f.low[c] += sum < 0;
        f.high[c] += sum > 0xFFFFFF;
        f.gamut_low[c] += sum < gamut_low_sum;
        // The gamut bounds lie outside the limiting ones: a sum of 17000000 is above 0xFFFFFF
        // (16777215) and counts as high, but not above 17547264, so it is not out of gamut.
        f.gamut_high[c] += sum > gamut_high_sum;
        limited = limited || sum < 0 || sum > 0xFFFFFF;
        outside = outside || sum < gamut_low_sum || sum > gamut_high_sum;
    }
    // The flags gather over the three channels first, so a pixel with both R and B limited adds
    // one here but one to each channel's count.
    f.clipped += limited;
    f.out_of_gamut += outside;
}

}  // namespace

void add_pair_limits16_c(const yuv16_row& in, size_t pairs, int depth, const yuv_matrix& m, pixel_limits& f) {
    for (size_t k = 0; k < pairs; ++k) {
        // The chroma terms are worked out once and used for both pixels of the pair, so in.y must
        // hold 2 * pairs samples.
        const yuv_chroma_terms chroma = yuv_chroma(in.cb[k], in.cr[k], depth, m);
        add_pixel(yuv_luma_term(in.y[2 * k], depth, m), chroma, depth, f);
        add_pixel(yuv_luma_term(in.y[2 * k + 1], depth, m), chroma, depth, f);
    }
}

// Reads the byte planes directly, with no widening into a buffer, and gives the same counts as
// add_pair_limits16_c would for those samples at depth 8.
void add_pair_limits8_c(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t pairs, const yuv_matrix& m,
                        pixel_limits& f) {
    for (size_t k = 0; k < pairs; ++k) {
        const yuv_chroma_terms chroma = yuv_chroma(cb[k], cr[k], 8, m);
        add_pixel(yuv_luma_term(y[2 * k], 8, m), chroma, 8, f);
        add_pixel(yuv_luma_term(y[2 * k + 1], 8, m), chroma, 8, f);
    }
}

// Here count is in pixels, not pairs, and each pixel has its own Cb and Cr, so the chroma terms
// are worked out anew each time.
void add_pixel_limits444_c(const yuv16_row& in, size_t count, int depth, const yuv_matrix& m, pixel_limits& f) {
    for (size_t x = 0; x < count; ++x)
        add_pixel(yuv_luma_term(in.y[x], depth, m), yuv_chroma(in.cb[x], in.cr[x], depth, m), depth, f);
}
