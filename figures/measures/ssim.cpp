// The SSIM of two frames (see ssim.h): the windows and the figures.
#include "measures/ssim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "kernels/figure_kernels.h"

void add_ssim(ssim_sums& to, const ssim_sums& from) {
    for (int p = 0; p < 3; ++p) {
        to.sum[p] += from.sum[p];
        to.windows[p] += from.windows[p];
    }
}

double plane_ssim(const ssim_sums& s, int plane) {
    if (s.windows[plane] == 0) return std::numeric_limits<double>::quiet_NaN();
    return s.sum[plane] / static_cast<double>(s.windows[plane]);
}

double all_ssim(const ssim_sums& s) {
    return (2 * plane_ssim(s, y_channel) + plane_ssim(s, cb_channel) + plane_ssim(s, cr_channel)) / 4;
}

double ssim_decibels(double all) {
    if (all >= 1) return std::numeric_limits<double>::infinity();
    return -10 * std::log10(1 - all);
}

double window_ssim(const ssim_block& t0, const ssim_block& t1, const ssim_block& b0, const ssim_block& b1, int peak) {
    // The constants scaled as the sums are: the means' by 64^2, the
    // variances' by 64 * 63.
    const double top = peak;
    const double c1 = 0.01 * 0.01 * top * top * 64 * 64, c2 = 0.03 * 0.03 * top * top * 64 * 63;
    const int64_t s1 = int64_t{t0.a} + t1.a + b0.a + b1.a, s2 = int64_t{t0.b} + t1.b + b0.b + b1.b;
    const int64_t ss = int64_t{t0.squares} + t1.squares + b0.squares + b1.squares;
    const int64_t s12 = int64_t{t0.product} + t1.product + b0.product + b1.product;
    const double means = static_cast<double>(s1 * s1 + s2 * s2), cross = static_cast<double>(s1 * s2);
    const double variances = static_cast<double>(ss * 64 - s1 * s1 - s2 * s2);
    const double covariance = static_cast<double>(s12 * 64 - s1 * s2);
    return (2 * cross + c1) * (2 * covariance + c2) / ((means + c1) * (variances + c2));
}

namespace {

// The blocks of the four rows from row `row` of a band, over the region's
// pairs: Y, then Cb, then Cr.
void blocks_of(const yuv_band& a, const yuv_band& b, frame_region region, int row, ssim_block* out, int counts[3]) {
    const figure_kernels& k = figure_kernels_of_cpu();
    const int pairs = region.width / 2;
    if (a.depth == 8) {
        const size_t left = 2 * static_cast<size_t>(region.x);
        k.ssim_blocks(uyvy_row(a, row) + left, a.uyvy_stride, uyvy_row(b, row) + left, b.uyvy_stride, pairs, out,
                      out + counts[0], out + counts[0] + counts[1]);
        return;
    }
    const size_t x = static_cast<size_t>(region.x), width = static_cast<size_t>(a.layout->width);
    const yuv16_row ra = row16_of(a, row), rb = row16_of(b, row);
    k.ssim_blocks16({ra.y + x, ra.cb + x / 2, ra.cr + x / 2}, {rb.y + x, rb.cb + x / 2, rb.cr + x / 2}, width,
                    width / 2, pairs, out, out + counts[0], out + counts[0] + counts[1]);
}

}  // namespace

bool add_band_ssim(const yuv_band& a, const yuv_band& b, frame_region region, ssim_sums& out) {
    const int pairs = region.width / 2, block_rows = region.height / 4;
    int counts[3] = {pairs / 2, pairs / 4, pairs / 4};  // blocks a row, by plane
    // Windows j (rows region.y + 4 j .. + 7) whose last row is in the band.
    const int first_row = a.first_row, last_row = a.first_row + a.rows - 1;
    const int from = first_row - 7 - region.y, to = last_row - 7 - region.y;
    const int first = from <= 0 ? 0 : (from + 3) / 4;
    const int last = std::min(block_rows - 2, to < 0 ? -1 : to / 4);
    if (first > last || counts[0] < 2) return true;
    const size_t per_row = static_cast<size_t>(pairs);
    ssim_block* memory = static_cast<ssim_block*>(malloc(2 * per_row * sizeof(ssim_block)));
    if (memory == nullptr) return false;
    const int peak = (1 << a.depth) - 1;
    ssim_block* above = memory;  // block row j: Y, then Cb, then Cr
    ssim_block* below = memory + per_row;
    blocks_of(a, b, region, region.y + 4 * first, above, counts);
    for (int j = first; j <= last; ++j) {
        blocks_of(a, b, region, region.y + 4 * (j + 1), below, counts);
        const ssim_block *t = above, *u = below;
        for (int p = 0; p < 3; ++p) {
            double sum = 0;
            for (int k = 0; k + 1 < counts[p]; ++k) sum += window_ssim(t[k], t[k + 1], u[k], u[k + 1], peak);
            if (counts[p] >= 2) {
                out.sum[p] += sum;
                out.windows[p] += static_cast<uint64_t>(counts[p] - 1);
            }
            t += counts[p];
            u += counts[p];
        }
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
        if (std::isnan(values[i])) snprintf(text, sizeof text, "null");
        else snprintf(text, sizeof text, "%.6f", values[i]);
        out += std::string(i ? ", " : "") + "\"" + names[i] + "\": " + text;
    }
    return out + "}";
}

bool map_ssim(const whole_frame& a, const whole_frame& b, ssim_map& out) {
    const int width = a.layout->width, height = a.layout->height;
    const int pairs = width / 2, blocks = pairs / 2;
    out = {std::max(0, blocks - 1), std::max(0, height / 4 - 1), nullptr};
    const size_t count = static_cast<size_t>(out.columns) * static_cast<size_t>(out.rows);
    if (count == 0) return true;
    out.windows = static_cast<float*>(malloc(count * sizeof(float)));
    ssim_block* memory = static_cast<ssim_block*>(malloc(2 * static_cast<size_t>(pairs) * sizeof(ssim_block)));
    const whole_frame both[2] = {a, b};
    const frame_region whole = {0, 0, width, height};
    const bool done = out.windows != nullptr && memory != nullptr &&
                      for_each_band(both, 2, common_depth(*a.layout, *b.layout), 0, [&](const yuv_band bands[]) {
                          int counts[3] = {blocks, pairs / 4, pairs / 4};
                          const int peak = (1 << bands[0].depth) - 1;
                          ssim_block *above = memory, *below = memory + pairs;
                          blocks_of(bands[0], bands[1], whole, 0, above, counts);
                          for (int j = 0; j < out.rows; ++j) {
                              blocks_of(bands[0], bands[1], whole, 4 * (j + 1), below, counts);
                              float* windows = out.windows + static_cast<size_t>(j) * static_cast<size_t>(out.columns);
                              for (int k = 0; k < out.columns; ++k)
                                  windows[k] = static_cast<float>(
                                      window_ssim(above[k], above[k + 1], below[k], below[k + 1], peak));
                              std::swap(above, below);
                          }
                          return true;
                      }, true);
    free(memory);
    if (!done) release_map(out);
    return done;
}

void release_map(ssim_map& m) {
    free(m.windows);
    m = {0, 0, nullptr};
}

namespace {
// Window k covers samples 4 k .. 4 k + 7, its middle between 4 k + 3 and
// 4 k + 4: sample s is nearest the middle of window (s - 2) / 4.
int nearest(int s, int windows) { return std::min(std::max((s - 2) / 4, 0), windows - 1); }
}  // namespace

int map_column(const ssim_map& m, int x) { return nearest(x, m.columns); }
int map_row(const ssim_map& m, int y) { return nearest(y, m.rows); }

void ssim_map_rgba(const ssim_map& m, int width, int height, uint8_t* out) {
    for (int y = 0; y < height; ++y) {
        const float* windows = m.windows == nullptr ? nullptr : m.windows + static_cast<size_t>(map_row(m, y)) * static_cast<size_t>(m.columns);
        for (int x = 0; x < width; ++x) {
            const float v = windows == nullptr ? 1.0f : windows[map_column(m, x)];
            const uint8_t grey = static_cast<uint8_t>(std::lround(255 * std::min(std::max(v, 0.0f), 1.0f)));
            uint8_t* p = out + 4 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
            p[0] = p[1] = p[2] = grey;
            p[3] = 255;
        }
    }
}
