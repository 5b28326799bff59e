// Two frames compared, sample by sample (see compare.h).
#include "measures/compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "layout/frame_rows.h"
#include "kernels/difference_sums.h"
#include "kernels/uyvy_to_rgba.h"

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

// A PSNR as the JSON and CSV give it: two decimals, or "inf".
std::string decibels(const channel_difference& d) {
    const double value = psnr(d);
    if (std::isinf(value)) return "inf";
    char text[32];
    snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// What the rows of a comparison add up before they go to the channels.
struct row_scratch {
    difference_sums raw, rgb;
    uint64_t raw_groups;
    uint8_t *rgba_a, *rgba_b;  // a row of the region's pixels of each
};

// Row r of a region of both frames (row_a and row_b at the row's first
// byte, the row whole): the raw samples of the pairs both delivered
// (`common` bytes of each, from the frame's start) and the converter's.
void add_row(const uint8_t* row_a, const uint8_t* row_b, int width, frame_region region, int r, size_t common,
             row_scratch& s, frame_difference& out) {
    const size_t row_start = 2 * static_cast<size_t>(r) * static_cast<size_t>(width);
    const region_row raw = row_of_region(region, r, width, common);
    add_difference_sums(row_a + (raw.start - row_start), row_b + (raw.start - row_start), raw.arrived, s.raw);
    s.raw_groups += raw.arrived / 4;
    // The converter's pixels as RGBA (alpha is 255 in both, so a pixel
    // differs where its group of four does).
    const size_t left = 2 * static_cast<size_t>(region.x), bytes = 2 * static_cast<size_t>(region.width);
    const uint8_t *pairs_a = row_a + left, *pairs_b = row_b + left;
    if (pairs_a == pairs_b || memcmp(pairs_a, pairs_b, bytes) == 0) return;  // the same bytes: the same pixels
    uyvy_to_rgba(pairs_a, region.width, s.rgba_a);
    uyvy_to_rgba(pairs_b, region.width, s.rgba_b);
    add_difference_sums(s.rgba_a, s.rgba_b, 2 * bytes, s.rgb);
    if (out.first_x < 0 && s.rgb.differing_groups > 0) {
        size_t x = 0;
        while (memcmp(s.rgba_a + 4 * x, s.rgba_b + 4 * x, 4) == 0) ++x;
        out.first_x = region.x + static_cast<long long>(x);
        out.first_y = r;
    }
}

void finish(const row_scratch& s, uint64_t pixels, frame_difference& out) {
    channel_difference* const raw[4] = {&out.cb, &out.y, &out.cr, &out.y};
    add_to(raw, s.raw, s.raw_groups);
    channel_difference* const rgba[4] = {&out.r, &out.g, &out.b, nullptr};
    add_to(rgba, s.rgb, pixels);
    out.differing_pixels += s.rgb.differing_groups;
}

// The SSIM of two frames as the converter reads them.
bool add_frame_ssim(const uint8_t* a, size_t a_bytes, const uint8_t* b, size_t b_bytes, int width, int height,
                    frame_region region, ssim_sums& out) {
    uint8_t* copies = nullptr;
    const uint8_t *drawn_a = nullptr, *drawn_b = nullptr;
    const bool done = frames_as_drawn(a, a_bytes, b, b_bytes, width, height, &copies, drawn_a, drawn_b) &&
                      add_band_ssim(drawn_a, drawn_b, width, region, 0, height, out);
    free(copies);
    return done;
}

}  // namespace

frame_difference no_difference() {
    frame_difference d = {};
    d.first_x = d.first_y = -1;
    return d;
}

bool compare_frames(const uint8_t* a, size_t a_bytes, const uint8_t* b, size_t b_bytes, int width, int height,
                    frame_region region, bool with_ssim, frame_difference& out) {
    out = no_difference();
    out.with_ssim = with_ssim;
    if (with_ssim && !add_frame_ssim(a, a_bytes, b, b_bytes, width, height, region, out.ssim)) return false;
    const size_t frame = 2 * static_cast<size_t>(width) * static_cast<size_t>(height);
    a_bytes = std::min(a_bytes, frame);
    b_bytes = std::min(b_bytes, frame);
    row_scratch s = {};
    s.rgba_a = static_cast<uint8_t*>(malloc(8 * static_cast<size_t>(region.width)));
    s.rgba_b = s.rgba_a + 4 * static_cast<size_t>(region.width);
    frame_rows rows_a = rows_of(a, width, a_bytes), rows_b = rows_of(b, width, b_bytes);
    bool done = s.rgba_a != nullptr;
    // Rows are read in order from the first, as the converter reads them.
    for (int r = 0; done && r < region.y + region.height; ++r) {
        const uint8_t *row_a = next_row(rows_a, static_cast<size_t>(r)), *row_b = next_row(rows_b, static_cast<size_t>(r));
        if (!(done = row_a != nullptr && row_b != nullptr)) break;
        if (r >= region.y) add_row(row_a, row_b, width, region, r, std::min(a_bytes, b_bytes), s, out);
    }
    finish(s, static_cast<uint64_t>(region.width) * static_cast<uint64_t>(region.height), out);
    free(s.rgba_a);
    release_rows(rows_a);
    release_rows(rows_b);
    return done;
}

bool add_band_difference(const uint8_t* a, const uint8_t* b, int width, frame_region region, int first_row, int rows,
                         size_t common, frame_difference& out) {
    const int top = std::max(region.y, first_row), bottom = std::min(region.y + region.height, first_row + rows);
    if (top >= bottom) return true;
    row_scratch s = {};
    s.rgba_a = static_cast<uint8_t*>(malloc(8 * static_cast<size_t>(region.width)));
    if (s.rgba_a == nullptr) return false;
    s.rgba_b = s.rgba_a + 4 * static_cast<size_t>(region.width);
    const size_t row_bytes = 2 * static_cast<size_t>(width);
    for (int r = top; r < bottom; ++r) {
        const size_t at = static_cast<size_t>(r - first_row) * row_bytes;
        add_row(a + at, b + at, width, region, r, common, s, out);
    }
    finish(s, static_cast<uint64_t>(region.width) * static_cast<uint64_t>(bottom - top), out);
    free(s.rgba_a);
    return true;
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

double psnr(const channel_difference& d) {
    if (d.squared == 0) return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(d.samples) / static_cast<double>(d.squared));
}

std::string comparison_json(long long frame, const frame_difference& d) {
    const channel_difference* channels[] = {&d.y, &d.cb, &d.cr, &d.r, &d.g, &d.b};
    const char* names[] = {"y", "cb", "cr", "r", "g", "b"};
    std::string psnrs, maxima;
    for (int i = 0; i < 6; ++i) {
        const std::string value = decibels(*channels[i]);
        psnrs += std::string(i ? ", " : "") + "\"" + names[i] + "\": " + (value == "inf" ? "\"inf\"" : value);
        maxima += std::string(i ? ", " : "") + "\"" + names[i] + "\": " + std::to_string(channels[i]->largest);
    }
    const std::string first = d.differing_pixels == 0
                                  ? "null"
                                  : "[" + std::to_string(d.first_x) + ", " + std::to_string(d.first_y) + "]";
    return "{\"frame\": " + std::to_string(frame) + ", \"psnr\": {" + psnrs + "}, \"max\": {" + maxima +
           "}, \"differing_pixels\": " + std::to_string(d.differing_pixels) + ", \"first\": " + first +
           (d.with_ssim ? ", \"ssim\": " + ssim_json(d.ssim) : std::string()) + "}";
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
    for (const channel_difference* c : {&d.y, &d.cb, &d.cr, &d.r, &d.g, &d.b}) row += "," + decibels(*c);
    for (const channel_difference* c : {&d.y, &d.cb, &d.cr, &d.r, &d.g, &d.b}) row += "," + std::to_string(c->largest);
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

uint8_t centred(int difference) { return static_cast<uint8_t>(std::min(std::max(128 + difference, 0), 255)); }

void add_signed(signed_figures& f, int value) {
    f.min = f.count == 0 ? value : std::min(f.min, value);
    f.max = f.count == 0 ? value : std::max(f.max, value);
    f.sum += value;
    ++f.count;
}

}  // namespace

void difference_frame(const uint8_t* a, const uint8_t* b, size_t bytes, const uint8_t* a_rgba, const uint8_t* b_rgba,
                      uint8_t* out, uint8_t* out_rgba) {
    for (size_t i = 0; i < bytes; ++i) out[i] = centred(a[i] - b[i]);
    for (size_t i = 0; i < 2 * bytes; ++i) out_rgba[i] = i % 4 == 3 ? 255 : centred(a_rgba[i] - b_rgba[i]);
}

difference_statistics inspect_difference(const uint8_t* a, const uint8_t* b, size_t delivered, const uint8_t* a_rgba,
                                         const uint8_t* b_rgba, int width, frame_region region) {
    difference_statistics s = {};
    s.region = region;
    for (int r = region.y; r < region.y + region.height; ++r) {
        const region_row row = row_of_region(region, r, width, delivered);
        s.cut_short = s.cut_short || row.arrived < 2 * static_cast<size_t>(region.width);
        for (size_t i = row.start; i < row.start + row.arrived; i += 4) {
            add_signed(s.channels[cb_channel], a[i] - b[i]);
            add_signed(s.channels[y_channel], a[i + 1] - b[i + 1]);
            add_signed(s.channels[cr_channel], a[i + 2] - b[i + 2]);
            add_signed(s.channels[y_channel], a[i + 3] - b[i + 3]);
            for (size_t p = 2 * i; p < 2 * i + 8; p += 4) {  // the pair's two pixels, RGBA
                for (size_t c = 0; c < 3; ++c) add_signed(s.channels[3 + c], a_rgba[p + c] - b_rgba[p + c]);
                s.differing_pixels += memcmp(a_rgba + p, b_rgba + p, 3) != 0;
            }
        }
    }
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
           ", \"short\": " + (s.cut_short ? "true" : "false") + "}";
}
