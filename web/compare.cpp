// Two frames compared, sample by sample (see compare.h).
#include "compare.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "frame_rows.h"

namespace {

// Measures how far two raw frames differ and formats the result. compare_frames feeds sample pairs
// through add into one running total per channel, first from the raw bytes, then from the RGB rows
// that convert_rows makes. psnr turns such a total into decibels, and the JSON and CSV writers
// read the filled totals. difference_rgba stands apart: it works on RGBA pixels and keeps no
// totals.
void add(channel_difference& d, int a, int b) {
    const int difference = std::abs(a - b);
    d.squared += static_cast<uint64_t>(difference * difference);
    if (difference > d.largest) d.largest = difference;
    ++d.samples;
}

// A PSNR as the JSON and CSV give it: two decimals, or "inf".
std::string decibels(const channel_difference& d) {
    // The infinite case is caught before formatting, so both writers get the fixed text "inf".
    const double value = psnr(d);
    if (std::isinf(value)) return "inf";
    char text[32];
    snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

// On false, the Y, Cb and Cr figures are already filled, but R, G and B are still zero, since
// convert_rows fails before it emits a row.
bool compare_frames(const uint8_t* a, size_t a_bytes, const uint8_t* b, size_t b_bytes, int width, int height,
                    frame_difference& out) {
    out = {};
    out.first_x = out.first_y = -1;
    const size_t frame = 2 * static_cast<size_t>(width) * static_cast<size_t>(height);
    // The raw samples: whole pairs that both frames hold.
    const size_t common = std::min(std::min(a_bytes, b_bytes), frame) / 4 * 4;
    for (size_t i = 0; i < common; i += 4) {
        add(out.cb, a[i], b[i]);
        add(out.y, a[i + 1], b[i + 1]);
        add(out.cr, a[i + 2], b[i + 2]);
        add(out.y, a[i + 3], b[i + 3]);
    }
    // The converter's samples: A's rows first, then B's against them.
    const size_t line = 3 * static_cast<size_t>(width);
    std::vector<uint8_t> rgb_a;
    rgb_a.reserve(line * static_cast<size_t>(height));
    // The rows of A must be copied, as convert_rows reuses one buffer for each row and frees it at
    // the end.
    if (!convert_rows(a, width, height, std::min(a_bytes, frame),
                      [&](size_t, const uint8_t* rgb) { rgb_a.insert(rgb_a.end(), rgb, rgb + line); }))
        return false;
    return convert_rows(b, width, height, std::min(b_bytes, frame), [&](size_t r, const uint8_t* rgb) {
        const uint8_t* row_a = rgb_a.data() + r * line;
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
            const uint8_t* p = row_a + 3 * x;
            const uint8_t* q = rgb + 3 * x;
            add(out.r, p[0], q[0]);
            add(out.g, p[1], q[1]);
            add(out.b, p[2], q[2]);
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) {
                // Rows and columns both arrive in ascending order, so the pixel that finds the
                // count at zero is the first in raster order.
                if (out.differing_pixels++ == 0) {
                    out.first_x = static_cast<long long>(x);
                    out.first_y = static_cast<long long>(r);
                }
            }
        }
    });
}

double psnr(const channel_difference& d) {
    // This also covers zero samples, and keeps the division below from having a zero divisor.
    if (d.squared == 0) return std::numeric_limits<double>::infinity();
    // With 4 samples and a squared sum of 4, the mean is 1 and the result about 48.13 dB.
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(d.samples) / static_cast<double>(d.squared));
}

std::string comparison_json(long long frame, const frame_difference& d) {
    // The order must match names below, as both are read by the same index.
    const channel_difference* channels[] = {&d.y, &d.cb, &d.cr, &d.r, &d.g, &d.b};
    const char* names[] = {"y", "cb", "cr", "r", "g", "b"};
    std::string psnrs, maxima;
    for (int i = 0; i < 6; ++i) {
        const std::string value = decibels(*channels[i]);
        // JSON has no number for infinity, so "inf" goes out as a quoted string.
        psnrs += std::string(i ? ", " : "") + "\"" + names[i] + "\": " + (value == "inf" ? "\"inf\"" : value);
        maxima += std::string(i ? ", " : "") + "\"" + names[i] + "\": " + std::to_string(channels[i]->largest);
    }
    const std::string first = d.differing_pixels == 0
                                  ? "null"
                                  : "[" + std::to_string(d.first_x) + ", " + std::to_string(d.first_y) + "]";
    return "{\"frame\": " + std::to_string(frame) + ", \"psnr\": {" + psnrs + "}, \"max\": {" + maxima +
           "}, \"differing_pixels\": " + std::to_string(d.differing_pixels) + ", \"first\": " + first + "}";
}

void difference_rgba(const uint8_t* a, const uint8_t* b, size_t pixels, int gain, uint8_t* out) {
    for (size_t i = 0; i < 4 * pixels; ++i) {
        // A difference of 20 with gain 8 gives 160; with gain 16 it gives 320, stored as 255.
        const int difference = std::abs(a[i] - b[i]) * gain;
        out[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(difference > 255 ? 255 : difference);
    }
}

const char comparison_csv_header[] =
    "frame,psnr_y,psnr_cb,psnr_cr,psnr_r,psnr_g,psnr_b,max_y,max_cb,max_cr,max_r,max_g,max_b,differing_pixels\n";

std::string comparison_csv_row(long long frame, const frame_difference& d) {
    std::string row = std::to_string(frame);
    // The channel order here and in the next loop must follow the columns of
    // comparison_csv_header.
    for (const channel_difference* c : {&d.y, &d.cb, &d.cr, &d.r, &d.g, &d.b}) row += "," + decibels(*c);
    for (const channel_difference* c : {&d.y, &d.cb, &d.cr, &d.r, &d.g, &d.b}) row += "," + std::to_string(c->largest);
    return row + "," + std::to_string(d.differing_pixels) + "\n";
}
