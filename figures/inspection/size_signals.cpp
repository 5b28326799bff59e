// What a capture's bytes say of a way of reading them (see size_signals.h).
#include "inspection/size_signals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "unpack_rows.h"
#include "yuv_matrix.h"

const uint8_t* bytes_at(const file_view& v, long long offset, size_t n) {
    for (const file_part& p : v.parts)
        if (offset >= p.offset && offset + static_cast<long long>(n) <= p.offset + static_cast<long long>(p.size))
            return p.bytes + (offset - p.offset);
    return nullptr;
}

frame_layout layout_at(pixel_format f, int width, int height) {
    frame_layout l = {};
    std::string why;
    if (!make_layout(f, width, height, 0, 0, 0, l, why)) l.frame_bytes = 0;
    return l;
}

namespace {

// The run of pixels that holds pixel x: its first pixel and its length.
void run_of(const frame_layout& l, int x, int& first, int& count) {
    const int run = run_pixels(l.format);
    first = x / run * run;
    count = std::min(run, l.width - first);
}

// Where pixel `first` of plane p's row that covers frame row y lies, and
// the bytes of `count` pixels from it: a plane's bytes are the first
// plane's in proportion, as its row is.
void place_in_plane(const frame_layout& l, long long frame, int p, int first, int count, int y, long long& at,
                    size_t& bytes) {
    const size_t before = first_plane_bytes(l.format, static_cast<size_t>(first));
    const size_t upto = first_plane_bytes(l.format, static_cast<size_t>(first + count));
    const size_t scale = l.row_bytes[p], unit = l.row_bytes[0];
    at = frame + static_cast<long long>(l.plane_offset[p] + static_cast<size_t>(y >> l.row_shift[p]) * l.stride[p] +
                                        before * scale / unit);
    bytes = std::max<size_t>(1, (upto - before) * scale / unit);
}

}  // namespace

bool samples_at(const frame_layout& l, const file_view& v, long long frame, int x, int y, bool luma_only,
                pixel_samples& out) {
    if (l.frame_bytes == 0 || x < 0 || x >= l.width || y < 0 || y >= l.height) return false;
    int first = 0, count = 0;
    run_of(l, x, first, count);
    const bool chroma = !luma_only && l.sampling.components == 3;
    const uint8_t* planes[most_planes] = {};
    for (int p = 0; p < (chroma ? l.planes : 1); ++p) {
        long long at = 0;
        size_t bytes = 0;
        place_in_plane(l, frame, p, first, count, y, at, bytes);
        if ((planes[p] = bytes_at(v, at, bytes)) == nullptr) return false;
    }
    uint16_t ys[8], cbs[8], crs[8];
    plain_unpack16(l.format)(planes, count, 0, ys, chroma ? cbs : nullptr, chroma ? crs : nullptr);
    const int down = l.depth - 8, c = (x - first) >> l.sampling.shift_x;
    out.y = ys[x - first] >> down;
    out.cb = chroma ? cbs[c] >> down : -1;
    out.cr = chroma ? crs[c] >> down : -1;
    return true;
}

void ranges_of_pixels(const frame_layout& l, long long frame, int x, int count, int y, bool luma_only,
                      std::vector<byte_range>& out) {
    if (l.frame_bytes == 0 || count <= 0) return;
    int first = 0, ignored = 0, last = 0;
    run_of(l, x, first, ignored);
    run_of(l, std::min(x + count, l.width) - 1, last, ignored);
    const int end = std::min(l.width, last + run_pixels(l.format));
    const bool chroma = !luma_only && l.sampling.components == 3;
    for (int p = 0; p < (chroma ? l.planes : 1); ++p) {
        long long at = 0;
        size_t bytes = 0;
        place_in_plane(l, frame, p, first, end - first, y, at, bytes);
        out.push_back({at, bytes});
    }
}

namespace {

// Y of the pixels of rows of format f's first plane, at 8 bits, read by
// the format's unpacker from the run that holds each.
struct row_reader {
    unpack16_kernel unpack;
    int run, down;
    size_t run_bytes;
    explicit row_reader(pixel_format f)
        : unpack(plain_unpack16(f)), run(run_pixels(f)), down(format_depth(f) - 8),
          run_bytes(first_plane_bytes(f, static_cast<size_t>(run_pixels(f)))) {}
    int luma(const uint8_t* row, int x) const {
        const uint8_t* planes[most_planes] = {row + static_cast<size_t>(x / run) * run_bytes, nullptr, nullptr};
        uint16_t y[8];
        unpack(planes, run, 0, y, nullptr, nullptr);
        return y[x % run] >> down;
    }
};

}  // namespace

double row_unlikeness(pixel_format f, const uint8_t* head, size_t bytes, int width, size_t lag) {
    const size_t row_bytes = natural_row_bytes(f, width);
    if (row_bytes == 0) return -1;
    const size_t rows = bytes / row_bytes;
    if (rows < lag + 2) return -1;
    const size_t row_step = std::max<size_t>(1, (rows - lag) / 128);
    // Whole runs only: a width that ends inside a run has its last one read
    // as the run it starts.
    const row_reader read(f);
    const int columns = width / read.run * read.run;
    const int column_step = std::max(1, columns / 256);
    double total = 0;
    size_t count = 0;
    for (size_t r = 0; r + lag < rows; r += row_step) {
        const uint8_t* above = head + r * row_bytes;
        const uint8_t* below = above + lag * row_bytes;
        for (int x = 0; x < columns; x += column_step, ++count)
            total += std::abs(read.luma(above, x) - read.luma(below, x));
    }
    return count == 0 ? -1 : total / static_cast<double>(count);
}

double plane_row_unlikeness(const frame_layout& l, const uint8_t* head, size_t bytes) {
    if (l.frame_bytes == 0 || l.rows[0] < 2) return -1;
    // Row pairs of the first plane spread over the frames the head holds
    // (the first one's rows, where it holds less than one).
    const row_reader read(l.format);
    const size_t stride = l.stride[0], frames = std::max<size_t>(1, bytes / l.frame_bytes);
    const size_t pairs = frames * static_cast<size_t>(l.rows[0] - 1), step = std::max<size_t>(1, pairs / 64);
    const int columns = l.width / read.run * read.run, column_step = std::max(1, columns / 128);
    double total = 0;
    size_t count = 0;
    for (size_t k = 0; k < pairs; k += step) {
        const size_t frame = k / static_cast<size_t>(l.rows[0] - 1), r = k % static_cast<size_t>(l.rows[0] - 1);
        const size_t at = frame * l.frame_bytes + l.plane_offset[0] + r * stride;
        if (at + 2 * stride > bytes) break;
        for (int x = 0; x < columns; x += column_step, ++count)
            total += std::abs(read.luma(head + at, x) - read.luma(head + at + stride, x));
    }
    return count == 0 ? -1 : total / static_cast<double>(count);
}

namespace {

// How unlike rows `lag` rows apart are at a width, at `pairs` row pairs and
// `columns` columns spread over the bytes; -1 for fewer than lag + 8 rows.
double sampled_unlikeness(const row_reader& read, size_t row_bytes, int width, const uint8_t* head, size_t bytes,
                          size_t pairs, int columns, size_t lag = 1) {
    const size_t rows = bytes / row_bytes;
    if (rows < lag + 8) return -1;
    const size_t row_step = std::max<size_t>(1, (rows - lag) / pairs);
    const int whole = width / read.run * read.run, column_step = std::max(1, whole / columns);
    double total = 0;
    size_t count = 0;
    for (size_t r = 0; r + lag < rows; r += row_step) {
        const uint8_t* above = head + r * row_bytes;
        for (int x = 0; x < whole; x += column_step, ++count)
            total += std::abs(read.luma(above, x) - read.luma(above + lag * row_bytes, x));
    }
    return count == 0 ? -1 : total / static_cast<double>(count);
}

}  // namespace

std::vector<int> alike_widths(pixel_format f, const uint8_t* head, size_t bytes, size_t most) {
    const row_reader read(f);
    std::vector<std::pair<int, double>> tried;
    for (int width = 16; width <= 16384; ++width) {
        const size_t row_bytes = natural_row_bytes(f, width);
        if (row_bytes == 0 || (tried.size() > 0 && natural_row_bytes(f, tried.back().first) == row_bytes)) continue;
        if (format_sampling(f).shift_x == 1 && width % 2 != 0) continue;
        const double u = sampled_unlikeness(read, row_bytes, width, head, bytes, 12, 16);
        if (u >= 0) tried.push_back({width, u});
    }
    std::vector<std::pair<double, int>> minima;
    for (size_t i = 0; i < tried.size(); ++i) {
        const bool left = i == 0 || tried[i].second <= tried[i - 1].second;
        const bool right = i + 1 == tried.size() || tried[i].second <= tried[i + 1].second;
        if (left && right) minima.push_back({tried[i].second, tried[i].first});
    }
    std::sort(minima.begin(), minima.end());
    if (minima.size() > 4 * most) minima.resize(4 * most);
    // Each again, and its neighbours (a few places may miss the width by a
    // pixel), the most alike of them standing for it.
    const int step = format_sampling(f).shift_x == 1 ? 2 : 1;
    for (auto& m : minima) {
        const int around = m.second;
        m.first = -1;
        for (int width = around - step; width <= around + step; width += step) {
            const double u = width >= 16 ? row_unlikeness(f, head, bytes, width) : -1;
            if (u >= 0 && (m.first < 0 || u < m.first)) m = {u, width};
        }
    }
    std::sort(minima.begin(), minima.end());
    std::vector<int> out;
    for (size_t i = 0; i < minima.size() && out.size() < most; ++i)
        if (minima[i].first >= 0 && std::find(out.begin(), out.end(), minima[i].second) == out.end())
            out.push_back(minima[i].second);
    return out;
}

int repeating_height(pixel_format f, int width, const uint8_t* head, size_t bytes) {
    const row_reader read(f);
    const size_t stride = natural_row_bytes(f, width);
    const frame_layout two = layout_at(f, width, 2);
    if (stride == 0 || two.frame_bytes == 0) return 0;
    const size_t per_row = two.frame_bytes / 2;  // a frame's bytes a row, all planes
    const int step = 1 << format_sampling(f).shift_y, whole = width / read.run * read.run;
    const int column_step = std::max(1, whole / 32);
    std::vector<std::pair<int, double>> tried;
    for (int height = 16; height <= 16384; height += step) {
        const size_t frame = per_row * static_cast<size_t>(height);
        if (2 * frame > bytes) break;
        // Rows of the first plane spread over the frame, and the same rows
        // of the next one.
        double total = 0;
        size_t count = 0;
        for (int k = 0; k < 16; ++k) {
            const size_t r = static_cast<size_t>((2 * k + 1) * height / 32);
            const uint8_t* row = head + r * stride;
            for (int x = 0; x < whole; x += column_step, ++count)
                total += std::abs(read.luma(row, x) - read.luma(row + frame, x));
        }
        tried.push_back({height, total / static_cast<double>(count)});
    }
    if (tried.size() < 3) return 0;
    std::vector<double> all;
    for (const auto& t : tried) all.push_back(t.second);
    std::sort(all.begin(), all.end());
    const double best = all.front(), middle = all[all.size() / 2];
    if (1.5 * (best + 1) > middle + 1) return 0;
    // Frames two apart repeat as well: the shortest dip that repeats about
    // as well as the best, and clearly better than the heights either side,
    // which read the next frame rows off (where a short height's rows a
    // frame apart are merely near each other, they change smoothly). A
    // picture that moves little may repeat as well a row off: of the
    // heights at the bottom of the dip, the roundest.
    const auto deep = [&](size_t i) { return tried[i].second <= 1.1 * best + 0.5; };
    const auto roundness = [](int h) { return h & -h; };
    for (size_t i = 1; i + 1 < tried.size(); ++i) {
        if (!deep(i)) continue;
        size_t end = i + 1;
        while (end + 1 < tried.size() && end - i < 3 && deep(end)) ++end;
        double bottom = tried[i].second;
        int height = tried[i].first;
        for (size_t j = i; j < end; ++j) {
            bottom = std::min(bottom, tried[j].second);
            if (roundness(tried[j].first) > roundness(height)) height = tried[j].first;
        }
        if (1.3 * (bottom + 0.5) < std::min(tried[i - 1].second, tried[end].second) + 0.5) return height;
        i = end - 1;
    }
    return 0;
}

void chroma_spot(const frame_layout& l, int k, int& x, int& y) {
    // Spread over the frame: rows a twelfth apart (less a little), columns
    // across, both on whole chroma rows and runs.
    const int rows_step = 1 << l.sampling.shift_y, run = std::max(run_pixels(l.format), 2);
    const int top = std::max(0, l.height - 2 * chroma_step), span = std::max(0, l.width - chroma_spot_pixels - run);
    y = (top * (2 * k + 1) / (2 * chroma_spots)) / rows_step * rows_step;
    x = (span * ((k * 5) % chroma_spots) / chroma_spots) / run * run;
}

namespace {

// Edges of Y and of chroma, for their correlation.
struct correlation {
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    void add(double a, double b) {
        n += 1, sx += a, sy += b, sxx += a * a, syy += b * b, sxy += a * b;
    }
    double value() const {
        const double vx = n * sxx - sx * sx, vy = n * syy - sy * sy;
        return vx <= 0 || vy <= 0 ? 0 : (n * sxy - sx * sy) / std::sqrt(vx * vy);
    }
};

// Outside the gamut by either of the common matrices: content of the one
// (BT.709 bars, say) is not counted outside by the other.
bool outside_gamut_of(const pixel_samples& p, const yuv_matrix& m) {
    const int32_t low = -835584, high = 17547264;  // -5 %, 105 % of 255 levels of 65536
    const yuv_chroma_terms chroma = yuv_chroma(static_cast<uint16_t>(p.cb), static_cast<uint16_t>(p.cr), 8, m);
    const int32_t luma = yuv_luma_term(static_cast<uint16_t>(p.y), 8, m);
    for (const int32_t term : {chroma.red, chroma.green, chroma.blue})
        if (luma + term < low || luma + term > high) return true;
    return false;
}

bool outside_gamut(const pixel_samples& p) {
    return outside_gamut_of(p, bt601_matrix) && outside_gamut_of(p, bt709_matrix);
}

}  // namespace

chroma_fit fit_of_chroma(const frame_layout& l, const file_view& v, long long frame) {
    chroma_fit fit = {false, 0, 1, 0};
    if (l.frame_bytes == 0 || l.sampling.components != 3) return fit;
    // Two pixels apart both ways, whatever the sampling: the neighbouring
    // chroma sample at 4:2:0, and no column repeated at 4:4:4 made from
    // 4:2:2 counted as alike.
    const int step = chroma_step, across = 1 << l.sampling.shift_x;
    correlation edges;
    double rows = 0, columns = 0, read = 0, outside = 0;
    for (int k = 0; k < chroma_spots; ++k) {
        int x0 = 0, y0 = 0;
        chroma_spot(l, k, x0, y0);
        for (int x = x0; x < x0 + chroma_spot_pixels; x += across) {
            pixel_samples here, right, below;
            if (!samples_at(l, v, frame, x, y0, false, here) || !samples_at(l, v, frame, x + step, y0, false, right) ||
                !samples_at(l, v, frame, x, y0 + step, false, below))
                continue;
            const double luma_edge = std::abs(right.y - here.y) + std::abs(below.y - here.y);
            const double chroma_right = std::abs(right.cb - here.cb) + std::abs(right.cr - here.cr);
            const double chroma_below = std::abs(below.cb - here.cb) + std::abs(below.cr - here.cr);
            edges.add(luma_edge, chroma_right + chroma_below);
            rows += chroma_below;
            columns += chroma_right;
            read += 1;
            outside += outside_gamut(here);
        }
    }
    if (read < 64) return fit;
    fit.known = true;
    fit.alignment = edges.value();
    fit.rows_ratio = (rows / read + 1) / (columns / read + 1);
    fit.outside = outside / read;
    return fit;
}

int chroma_interleaved(const frame_layout& l, const file_view& v, long long frame) {
    if (l.frame_bytes == 0 || l.planes < 2) return -1;
    const size_t sample = l.depth == 8 ? 1 : 2;
    const size_t plane = l.frame_bytes - l.plane_offset[1], look = std::min<size_t>(plane, size_t{1} << 18);
    const uint8_t* chroma = bytes_at(v, frame + static_cast<long long>(l.plane_offset[1]), look);
    if (chroma == nullptr) return -1;
    // Differences only are compared, so a 16-bit word needs no scaling.
    const auto at = [&](size_t i) { return sample == 1 ? chroma[i] : chroma[2 * i] | chroma[2 * i + 1] << 8; };
    const size_t samples = look / sample, step = std::max<size_t>(1, samples / 16384);
    double one = 0, two = 0, sum = 0;
    size_t count = 0;
    for (size_t i = 0; i + 2 < samples; i += step, ++count) {
        one += std::abs(at(i) - at(i + 1));
        two += std::abs(at(i) - at(i + 2));
        sum += at(i);
    }
    if (count < 256) return -1;
    const double n = static_cast<double>(count), mean = sum / n;
    double spread = 0;
    for (size_t i = 0; i + 2 < samples; i += step) spread += std::fabs(at(i) - mean);
    one /= n, two /= n, spread /= n;
    // Samples of one kind next to each other change little; Cb beside Cr
    // differ by the colour. Planes of chroma that varies change little from
    // sample to sample for all their spread; flat chroma tells nothing.
    if (one > 1.5 * two + 0.5) return 1;
    if (one < 1.2 * two + 0.25 && spread > 4 * one + 1) return 0;
    return -1;
}
