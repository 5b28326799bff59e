// The scopes: counts against a plain count over a region, the drawing of
// counts as brightness, and the vectorscope's targets, which the bundled
// colour bars must meet.
#include <algorithm>
#include <random>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_process.h"
#include "scopes.h"
#include "uyvy_to_rgba.h"

namespace {

TEST(scopes, count_each_sample_of_the_region_at_its_level_and_column) {
    const int width = 40, height = 12;
    std::mt19937 rng(41);
    std::vector<uint8_t> frame(2 * width * height), rgba(4 * width * height);
    for (uint8_t& b : frame) b = static_cast<uint8_t>(rng());
    for (size_t r = 0; r < height; ++r) uyvy_to_rgba(&frame[2 * width * r], width, &rgba[4 * width * r]);
    const frame_region region = {6, 2, 20, 7};
    const size_t delivered = 2 * width * 7 + 18;  // rows 7 and 8 of the region: row 7 cut, row 8 missing
    for (scope_kind kind : {scope_kind::waveform, scope_kind::parade, scope_kind::vectorscope}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const size_t columns = kind == scope_kind::vectorscope ? 256 : scope_columns;
        std::vector<uint32_t> counts(columns * 256), want(columns * 256, 0);
        std::vector<uint8_t> image(4 * columns * 256);
        draw_scope(kind, frame.data(), delivered, rgba.data(), width, region, counts.data(), image.data());
        for (size_t r = 2; r < 9; ++r)
            for (size_t x = 6; x < 26; ++x) {
                const size_t pair = 2 * (r * width + x / 2 * 2);
                if (pair + 4 > delivered) continue;
                const size_t column = (x - 6) * (kind == scope_kind::parade ? 170 : columns) / 20;
                if (kind == scope_kind::waveform) ++want[(255 - frame[2 * (r * width + x) + 1]) * columns + column];
                if (kind == scope_kind::parade)
                    for (size_t c = 0; c < 3; ++c) ++want[(255 - rgba[4 * (r * width + x) + c]) * columns + c * 170 + column];
                if (kind == scope_kind::vectorscope && x % 2 == 0)
                    ++want[(255 - frame[pair + 2]) * columns + frame[pair]];
            }
        ASSERT_EQ(counts, want);
        // No count is black; the most is the brightest.
        const size_t most = static_cast<size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
        const size_t none = static_cast<size_t>(std::find(counts.begin(), counts.end(), 0u) - counts.begin());
        EXPECT_EQ(std::vector<int>(image.begin() + 4 * static_cast<long>(none), image.begin() + 4 * static_cast<long>(none) + 4),
                  std::vector<int>({0, 0, 0, 255}));
        EXPECT_GT(std::max({image[4 * most], image[4 * most + 1], image[4 * most + 2]}), 200);
    }
}

// The targets as the converter's arithmetic gives them: a target's Cb and
// Cr with the Y that makes its colour convert back to within a level or
// two of it.
TEST(scopes, the_targets_are_where_the_converter_puts_the_bars) {
    const std::string json = vectorscope_targets_json();
    struct target {
        std::string colour;
        int level, cb, cr;
    };
    std::vector<target> targets;
    for (size_t at = json.find("{\"colour\": \""); at != std::string::npos; at = json.find("{\"colour\": \"", at + 1)) {
        char colour[16] = {};
        target t = {};
        ASSERT_EQ(sscanf(json.c_str() + at, "{\"colour\": \"%15[a-z]\", \"level\": %d, \"cb\": %d, \"cr\": %d}", colour,
                         &t.level, &t.cb, &t.cr),
                  4);
        t.colour = colour;
        targets.push_back(t);
    }
    ASSERT_EQ(targets.size(), 12u);
    // The bundled 75% bars: each colour's Cb and Cr in its 75% box.
    const std::string bars = read_file(EXAMPLES_DIR "/colorbars_720x480.uyvy");
    const char* colours[] = {"yellow", "cyan", "green", "magenta", "red", "blue"};
    for (size_t bar = 1; bar <= 6; ++bar) {  // eight bars of 90 columns: white, the six colours, black
        const size_t at = 2 * (100 * 720 + bar * 90 + 44);
        const int cb = static_cast<uint8_t>(bars[at]), cr = static_cast<uint8_t>(bars[at + 2]);
        bool inside = false;
        for (const target& t : targets)
            if (t.colour == colours[bar - 1] && t.level == 75)
                inside = std::abs(t.cb - cb) <= target_box && std::abs(t.cr - cr) <= target_box;
        EXPECT_TRUE(inside) << colours[bar - 1] << " at Cb " << cb << " Cr " << cr << " in " << json;
    }
    // 100% red: Cb 90, Cr 240 by the converter's sums inverted.
    int cb = 0, cr = 0;
    chroma_of(255, 0, 0, cb, cr);
    EXPECT_EQ(cb, 90);
    EXPECT_EQ(cr, 240);
    EXPECT_NE(json.find("\"skin\": ["), std::string::npos);
}

}  // namespace
