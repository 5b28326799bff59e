// The plain pair figures and the choice of kernel.
#include "kernels/pair_figures.h"

#include "convert_yuv_row.h"

// Gives the neutral start for counting: min at the largest 16-bit value, so the first sample
// replaces it, and all else zero. If no pair is added, min stays 65535 above a max of 0.
pair_figures no_pair_figures() {
    pair_figures f = {};
    for (int i = 0; i < 4; ++i) f.min[i] = 65535;
    return f;
}

// Minima and maxima are merged and the counts summed, so the order of merging does not matter, and
// adding figures with nothing counted changes nothing.
void add_figures(pair_figures& to, const pair_figures& from) {
    for (int i = 0; i < 4; ++i) {
        if (from.min[i] < to.min[i]) to.min[i] = from.min[i];
        if (from.max[i] > to.max[i]) to.max[i] = from.max[i];
        to.sum[i] += from.sum[i];
        to.below[i] += from.below[i];
        to.above[i] += from.above[i];
    }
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

// One pair's figures: its samples Cb Y0 Cr Y1 at the depth.
inline void add_pair(const uint16_t pair[4], int depth, const yuv_matrix& m, pair_figures& f) {
    // 0 at depth 8 and 2 at depth 10, where 16 becomes 64 and 235 becomes 940. The depth must not
    // be below 8, as a negative shift is undefined.
    const int shift = depth - 8;
    const int black = 16 << shift, top[4] = {240 << shift, 235 << shift, 240 << shift, 235 << shift};
    for (int i = 0; i < 4; ++i) {
        if (pair[i] < f.min[i]) f.min[i] = pair[i];
        if (pair[i] > f.max[i]) f.max[i] = pair[i];
        f.sum[i] += pair[i];
        f.below[i] += pair[i] < black;
        f.above[i] += pair[i] > top[i];
    }
    const yuv_chroma_terms chroma = yuv_chroma(pair[0], pair[2], depth, m);
    const int32_t terms[3] = {chroma.red, chroma.green, chroma.blue};
    // Places 1 and 3 are the two Y samples; both pixels share the chroma terms worked out once
    // above.
    for (int i = 1; i < 4; i += 2) {
        const int32_t luma = yuv_luma_term(pair[i], depth, m);
        bool limited = false, outside = false;
        for (int c = 0; c < 3; ++c) {
            // The shift rounds down, so at 10 bits a sum of -1 stays -1 and still counts as low.
            const int32_t sum = (luma + terms[c]) >> shift;  // within 32 bits: below 2^28
            f.low[c] += sum < 0;
            f.high[c] += sum > 0xFFFFFF;
            f.gamut_low[c] += sum < gamut_low_sum;
            f.gamut_high[c] += sum > gamut_high_sum;
            limited = limited || sum < 0 || sum > 0xFFFFFF;
            outside = outside || sum < gamut_low_sum || sum > gamut_high_sum;
        }
        // Counted once a pixel however many channels are limited, so clipped can be less than low
        // and high added up.
        f.clipped += limited;
        f.out_of_gamut += outside;
    }
}

}  // namespace

void add_pair_figures_c(const uint8_t* pairs, size_t count, const yuv_matrix& m, pair_figures& f) {
    for (size_t k = 0; k < count; ++k) {
        const uint8_t* p = pairs + 4 * k;
        // Widened so that both depths go through add_pair; at depth 8 its shift is 0 and the
        // thresholds stay as they are.
        const uint16_t pair[4] = {p[0], p[1], p[2], p[3]};
        add_pair(pair, 8, m, f);
    }
}

void add_pair_figures16_c(const yuv16_row& in, size_t count, int depth, const yuv_matrix& m, pair_figures& f) {
    for (size_t k = 0; k < count; ++k) {
        // Pair k takes one sample of each chroma row and two of Y: k = 3 reads cb[3], y[6], cr[3]
        // and y[7].
        const uint16_t pair[4] = {in.cb[k], in.y[2 * k], in.cr[k], in.y[2 * k + 1]};
        add_pair(pair, depth, m, f);
    }
}
