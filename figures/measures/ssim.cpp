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
        to.samples[p] += from.samples[p];
    }
}

double plane_ssim(const ssim_sums& s, int plane) {
    if (s.windows[plane] == 0) return std::numeric_limits<double>::quiet_NaN();
    return s.sum[plane] / static_cast<double>(s.windows[plane]);
}

double all_ssim(const ssim_sums& s) {
    double sum = 0;
    uint64_t samples = 0;
    for (int p = 0; p < 3; ++p) {
        if (s.samples[p] == 0) continue;
        sum += plane_ssim(s, p) * static_cast<double>(s.samples[p]);
        samples += s.samples[p];
    }
    return samples == 0 ? std::numeric_limits<double>::quiet_NaN() : sum / static_cast<double>(samples);
}

double ssim_decibels(double all) {
    if (all >= 1) return std::numeric_limits<double>::infinity();
    return -10 * std::log10(1 - all);
}

double window_ssim(const ssim_block& t0, const ssim_block& t1, const ssim_block& b0, const ssim_block& b1, int peak) {
    // The constants as ffmpeg's ssim filter (after x264) scales them: C2 =
    // (0.03 peak)^2 by the variances' 64 * 63, C1 = (0.01 peak)^2 by 64
    // alone, though the means' terms are scaled by 64^2. Its figures are
    // the ones users hold ours to, and on dark or bright pictures, where C1
    // weighs, the two scalings differ in the fourth decimal.
    const double top = peak;
    const double c1 = 0.01 * 0.01 * top * top * 64, c2 = 0.03 * 0.03 * top * top * 64 * 63;
    const int64_t s1 = int64_t{t0.a} + t1.a + b0.a + b1.a, s2 = int64_t{t0.b} + t1.b + b0.b + b1.b;
    const int64_t ss = int64_t{t0.squares} + t1.squares + b0.squares + b1.squares;
    const int64_t s12 = int64_t{t0.product} + t1.product + b0.product + b1.product;
    const double means = static_cast<double>(s1 * s1 + s2 * s2), cross = static_cast<double>(s1 * s2);
    const double variances = static_cast<double>(ss * 64 - s1 * s1 - s2 * s2);
    const double covariance = static_cast<double>(s12 * 64 - s1 * s2);
    return (2 * cross + c1) * (2 * covariance + c2) / ((means + c1) * (variances + c2));
}

namespace {

// One plane of two bands as the SSIM reads it: its region, in the plane's
// own samples and rows, and its rows.
struct ssim_plane {
    const yuv_band *a, *b;
    int component, shift_y;
    int x, width;   // the region's columns
    size_t stride_a, stride_b;  // in samples
};

// The blocks of the four plane rows from plane row `row`.
void blocks_of(const ssim_plane& p, int row, ssim_block* out) {
    const figure_kernels& k = figure_kernels_of_cpu();
    const int frame_row = row << p.shift_y;
    if (p.a->depth == 8) {
        k.ssim_blocks8(band_row<uint8_t>(*p.a, p.component, frame_row) + p.x, p.stride_a,
                       band_row<uint8_t>(*p.b, p.component, frame_row) + p.x, p.stride_b, p.width, out);
    } else {
        k.ssim_blocks16(band_row<uint16_t>(*p.a, p.component, frame_row) + p.x, p.stride_a,
                        band_row<uint16_t>(*p.b, p.component, frame_row) + p.x, p.stride_b, p.width, out);
    }
}

// Windows j (plane rows top + 4 j .. + 7) of a plane whose last row is one
// of rows `first` .. `last`, within rows top .. end (not included).
bool add_plane_windows(const ssim_plane& p, int top, int end, int first, int last, ssim_sums& out) {
    const int blocks = p.width / 4;
    if (blocks < 2 || end - top < 8) return true;
    // Window j's last row is top + 4 j + 7.
    const int lowest = first - top - 7, highest = last - top - 7;
    if (highest < 0) return true;
    const int j0 = lowest <= 0 ? 0 : (lowest + 3) / 4, j1 = std::min((end - top - 8) / 4, highest / 4);
    if (j0 > j1) return true;
    ssim_block* memory = static_cast<ssim_block*>(malloc(2 * static_cast<size_t>(blocks) * sizeof(ssim_block)));
    if (memory == nullptr) return false;
    const int peak = (1 << p.a->depth) - 1;
    ssim_block *above = memory, *below = memory + blocks;
    blocks_of(p, top + 4 * j0, above);
    double sum = 0;
    for (int j = j0; j <= j1; ++j) {
        blocks_of(p, top + 4 * (j + 1), below);
        for (int k = 0; k + 1 < blocks; ++k) sum += window_ssim(above[k], above[k + 1], below[k], below[k + 1], peak);
        std::swap(above, below);
    }
    out.sum[p.component] += sum;
    out.windows[p.component] += static_cast<uint64_t>(j1 - j0 + 1) * static_cast<uint64_t>(blocks - 1);
    free(memory);
    return true;
}

}  // namespace

bool add_band_ssim(const yuv_band& a, const yuv_band& b, frame_region region, ssim_sums& out) {
    const chroma_sampling& s = a.layout->sampling;
    const int rows_end = compared_rows_end(a.arrival, b.arrival, region);
    const size_t bytes = sample_bytes(a.depth);
    for (int c = 0; c < s.components; ++c) {
        const int shift_x = c == 0 ? 0 : s.shift_x, shift_y = c == 0 ? 0 : s.shift_y, step = 1 << shift_y;
        const ssim_plane p = {&a, &b, c, shift_y, region.x >> shift_x, region.width >> shift_x,
                              a.stride[c] / bytes, b.stride[c] / bytes};
        // The plane's rows in the region that arrived, and those the band holds.
        const int top = region.y >> shift_y, end = std::max(top, rows_end >> shift_y);
        const int first = (a.first_row + step - 1) >> shift_y, last = ((a.first_row + a.rows + step - 1) >> shift_y) - 1;
        const int held = std::max(0, std::min(last + 1, end) - std::max(first, top));
        out.samples[c] += static_cast<uint64_t>(held) * static_cast<uint64_t>(p.width);
        if (!add_plane_windows(p, top, end, first, last, out)) return false;
    }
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
    const int width = a.layout->width, height = a.layout->height, blocks = width / 4;
    out = {std::max(0, blocks - 1), std::max(0, height / 4 - 1), nullptr};
    const size_t count = static_cast<size_t>(out.columns) * static_cast<size_t>(out.rows);
    if (count == 0) return true;
    out.windows = static_cast<float*>(malloc(count * sizeof(float)));
    ssim_block* memory = static_cast<ssim_block*>(malloc(2 * static_cast<size_t>(blocks) * sizeof(ssim_block)));
    const whole_frame both[2] = {a, b};
    const bool done = out.windows != nullptr && memory != nullptr &&
                      for_each_band(both, 2, common_depth(*a.layout, *b.layout), 0, [&](const yuv_band bands[]) {
                          const size_t bytes = sample_bytes(bands[0].depth);
                          const ssim_plane y = {&bands[0], &bands[1], 0, 0, 0, width, bands[0].stride[0] / bytes,
                                                bands[1].stride[0] / bytes};
                          const int peak = (1 << bands[0].depth) - 1;
                          ssim_block *above = memory, *below = memory + blocks;
                          blocks_of(y, 0, above);
                          for (int j = 0; j < out.rows; ++j) {
                              blocks_of(y, 4 * (j + 1), below);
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
