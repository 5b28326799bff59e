// The SSIM of two frames (see ssim.h): the windows and the figures.
#include "ssim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

// Scores how alike two frames are over 8x8 windows that step by four samples. add_band_ssim adds
// one band's window scores to per-plane sums and window counts, and add_ssim merges such totals.
// The averages, the decibels and the JSON text are worked out from the totals afterwards, so a
// plane's mean weighs its windows equally however the frame was split into bands.
void add_ssim(ssim_sums& to, const ssim_sums& from) {
    for (int p = 0; p < 3; ++p) {
        to.sum[p] += from.sum[p];
        to.windows[p] += from.windows[p];
    }
}

double plane_ssim(const ssim_sums& s, int plane) {
    // A region too narrow or too low for a window leaves the count at 0; NaN marks that there is
    // no figure.
    if (s.windows[plane] == 0) return std::numeric_limits<double>::quiet_NaN();
    return s.sum[plane] / static_cast<double>(s.windows[plane]);
}

double all_ssim(const ssim_sums& s) {
    // Luma counts double: 0.98, 0.96 and 0.94 give 0.965. A NaN in one plane makes the result NaN.
    return (2 * plane_ssim(s, y_channel) + plane_ssim(s, cb_channel) + plane_ssim(s, cr_channel)) / 4;
}

double ssim_decibels(double all) {
    // Keeps log10 from 0 and negative arguments; below 1, 0.99 gives 20 dB. NaN fails this test
    // and passes through as NaN.
    if (all >= 1) return std::numeric_limits<double>::infinity();
    return -10 * std::log10(1 - all);
}

double window_ssim(const ssim_block& t0, const ssim_block& t1, const ssim_block& b0, const ssim_block& b1) {
    // The constants scaled as the sums are: the means' by 64^2, the
    // variances' by 64 * 63.
    const double c1 = 0.01 * 0.01 * 255 * 255 * 64 * 64, c2 = 0.03 * 0.03 * 255 * 255 * 64 * 63;
    const int64_t s1 = int64_t{t0.a} + t1.a + b0.a + b1.a, s2 = int64_t{t0.b} + t1.b + b0.b + b1.b;
    const int64_t ss = int64_t{t0.squares} + t1.squares + b0.squares + b1.squares;
    const int64_t s12 = int64_t{t0.product} + t1.product + b0.product + b1.product;
    const double means = static_cast<double>(s1 * s1 + s2 * s2), cross = static_cast<double>(s1 * s2);
    // A variance over 64 samples is (sum of squares - sum^2 / 64) / 63; times 64 * 63 that is 64 *
    // squares - sum^2, exact in integers. Identical windows give exactly 1, and c1 and c2 keep
    // flat black ones from dividing 0 by 0.
    const double variances = static_cast<double>(ss * 64 - s1 * s1 - s2 * s2);
    const double covariance = static_cast<double>(s12 * 64 - s1 * s2);
    return (2 * cross + c1) * (2 * covariance + c2) / ((means + c1) * (variances + c2));
}

bool add_band_ssim(const uint8_t* a, const uint8_t* b, int width, frame_region region, int first_row, int rows,
                   ssim_sums& out) {
    const int pairs = region.width / 2, block_rows = region.height / 4;
    const int counts[3] = {pairs / 2, pairs / 4, pairs / 4};  // blocks a row, by plane
    // Windows j (rows region.y + 4 j .. + 7) whose last row is in the band.
    const int last_row = first_row + rows - 1;
    // Counting a window where its last row falls gives it to one band only. With region.y 0, rows
    // 16 to 31 take j = 3 to 6 and the next band starts at 7. Window 3 begins at row 12, so up to
    // seven rows before a and b must be readable.
    const int from = first_row - 7 - region.y, to = last_row - 7 - region.y;
    const int first = from <= 0 ? 0 : (from + 3) / 4;
    const int last = std::min(block_rows - 2, to < 0 ? -1 : to / 4);
    if (first > last || counts[0] < 2) return true;
    // The planes need pairs / 2 + 2 * (pairs / 4) blocks, which never exceeds pairs.
    const size_t row_bytes = 2 * static_cast<size_t>(width), per_row = static_cast<size_t>(pairs);
    ssim_block* memory = static_cast<ssim_block*>(malloc(2 * per_row * sizeof(ssim_block)));
    // Nothing has been added to out yet, so a failure leaves the totals as they were.
    if (memory == nullptr) return false;
    ssim_block* above = memory;        // block row j: Y, then Cb, then Cr
    ssim_block* below = memory + per_row;
    const auto blocks_of = [&](int j, ssim_block* row) {
        // Row region.y + 4 j lies (region.y + 4 j - first_row) rows from a.
        const ptrdiff_t offset = static_cast<ptrdiff_t>(region.y + 4 * j - first_row) * static_cast<ptrdiff_t>(row_bytes) +
                                 2 * static_cast<ptrdiff_t>(region.x);
        ssim_blocks(a + offset, b + offset, row_bytes, pairs, row, row + counts[0], row + counts[0] + counts[1]);
    };
    blocks_of(first, above);
    for (int j = first; j <= last; ++j) {
        blocks_of(j + 1, below);
        const ssim_block *t = above, *u = below;
        for (int p = 0; p < 3; ++p) {
            double sum = 0;
            for (int k = 0; k + 1 < counts[p]; ++k) sum += window_ssim(t[k], t[k + 1], u[k], u[k + 1]);
            if (counts[p] >= 2) {
                out.sum[p] += sum;
                out.windows[p] += static_cast<uint64_t>(counts[p] - 1);
            }
            t += counts[p];
            u += counts[p];
        }
        // The lower block row is the next window's upper one, so it is kept and the older row
        // overwritten.
        std::swap(above, below);
    }
    free(memory);
    return true;
}

std::string ssim_json(const ssim_sums& s) {
    const double values[4] = {plane_ssim(s, y_channel), plane_ssim(s, cb_channel), plane_ssim(s, cr_channel),
                              all_ssim(s)};
    const char* const names[4] = {"y", "cb", "cr", "all"};
    std::string out = "{";
    for (int i = 0; i < 4; ++i) {
        char text[32];
        // JSON has no NaN.
        if (std::isnan(values[i])) snprintf(text, sizeof text, "null");
        else snprintf(text, sizeof text, "%.6f", values[i]);
        out += std::string(i ? ", " : "") + "\"" + names[i] + "\": " + text;
    }
    return out + "}";
}
