// The SSIM of two frames (see ssim.h): the windows and the figures.
#include "measures/ssim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "layout/frame_rows.h"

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

double window_ssim(const ssim_block& t0, const ssim_block& t1, const ssim_block& b0, const ssim_block& b1) {
    // The constants scaled as the sums are: the means' by 64^2, the
    // variances' by 64 * 63.
    const double c1 = 0.01 * 0.01 * 255 * 255 * 64 * 64, c2 = 0.03 * 0.03 * 255 * 255 * 64 * 63;
    const int64_t s1 = int64_t{t0.a} + t1.a + b0.a + b1.a, s2 = int64_t{t0.b} + t1.b + b0.b + b1.b;
    const int64_t ss = int64_t{t0.squares} + t1.squares + b0.squares + b1.squares;
    const int64_t s12 = int64_t{t0.product} + t1.product + b0.product + b1.product;
    const double means = static_cast<double>(s1 * s1 + s2 * s2), cross = static_cast<double>(s1 * s2);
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
    const int from = first_row - 7 - region.y, to = last_row - 7 - region.y;
    const int first = from <= 0 ? 0 : (from + 3) / 4;
    const int last = std::min(block_rows - 2, to < 0 ? -1 : to / 4);
    if (first > last || counts[0] < 2) return true;
    const size_t row_bytes = 2 * static_cast<size_t>(width), per_row = static_cast<size_t>(pairs);
    ssim_block* memory = static_cast<ssim_block*>(malloc(2 * per_row * sizeof(ssim_block)));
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

bool frames_as_drawn(const uint8_t* a, size_t a_bytes, const uint8_t* b, size_t b_bytes, int width, int height,
                     uint8_t** copies, const uint8_t*& drawn_a, const uint8_t*& drawn_b) {
    const size_t row_bytes = 2 * static_cast<size_t>(width), frame = row_bytes * static_cast<size_t>(height);
    *copies = nullptr;
    drawn_a = a;
    drawn_b = b;
    if (a_bytes >= frame && b_bytes >= frame) return true;
    uint8_t* out = static_cast<uint8_t*>(malloc(2 * frame));
    if (out == nullptr) return false;
    *copies = out;
    frame_rows rows_a = rows_of(a, width, a_bytes), rows_b = rows_of(b, width, b_bytes);
    bool done = true;
    for (size_t r = 0; done && r < static_cast<size_t>(height); ++r) {
        const uint8_t *row_a = next_row(rows_a, r), *row_b = next_row(rows_b, r);
        if (!(done = row_a != nullptr && row_b != nullptr)) break;
        memcpy(out + r * row_bytes, row_a, row_bytes);
        memcpy(out + frame + r * row_bytes, row_b, row_bytes);
    }
    release_rows(rows_a);
    release_rows(rows_b);
    drawn_a = out;
    drawn_b = out + frame;
    return done;
}

bool map_ssim(const uint8_t* a, const uint8_t* b, int width, int height, ssim_map& out) {
    const int pairs = width / 2, blocks = pairs / 2;
    out = {std::max(0, blocks - 1), std::max(0, height / 4 - 1), nullptr};
    const size_t count = static_cast<size_t>(out.columns) * static_cast<size_t>(out.rows);
    if (count == 0) return true;
    out.windows = static_cast<float*>(malloc(count * sizeof(float)));
    ssim_block* memory = static_cast<ssim_block*>(malloc(2 * static_cast<size_t>(pairs) * sizeof(ssim_block)));
    if (out.windows == nullptr || memory == nullptr) {
        free(memory);
        release_map(out);
        return false;
    }
    ssim_block *above = memory, *below = memory + pairs;
    const size_t row_bytes = 2 * static_cast<size_t>(width);
    const auto blocks_of = [&](int j, ssim_block* row) {
        const size_t at = 4 * static_cast<size_t>(j) * row_bytes;
        ssim_blocks(a + at, b + at, row_bytes, pairs, row, row + blocks, row + blocks + pairs / 4);
    };
    blocks_of(0, above);
    for (int j = 0; j < out.rows; ++j) {
        blocks_of(j + 1, below);
        float* windows = out.windows + static_cast<size_t>(j) * static_cast<size_t>(out.columns);
        for (int k = 0; k < out.columns; ++k)
            windows[k] = static_cast<float>(window_ssim(above[k], above[k + 1], below[k], below[k + 1]));
        std::swap(above, below);
    }
    free(memory);
    return true;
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
