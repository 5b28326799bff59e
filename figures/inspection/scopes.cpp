// The scopes (see scopes.h).
#include "inspection/scopes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A count as brightness: 0 for none, then on a logarithmic scale up to
// 255 for the most, so that one sample shows and a crowded level does not
// swamp the rest. Counts held column by column (`columns` of them, 256
// levels each) are drawn row by row; with `columns` 1 they are in the
// image's own order.
void counts_to_rgba(const uint32_t* counts, size_t pixels, size_t columns, const uint8_t colour[3], uint8_t* out) {
    uint32_t most = 0;
    for (size_t i = 0; i < pixels; ++i) most = std::max(most, counts[i]);
    const double scale = most > 0 ? 1 / std::log1p(static_cast<double>(most)) : 0;
    uint8_t shade[256][3];  // the brightness of the first counts, worked out once
    for (size_t n = 0; n < 256; ++n) {
        const double light = n == 0 ? 0 : 0.25 + 0.75 * std::log1p(static_cast<double>(n)) * scale;
        for (size_t c = 0; c < 3; ++c) shade[n][c] = static_cast<uint8_t>(std::lround(std::min(light, 1.0) * colour[c]));
    }
    const size_t rows = pixels / columns;
    for (size_t row = 0; row < rows; ++row)
        for (size_t column = 0; column < columns; ++column) {
            const uint32_t n = columns == 1 ? counts[row] : counts[column * rows + row];
            uint8_t* p = out + 4 * (row * columns + column);
            if (n < 256) {
                for (size_t c = 0; c < 3; ++c) p[c] = shade[n][c];
            } else {
                const double light = 0.25 + 0.75 * std::log1p(static_cast<double>(n)) * scale;
                for (size_t c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::lround(light * colour[c]));
            }
            p[3] = 255;
        }
}

}  // namespace

void draw_scope(scope_kind kind, const canonical_frame& f, const uint8_t* rgba, frame_region region, uint32_t* counts,
                uint8_t* out) {
    const bool vectorscope = kind == scope_kind::vectorscope;
    const size_t columns = vectorscope ? 256 : static_cast<size_t>(scope_columns);
    const size_t pixels = columns * scope_levels;
    std::fill(counts, counts + pixels, 0u);
    const size_t panel = static_cast<size_t>(scope_columns) / 3, cols = static_cast<size_t>(f.width);
    const int shift = f.depth - 8;  // codes scaled to the scope's 256 levels
    const size_t x0 = static_cast<size_t>(region.x);
    // The pixels of row r in the region that arrived.
    const auto arrived = [&](int r) { return static_cast<size_t>(region_pixels_arrived(f.arrival, region, r, f.width)); };
    const chroma_sampling& sampling = f.sampling;
    // Every other chroma sample, or every other pixel, is counted apart and
    // the two added after: neighbours often share a level, and one count
    // would then wait on the one before.
    std::vector<uint32_t> apart(pixels, 0);
    uint32_t* other = apart.data();
    with_canonical_rows(f, [&](auto row_of) {
        if (vectorscope) {
            // Cb picks the column, Cr the row from the top (level 255 first):
            // each chroma sample once, with the first frame row it covers.
            if (sampling.components == 1) return;
            const size_t across = size_t{1} << sampling.shift_x;
            for (int r = region.y; r < region.y + region.height; ++r) {
                if (!first_of_chroma_row(sampling, r)) continue;
                const auto row = row_of(r);
                const size_t end = (x0 + arrived(r) + across - 1) >> sampling.shift_x;
                size_t k = x0 >> sampling.shift_x;
                for (; k + 2 <= end; k += 2) {
                    ++counts[256 * (255 - (row.cr(k) >> shift)) + (row.cb(k) >> shift)];
                    ++other[256 * (255 - (row.cr(k + 1) >> shift)) + (row.cb(k + 1) >> shift)];
                }
                if (k < end) ++counts[256 * (255 - (row.cr(k) >> shift)) + (row.cb(k) >> shift)];
            }
            return;
        }
        // Counted column by column (256 levels each, from the top), in
        // strips of the region a few scope columns wide, so that the counts
        // being added to stay in the first-level cache; the scope is turned
        // the right way round as it is drawn.
        const size_t across = kind == scope_kind::parade ? panel : columns;
        const size_t region_width = static_cast<size_t>(region.width);
        std::vector<uint32_t> top_of(region_width);  // where each region column's level 0 is counted
        for (size_t x = 0; x < region_width; ++x)  // in 64 bits: x * across passes 32 bits on wide frames
            top_of[x] = static_cast<uint32_t>(256 * (uint64_t{x} * across / region_width) + 255);
        const size_t strip = kind == scope_kind::parade ? 64 : 128;
        for (size_t left = 0; left < region_width; left += strip) {
            for (int r = region.y; r < region.y + region.height; ++r) {
                const size_t end = std::min(left + strip, arrived(r));
                if (kind == scope_kind::waveform) {
                    const auto row = row_of(r);
                    size_t x = left;
                    for (; x + 2 <= end; x += 2) {
                        ++counts[top_of[x] - static_cast<uint32_t>(row.y(x0 + x) >> shift)];
                        ++other[top_of[x + 1] - static_cast<uint32_t>(row.y(x0 + x + 1) >> shift)];
                    }
                    if (x < end) ++counts[top_of[x] - static_cast<uint32_t>(row.y(x0 + x) >> shift)];
                } else {
                    const uint8_t* p = rgba + 4 * (static_cast<size_t>(r) * cols + x0);  // the row's first pixel
                    size_t x = left;
                    for (; x + 2 <= end; x += 2)
                        for (size_t c = 0; c < 3; ++c) {
                            ++counts[256 * panel * c + top_of[x] - p[4 * x + c]];
                            ++other[256 * panel * c + top_of[x + 1] - p[4 * x + 4 + c]];
                        }
                    if (x < end)
                        for (size_t c = 0; c < 3; ++c) ++counts[256 * panel * c + top_of[x] - p[4 * x + c]];
                }
            }
        }
    });
    for (size_t i = 0; i < pixels; ++i) counts[i] += other[i];
    static const uint8_t green[3] = {120, 255, 140}, white[3] = {255, 255, 255};
    static const uint8_t rgb[3][3] = {{255, 70, 70}, {70, 255, 70}, {90, 130, 255}};
    if (vectorscope) {
        counts_to_rgba(counts, pixels, 1, white, out);
        return;
    }
    if (kind == scope_kind::waveform) {
        counts_to_rgba(counts, pixels, columns, green, out);
        return;
    }
    // Each panel in its own colour, all on one scale.
    counts_to_rgba(counts, pixels, columns, white, out);
    for (size_t row = 0; row < scope_levels; ++row)
        for (size_t column = 0; column < columns; ++column) {
            uint8_t* p = out + 4 * (row * columns + column);
            const uint8_t* colour = rgb[std::min<size_t>(column / panel, 2)];
            for (size_t c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] * colour[c] / 255);
        }
}

std::string vectorscope_targets_json(colour_standard standard) {
    // The luma weights of red and blue: BT.601's and BT.709's.
    const bool hd = standard == colour_standard::bt709;
    const double kr = hd ? 0.2126 : 0.299, kb = hd ? 0.0722 : 0.114;
    struct colour {
        const char* name;
        int r, g, b;
    };
    const colour colours[] = {{"red", 1, 0, 0}, {"magenta", 1, 0, 1}, {"blue", 0, 0, 1},
                              {"cyan", 0, 1, 1}, {"green", 0, 1, 0}, {"yellow", 1, 1, 0}};
    std::string out = std::string("{\"standard\": \"") + (hd ? "709" : "601") +
                      "\", \"box\": " + std::to_string(target_box) + ", \"targets\": [";
    bool first = true;
    for (int level : {75, 100}) {
        for (const colour& c : colours) {
            const double r = c.r * level / 100.0, g = c.g * level / 100.0, b = c.b * level / 100.0;
            const double luma = kr * r + (1 - kr - kb) * g + kb * b;
            const int cb = static_cast<int>(std::lround(128 + 224 * (b - luma) / (2 * (1 - kb))));
            const int cr = static_cast<int>(std::lround(128 + 224 * (r - luma) / (2 * (1 - kr))));
            out += std::string(first ? "" : ", ") + "{\"colour\": \"" + c.name + "\", \"level\": " +
                   std::to_string(level) + ", \"cb\": " + std::to_string(cb) + ", \"cr\": " + std::to_string(cr) + "}";
            first = false;
        }
    }
    // The skin-tone line: 123 degrees from the Cb axis towards Cr, to the
    // scope's edge.
    const double angle = 123 * 3.14159265358979323846 / 180;
    const int skin_cb = static_cast<int>(std::lround(128 + 127 * std::cos(angle)));
    const int skin_cr = static_cast<int>(std::lround(128 + 127 * std::sin(angle)));
    return out + "], \"skin\": [" + std::to_string(skin_cb) + ", " + std::to_string(skin_cr) + "]}";
}
