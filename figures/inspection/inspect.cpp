// The inspector's figures of a frame (see inspect.h).
#include "inspection/inspect.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernels/canonical_spans.h"
#include "kernels/figure_kernels.h"


// Measures a region of a frame and writes the figures as JSON. Statistics start from empty sums,
// take in one band at a time, may be merged with other sums, and become final figures in one last
// step; inspect_frame runs that path for a whole frame. The clip map and the histograms work
// instead on a canonical frame together with its RGBA picture, which must be the same frame,
// converted with the same matrix. The JSON writers read finished figures and compute nothing but
// the mean.
statistics_sums no_statistics_sums(const frame_layout& l) {
    statistics_sums s = {};
    for (level_sums& levels : s.levels) levels = no_levels();
    s.format = l.format;
    s.depth = l.depth;
    return s;
}

// Adds to `s` without clearing it, so a region that spans several bands is summed by calling this
// for them in turn. Rows are numbered in the frame, not in the band.
void add_band_statistics(const yuv_band& band, frame_region region, const yuv_matrix& m, statistics_sums& s) {
    const figure_kernels& k = figure_kernels_of_cpu();
    const chroma_sampling& sampling = band.layout->sampling;
    // The video-range limits at the band's depth: at 10 bits the shift is 2, giving black 64 and
    // tops 940 for Y and 960 for Cb and Cr.
    const int shift = band.depth - 8, black = 16 << shift, tops[3] = {235 << shift, 240 << shift, 240 << shift};
    // The rows that region and band share. Where they do not meet, top is not below bottom and
    // nothing is added.
    const int top = std::max(region.y, band.first_row);
    const int bottom = std::min(region.y + region.height, band.first_row + band.rows);
    for (int r = top; r < bottom; ++r) {
        const int arrived = region_pixels_arrived(band.arrival, region, r, band.layout->width);
        // Noted before the skip below, so that a row of which nothing arrived still marks the
        // figures as cut short.
        s.cut_short = s.cut_short || arrived < region.width;
        if (arrived == 0) continue;
        const canonical_span span = span_of_band(band, r, region.x, arrived);
        // Where several picture rows share a chroma row, its samples are counted with the first of
        // them alone; otherwise 4:2:0 chroma would be counted twice.
        const bool chroma = sampling.components == 3 && first_of_chroma_row(sampling, r);
        const uint8_t* planes[3] = {span.y, span.cb, span.cr};
        for (int c = 0; c < (chroma ? 3 : 1); ++c) {
            const size_t count = static_cast<size_t>(c == 0 ? arrived : chroma_width(sampling, arrived));
            if (band.depth == 8) k.levels8(planes[c], count, black, tops[c], s.levels[c]);
            else k.levels16(reinterpret_cast<const uint16_t*>(planes[c]), count, black, tops[c], s.levels[c]);
        }
        // Done for rows without chroma of their own too: their luma differs, and so do their RGB
        // sums.
        add_span_limits(span, m, s.limits);
    }
}

// Format and depth stay those of `to`, so both sums should come from frames of the same layout.
void add_statistics(statistics_sums& to, const statistics_sums& from) {
    for (int c = 0; c < 3; ++c) add_levels(to.levels[c], from.levels[c]);
    add_limits(to.limits, from.limits);
    to.cut_short = to.cut_short || from.cut_short;
}

frame_statistics statistics_of(const statistics_sums& sums, frame_region region) {
    frame_statistics s = {};
    s.region = region;
    s.format = sums.format;
    s.depth = sums.depth;
    s.cut_short = sums.cut_short;
    for (int c = 0; c < 3; ++c) {
        const level_sums& from = sums.levels[c];
        level_figures& l = s.levels[c];
        l.count = from.count;
        // A plane without samples, such as Cb of a grey frame, gets -1, which no real level can
        // be.
        l.min = l.count == 0 ? -1 : static_cast<int>(from.least);
        l.max = l.count == 0 ? -1 : static_cast<int>(from.most);
        l.sum = from.sum;
        s.below[c] = from.below;
        s.above[c] = from.above;
    }
    const pixel_limits& f = sums.limits;
    for (int c = 0; c < 3; ++c) {
        s.low[c] = f.low[c];
        s.high[c] = f.high[c];
        s.gamut_low[c] = f.gamut_low[c];
        s.gamut_high[c] = f.gamut_high[c];
    }
    s.clipped_pixels = f.clipped;
    s.out_of_gamut_pixels = f.out_of_gamut;
    return s;
}

frame_statistics inspect_frame(const whole_frame& frame, frame_region region, const yuv_matrix& m) {
    statistics_sums sums = no_statistics_sums(*frame.layout);
    for_each_band(&frame, 1, frame.layout->depth, 0, [&](const yuv_band bands[]) {
        add_band_statistics(bands[0], region, m, sums);
        return true;
    });
    return statistics_of(sums, region);
}

// RGBA. Limited pixels are opaque; the others are translucent black, so the map laid over the
// picture darkens them and leaves the limited ones standing out.
const uint8_t clip_low_colour[4] = {40, 120, 255, 255}, clip_high_colour[4] = {255, 60, 40, 255},
              clip_both_colour[4] = {255, 220, 0, 255}, clip_none_colour[4] = {0, 0, 0, 160};

void clip_map(const canonical_frame& f, const uint8_t* rgba, const yuv_matrix& m, gamut_check check, uint8_t* out) {
    // Sums are 16.16 fixed point at 8-bit scale: 0xFFFFFF is the last one whose whole part is 255,
    // so the exact check flags just what does not fit a byte.
    const int64_t least = check == gamut_check::exact ? 0 : gamut_low_sum;
    const int64_t most = check == gamut_check::exact ? 0xFFFFFF : gamut_high_sum;
    const int shift = f.depth - 8;
    const size_t cols = static_cast<size_t>(f.width), pixels = cols * static_cast<size_t>(f.height);
    if (f.sampling.components == 1) {  // grey is never limited
        for (size_t i = 0; i < pixels; ++i) memcpy(out + 4 * i, clip_none_colour, 4);
        return;
    }
    with_canonical_rows(f, [&](auto row_of) {
        for (size_t r = 0; r < static_cast<size_t>(f.height); ++r) {
            const auto row = row_of(static_cast<int>(r));
            for (size_t x = 0; x < cols; ++x) {
                const uint8_t* p = rgba + 4 * (r * cols + x);
                bool low = false, high = false;
                // Only a sum that was limited can lie outside either range.
                if (p[0] == 0 || p[0] == 255 || p[1] == 0 || p[1] == 255 || p[2] == 0 || p[2] == 255) {
                    // A byte of 0 or 255 may also be a true value, so the sum is worked out again.
                    // In BT.601 at 8 bits with neutral chroma, Y 235 gives 76310 x 219 = 16711890,
                    // within 0xFFFFFF, but Y 236 gives 16788200, which is high.
                    const yuv_chroma_terms chroma = yuv_chroma(row.cb_of(x), row.cr_of(x), f.depth, m);
                    const int64_t luma = yuv_luma_term(row.y(x), f.depth, m);
                    for (int32_t term : {chroma.red, chroma.green, chroma.blue}) {
                        // Brings a 10-bit sum, four times as large, to the scale of the limits.
                        // The shift rounds down, so a sum of -1 stays -1 and still counts as low.
                        const int64_t sum = (luma + term) >> shift;
                        low = low || sum < least;
                        high = high || sum > most;
                    }
                }
                // Both flags can hold for one pixel, when one component falls below the range and
                // another rises above it.
                const uint8_t* colour = low && high ? clip_both_colour : low ? clip_low_colour
                                        : high      ? clip_high_colour
                                                    : clip_none_colour;
                memcpy(out + 4 * (r * cols + x), colour, 4);
            }
        }
    });
}

// Clears `out` first, so counts do not add up over calls. RGB is counted from the picture's bytes,
// after limiting, while Y, Cb and Cr are counted at the frame's own depth.
void histograms_of(const canonical_frame& f, const uint8_t* rgba, frame_region region, frame_histograms& out) {
    out = {};
    out.levels = 1 << f.depth;
    // Every other pixel is counted apart from the one before, and the two
    // added after: neighbours often share a level, and one count would
    // then wait on the one before.
    uint32_t y_apart[most_histogram_levels] = {}, rgb_apart[3][256] = {};
    const size_t cols = static_cast<size_t>(f.width), x0 = static_cast<size_t>(region.x);
    const chroma_sampling& s = f.sampling;
    with_canonical_rows(f, [&](auto row_of) {
        for (int r = region.y; r < region.y + region.height; ++r) {
            const size_t arrived = static_cast<size_t>(region_pixels_arrived(f.arrival, region, r, f.width));
            const auto row = row_of(r);
            const uint8_t* p = rgba + 4 * (static_cast<size_t>(r) * cols + x0);
            size_t i = 0;
            for (; i + 2 <= arrived; i += 2, p += 8) {
                ++out.counts[y_channel][row.y(x0 + i)];
                ++y_apart[row.y(x0 + i + 1)];
                for (int c = 0; c < 3; ++c) {
                    ++out.counts[3 + c][p[c]];
                    ++rgb_apart[c][p[4 + c]];
                }
            }
            // An odd count leaves one pixel over: of 5, the pairs take 0 to 3 and this takes 4,
            // where `p` already points.
            if (i < arrived) {
                ++out.counts[y_channel][row.y(x0 + i)];
                for (int c = 0; c < 3; ++c) ++out.counts[3 + c][p[c]];
            }
            if (s.components == 1 || !first_of_chroma_row(s, r)) continue;
            // Takes in chroma samples that the region covers only in part: the start rounds down,
            // the end up. With x0 3, 4 pixels arrived and shift_x 1, k runs from 1 to 3, the
            // samples of pixels 2 to 7.
            for (size_t k = x0 >> s.shift_x; k < (x0 + arrived + (1u << s.shift_x) - 1) >> s.shift_x; ++k) {
                ++out.counts[cb_channel][row.cb(k)];
                ++out.counts[cr_channel][row.cr(k)];
            }
        }
    });
    // The counts kept apart must be folded in here, or nearly half the pixels would be missing.
    for (int level = 0; level < out.levels; ++level) out.counts[y_channel][level] += y_apart[level];
    for (int c = 0; c < 3; ++c)
        for (int level = 0; level < 256; ++level) out.counts[3 + c][level] += rgb_apart[c][level];
}

namespace {

std::string levels_json(const level_figures& f) {
    // Also keeps the mean from dividing by 0, whose result would not be valid JSON.
    if (f.count == 0) return "{\"min\": null, \"max\": null, \"mean\": null}";
    char text[96];
    snprintf(text, sizeof text, "{\"min\": %d, \"max\": %d, \"mean\": %.2f}", f.min, f.max,
             static_cast<double>(f.sum) / static_cast<double>(f.count));
    return text;
}

std::string three(const char* const names[3], const uint64_t values[3]) {
    std::string out = "{";
    for (int c = 0; c < 3; ++c)
        out += std::string(c ? ", " : "") + "\"" + names[c] + "\": " + std::to_string(values[c]);
    return out + "}";
}

const char* const yuv_names[3] = {"y", "cb", "cr"};
const char* const rgb_names[3] = {"r", "g", "b"};

}  // namespace

std::string statistics_json(const frame_statistics& s) {
    const frame_region& g = s.region;
    std::string out = "{\"region\": [" + std::to_string(g.x) + ", " + std::to_string(g.y) + ", " +
                      std::to_string(g.width) + ", " + std::to_string(g.height) + "]";
    for (int c = 0; c < 3; ++c) out += std::string(", \"") + yuv_names[c] + "\": " + levels_json(s.levels[c]);
    out += ", \"below\": " + three(yuv_names, s.below) + ", \"above\": " + three(yuv_names, s.above);
    // The brace opened for "clipped" is closed by the text that starts "out_of_gamut", whose own
    // brace the return closes; a new key must go outside both.
    out += ", \"clipped_pixels\": " + std::to_string(s.clipped_pixels) + ", \"clipped\": {";
    for (int c = 0; c < 3; ++c)
        out += std::string(c ? ", " : "") + "\"" + rgb_names[c] + "\": [" + std::to_string(s.low[c]) + ", " +
               std::to_string(s.high[c]) + "]";
    out += "}, \"out_of_gamut\": {\"pixels\": " + std::to_string(s.out_of_gamut_pixels);
    for (int c = 0; c < 3; ++c)
        out += std::string(", \"") + rgb_names[c] + "\": [" + std::to_string(s.gamut_low[c]) + ", " +
               std::to_string(s.gamut_high[c]) + "]";
    return out + "}, \"short\": " + (s.cut_short ? "true" : "false") + ", \"format\": \"" + format_name(s.format) +
           "\", \"depth\": " + std::to_string(s.depth) + "}";
}

// The names must stay in the order of the channels in `counts`, with R, G and B from index 3. At
// 10 bits the first three arrays hold 1024 entries, the RGB ones still 256.
std::string histograms_json(const frame_histograms& h) {
    const char* const names[6] = {"y", "cb", "cr", "r", "g", "b"};
    std::string out = "{";
    for (int c = 0; c < 6; ++c) {
        out += std::string(c ? ", " : "") + "\"" + names[c] + "\": [";
        const int levels = c < 3 ? h.levels : 256;
        for (int level = 0; level < levels; ++level) out += (level ? "," : "") + std::to_string(h.counts[c][level]);
        out += "]";
    }
    return out + "}";
}
