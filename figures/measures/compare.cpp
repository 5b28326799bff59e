// Two frames compared, sample by sample (see compare.h).
#include "measures/compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "kernels/figure_kernels.h"

namespace {

// Adds the sums of a run of groups of four to the channels at their places
// in the group (none where a channel is null).
void add_to(channel_difference* const channels[4], const difference_sums& sums, uint64_t groups) {
    for (size_t j = 0; j < 4; ++j) {
        if (channels[j] == nullptr) continue;
        channels[j]->squared += sums.squared[j];
        channels[j]->largest = std::max(channels[j]->largest, static_cast<int>(sums.largest[j]));
        channels[j]->samples += groups;
    }
}

// What the rows of a comparison add up before they go to the channels.
struct row_scratch {
    difference_sums raw, rgb;
    uint64_t raw_groups;
    yuv16_difference_sums raw16;
    uint64_t raw_pairs;
    uint8_t *rgba_a, *rgba_b;  // a row of the region's pixels of each
};

// The first pixel of the region's row whose RGBA differs, from x.
long long first_differing(const uint8_t* a, const uint8_t* b, int x) {
    long long i = 0;
    while (memcmp(a + 4 * i, b + 4 * i, 4) == 0) ++i;
    return x + i;
}

// Row r of a region of both frames at 8 bits: the samples of the pairs
// both delivered whole (`arrived` of the region's), and the converter's.
void add_row8(const uint8_t* row_a, const uint8_t* row_b, frame_region region, int r, int arrived,
              const yuv_matrix& m, row_scratch& s, frame_difference& out) {
    const figure_kernels& k = figure_kernels_of_cpu();
    const size_t left = 2 * static_cast<size_t>(region.x), bytes = 2 * static_cast<size_t>(region.width);
    const uint8_t *pairs_a = row_a + left, *pairs_b = row_b + left;
    k.difference_sums(pairs_a, pairs_b, 4 * static_cast<size_t>(arrived), s.raw);
    s.raw_groups += static_cast<uint64_t>(arrived);
    // The converter's pixels as RGBA (alpha is 255 in both, so a pixel
    // differs where its group of four does).
    if (pairs_a == pairs_b || memcmp(pairs_a, pairs_b, bytes) == 0) return;  // the same bytes: the same pixels
    k.uyvy_to_rgba(pairs_a, region.width, s.rgba_a, m);
    k.uyvy_to_rgba(pairs_b, region.width, s.rgba_b, m);
    const uint64_t before = s.rgb.differing_groups;
    k.difference_sums(s.rgba_a, s.rgba_b, 2 * bytes, s.rgb);
    if (out.first_x < 0 && s.rgb.differing_groups > before) {
        out.first_x = first_differing(s.rgba_a, s.rgba_b, region.x);
        out.first_y = r;
    }
}

// The same at 10 bits: the codes of the pairs both delivered whole; the
// pixels whose codes differ over the whole region's row, as drawn.
void add_row16(const yuv16_row& row_a, const yuv16_row& row_b, frame_region region, int r, int arrived,
               const yuv_matrix& m, int depth, row_scratch& s, frame_difference& out) {
    const figure_kernels& k = figure_kernels_of_cpu();
    const size_t x = static_cast<size_t>(region.x), pairs = static_cast<size_t>(region.width) / 2;
    const yuv16_row a = {row_a.y + x, row_a.cb + x / 2, row_a.cr + x / 2};
    const yuv16_row b = {row_b.y + x, row_b.cb + x / 2, row_b.cr + x / 2};
    const uint64_t before = s.raw16.differing_pixels;
    k.yuv16_differences(a, b, static_cast<size_t>(arrived), s.raw16);
    s.raw_pairs += static_cast<uint64_t>(arrived);
    const size_t rest = pairs - static_cast<size_t>(arrived);
    if (rest > 0) {  // drawn, not delivered: only whether the pixels differ
        yuv16_difference_sums drawn = {};
        const size_t at = static_cast<size_t>(arrived);
        k.yuv16_differences({a.y + 2 * at, a.cb + at, a.cr + at}, {b.y + 2 * at, b.cb + at, b.cr + at}, rest, drawn);
        s.raw16.differing_pixels += drawn.differing_pixels;
    }
    const bool differs = s.raw16.differing_pixels > before;
    if (differs && out.first_x < 0) {
        size_t i = 0;
        while (a.y[i] == b.y[i] && a.cb[i / 2] == b.cb[i / 2] && a.cr[i / 2] == b.cr[i / 2]) ++i;
        out.first_x = region.x + static_cast<long long>(i);
        out.first_y = r;
    }
    if (!differs) return;  // the same codes: the same pixels
    k.yuv16_to_rgba(a, region.width, depth, s.rgba_a, m);
    k.yuv16_to_rgba(b, region.width, depth, s.rgba_b, m);
    k.difference_sums(s.rgba_a, s.rgba_b, 8 * pairs, s.rgb);
}

void finish(const row_scratch& s, uint64_t pixels, frame_difference& out) {
    channel_difference* const raw[4] = {&out.cb, &out.y, &out.cr, &out.y};
    add_to(raw, s.raw, s.raw_groups);
    channel_difference* const planes[3] = {&out.y, &out.cb, &out.cr};
    for (int c = 0; c < 3; ++c) {
        planes[c]->squared += s.raw16.squared[c];
        planes[c]->largest = std::max(planes[c]->largest, static_cast<int>(s.raw16.largest[c]));
        planes[c]->samples += (c == 0 ? 2 : 1) * s.raw_pairs;
    }
    channel_difference* const rgba[4] = {&out.r, &out.g, &out.b, nullptr};
    add_to(rgba, s.rgb, pixels);
    out.differing_pixels += out.depth == 8 ? s.rgb.differing_groups : s.raw16.differing_pixels;
}

}  // namespace

const char* const channel_names[channel_count] = {"y", "cb", "cr", "r", "g", "b"};

const channel_difference& channel_of(const frame_difference& d, int channel) {
    const channel_difference* all[channel_count] = {&d.y, &d.cb, &d.cr, &d.r, &d.g, &d.b};
    return *all[channel];
}

int channel_peak(const frame_difference& d, int channel) { return channel < 3 ? (1 << d.depth) - 1 : 255; }

double channel_psnr(const frame_difference& d, int channel) {
    return psnr(channel_of(d, channel), channel_peak(d, channel));
}

frame_difference no_difference(const frame_layout& a, const frame_layout& b) {
    frame_difference d = {};
    d.first_x = d.first_y = -1;
    d.depth = common_depth(a, b);
    d.format_a = a.format;
    d.format_b = b.format;
    return d;
}

std::string size_mismatch(const std::string& name_a, const frame_layout& a, const std::string& name_b,
                          const frame_layout& b) {
    if (a.width == b.width && a.height == b.height) return "";
    return name_a + " is " + std::to_string(a.width) + " x " + std::to_string(a.height) + ", " + name_b + " " +
           std::to_string(b.width) + " x " + std::to_string(b.height) + ": frames of one size compare";
}

bool add_band_difference(const yuv_band& a, const yuv_band& b, frame_region region, const yuv_matrix& m,
                         frame_difference& out) {
    const int top = std::max(region.y, a.first_row), bottom = std::min(region.y + region.height, a.first_row + a.rows);
    if (top >= bottom) return true;
    row_scratch s = {};
    s.rgba_a = static_cast<uint8_t*>(malloc(8 * static_cast<size_t>(region.width)));
    if (s.rgba_a == nullptr) return false;
    s.rgba_b = s.rgba_a + 4 * static_cast<size_t>(region.width);
    for (int r = top; r < bottom; ++r) {
        const int arrived = std::min(region_pairs_arrived(*a.layout, region, r, a.delivered),
                                     region_pairs_arrived(*b.layout, region, r, b.delivered));
        if (a.depth == 8) add_row8(uyvy_row(a, r), uyvy_row(b, r), region, r, arrived, m, s, out);
        else add_row16(row16_of(a, r), row16_of(b, r), region, r, arrived, m, a.depth, s, out);
    }
    finish(s, static_cast<uint64_t>(region.width) * static_cast<uint64_t>(bottom - top), out);
    free(s.rgba_a);
    return true;
}

bool compare_frames(const whole_frame& a, const whole_frame& b, frame_region region, bool with_ssim,
                    const yuv_matrix& m, frame_difference& out) {
    out = no_difference(*a.layout, *b.layout);
    out.with_ssim = with_ssim;
    return add_rows_difference(a, b, region, m, 0, a.layout->height, out);
}

bool add_rows_difference(const whole_frame& a, const whole_frame& b, frame_region region, const yuv_matrix& m,
                         int from, int to, frame_difference& out) {
    const whole_frame both[2] = {a, b};
    const bool with_ssim = out.with_ssim;
    return for_each_band_of_rows(both, 2, out.depth, with_ssim ? ssim_rows_before : 0, from, to,
                                 [&](const yuv_band bands[]) {
        frame_difference band = no_difference(*a.layout, *b.layout);
        if (!add_band_difference(bands[0], bands[1], region, m, band)) return false;
        if (with_ssim && !add_band_ssim(bands[0], bands[1], region, band.ssim)) return false;
        add_difference(out, band);
        return true;
    });
}

void add_difference(frame_difference& frame, const frame_difference& band) {
    add_ssim(frame.ssim, band.ssim);
    channel_difference* to[] = {&frame.y, &frame.cb, &frame.cr, &frame.r, &frame.g, &frame.b};
    const channel_difference* from[] = {&band.y, &band.cb, &band.cr, &band.r, &band.g, &band.b};
    for (int c = 0; c < 6; ++c) {
        to[c]->squared += from[c]->squared;
        to[c]->largest = std::max(to[c]->largest, from[c]->largest);
        to[c]->samples += from[c]->samples;
    }
    frame.differing_pixels += band.differing_pixels;
    if (band.first_y >= 0 && (frame.first_y < 0 || band.first_y < frame.first_y)) {
        frame.first_x = band.first_x;
        frame.first_y = band.first_y;
    }
}

std::string comparison_json(long long frame, const frame_difference& d) {
    std::string psnrs, maxima;
    for (int i = 0; i < channel_count; ++i) {
        psnrs += std::string(i ? ", " : "") + "\"" + channel_names[i] + "\": " + decibels_json(channel_psnr(d, i));
        maxima += std::string(i ? ", " : "") + "\"" + channel_names[i] + "\": " + std::to_string(channel_of(d, i).largest);
    }
    const std::string first = d.differing_pixels == 0
                                  ? "null"
                                  : "[" + std::to_string(d.first_x) + ", " + std::to_string(d.first_y) + "]";
    const std::string formats = ", \"format\": \"" + std::string(format_name(d.format_a)) + "\"" +
                                (d.format_b != d.format_a ? ", \"format_b\": \"" + std::string(format_name(d.format_b)) + "\"" : "") +
                                ", \"depth\": " + std::to_string(d.depth);
    return "{\"frame\": " + std::to_string(frame) + ", \"psnr\": {" + psnrs + "}, \"max\": {" + maxima +
           "}, \"differing_pixels\": " + std::to_string(d.differing_pixels) + ", \"first\": " + first +
           (d.with_ssim ? ", \"ssim\": " + ssim_json(d.ssim) : std::string()) + formats + "}";
}

void difference_rgba(const uint8_t* a, const uint8_t* b, size_t pixels, int gain, uint8_t* out) {
    for (size_t i = 0; i < 4 * pixels; ++i) {
        const int difference = std::abs(a[i] - b[i]) * gain;
        out[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(difference > 255 ? 255 : difference);
    }
}

std::string comparison_csv_header(bool with_ssim) {
    return std::string("frame,psnr_y,psnr_cb,psnr_cr,psnr_r,psnr_g,psnr_b,max_y,max_cb,max_cr,max_r,max_g,max_b,"
                       "differing_pixels") +
           (with_ssim ? ",ssim_y,ssim_cb,ssim_cr,ssim_all\n" : "\n");
}

std::string comparison_csv_row(long long frame, const frame_difference& d) {
    std::string row = std::to_string(frame);
    for (int c = 0; c < channel_count; ++c) row += "," + decibels_text(channel_psnr(d, c));
    for (int c = 0; c < channel_count; ++c) row += "," + std::to_string(channel_of(d, c).largest);
    row += "," + std::to_string(d.differing_pixels);
    if (d.with_ssim) {
        const double values[4] = {plane_ssim(d.ssim, y_channel), plane_ssim(d.ssim, cb_channel),
                                  plane_ssim(d.ssim, cr_channel), all_ssim(d.ssim)};
        for (const double v : values) {
            char text[32] = "";
            if (!std::isnan(v)) snprintf(text, sizeof text, "%.6f", v);
            row += std::string(",") + text;
        }
    }
    return row + "\n";
}

namespace {

void add_signed(signed_figures& f, int value) {
    f.min = f.count == 0 ? value : std::min(f.min, value);
    f.max = f.count == 0 ? value : std::max(f.max, value);
    f.sum += value;
    ++f.count;
}

// 2^(depth - 1) + a - b, limited to the depth's codes.
template <typename Sample>
Sample centred(int a, int b, int depth) {
    const int top = (1 << depth) - 1;
    return static_cast<Sample>(std::min(std::max((1 << (depth - 1)) + a - b, 0), top));
}

}  // namespace

void difference_frame(const canonical_frame& a, const canonical_frame& b, const uint8_t* a_rgba,
                      const uint8_t* b_rgba, uint8_t* memory, uint8_t* out_rgba, canonical_frame& out) {
    const size_t width = static_cast<size_t>(a.width), pixels = width * static_cast<size_t>(a.height);
    const size_t pairs = std::min(a.pairs, b.pairs);
    out = {a.width, a.height, a.depth, nullptr, nullptr, nullptr, nullptr, pairs};
    if (a.depth == 8) {
        out.uyvy = memory;
        for (size_t i = 0; i < 4 * pairs; ++i) memory[i] = centred<uint8_t>(a.uyvy[i], b.uyvy[i], 8);
    } else {
        uint16_t* y = reinterpret_cast<uint16_t*>(memory);
        out.y = y;
        out.cb = y + pixels;
        out.cr = y + pixels + pixels / 2;
        for (size_t i = 0; i < 2 * pairs; ++i) y[i] = centred<uint16_t>(a.y[i], b.y[i], a.depth);
        for (size_t k = 0; k < pairs; ++k) {
            y[pixels + k] = centred<uint16_t>(a.cb[k], b.cb[k], a.depth);
            y[pixels + pixels / 2 + k] = centred<uint16_t>(a.cr[k], b.cr[k], a.depth);
        }
    }
    for (size_t i = 0; i < 8 * pairs; ++i) out_rgba[i] = i % 4 == 3 ? 255 : centred<uint8_t>(a_rgba[i], b_rgba[i], 8);
}

difference_statistics inspect_difference(const canonical_frame& a, const canonical_frame& b, const uint8_t* a_rgba,
                                         const uint8_t* b_rgba, frame_region region) {
    difference_statistics s = {};
    s.region = region;
    s.depth = a.depth;
    const size_t cols = static_cast<size_t>(a.width);
    with_canonical_rows(a, [&](auto rows_a) {
        with_canonical_rows(b, [&](auto rows_b) {
            // Only rows of one type meet: both frames are at one depth.
            if constexpr (std::is_same_v<decltype(rows_a(0)), decltype(rows_b(0))>) {
                for (int r = region.y; r < region.y + region.height; ++r) {
                    const int both = std::min(canonical_pairs_arrived(a, r), canonical_pairs_arrived(b, r));
                    const int arrived = std::max(0, std::min(both - region.x / 2, region.width / 2));
                    s.cut_short = s.cut_short || arrived < region.width / 2;
                    const auto ra = rows_a(r);
                    const auto rb = rows_b(r);
                    for (size_t k = static_cast<size_t>(region.x / 2); k < static_cast<size_t>(region.x / 2 + arrived); ++k) {
                        add_signed(s.channels[cb_channel], static_cast<int>(ra.cb(k)) - static_cast<int>(rb.cb(k)));
                        add_signed(s.channels[cr_channel], static_cast<int>(ra.cr(k)) - static_cast<int>(rb.cr(k)));
                        for (size_t x = 2 * k; x < 2 * k + 2; ++x) {
                            add_signed(s.channels[y_channel], static_cast<int>(ra.y(x)) - static_cast<int>(rb.y(x)));
                            const size_t p = 4 * (static_cast<size_t>(r) * cols + x);
                            for (size_t c = 0; c < 3; ++c) add_signed(s.channels[3 + c], a_rgba[p + c] - b_rgba[p + c]);
                            s.differing_pixels += memcmp(a_rgba + p, b_rgba + p, 3) != 0;
                        }
                    }
                }
            }
        });
    });
    return s;
}

std::string difference_statistics_json(const difference_statistics& s) {
    const frame_region& g = s.region;
    const char* const names[6] = {"y", "cb", "cr", "r", "g", "b"};
    std::string out = "{\"region\": [" + std::to_string(g.x) + ", " + std::to_string(g.y) + ", " +
                      std::to_string(g.width) + ", " + std::to_string(g.height) + "], \"difference\": {";
    for (int c = 0; c < 6; ++c) {
        const signed_figures& f = s.channels[c];
        out += std::string(c ? ", " : "") + "\"" + names[c] + "\": ";
        if (f.count == 0) {
            out += "{\"min\": null, \"max\": null, \"mean\": null}";
            continue;
        }
        char text[96];
        snprintf(text, sizeof text, "{\"min\": %d, \"max\": %d, \"mean\": %.2f}", f.min, f.max,
                 static_cast<double>(f.sum) / static_cast<double>(f.count));
        out += text;
    }
    return out + "}, \"differing_pixels\": " + std::to_string(s.differing_pixels) +
           ", \"short\": " + (s.cut_short ? "true" : "false") + ", \"depth\": " + std::to_string(s.depth) + "}";
}
