// The scopes: counts against a plain count over a region, the drawing of
// counts as brightness, and the vectorscope's targets, which the bundled
// colour bars must meet.
#include <algorithm>
#include <random>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "uyvy_frames.h"

#include "run_process.h"
#include "inspection/scopes.h"
#include "kernels/rgba_rows.h"

namespace {

// A region cut short inside a small frame, and one wider than the strips
// the counting goes in, of a frame wider than the scope.
TEST(scopes, count_each_sample_of_the_region_at_its_level_and_column) {
    struct scope_case {
        int width, height;
        frame_region region;
        size_t delivered;
    };
    const scope_case cases[] = {
        {40, 12, {6, 2, 22, 7}, 2 * 40 * 7 + 18},  // 11 pairs a row; row 7 cut to one pair, row 8 missing
        {700, 3, {2, 0, 692, 3}, 2 * 700 * 3},
    };
    for (const scope_case& t : cases) {
        const size_t width = static_cast<size_t>(t.width);
        std::mt19937 rng(41);
        const size_t height = static_cast<size_t>(t.height);
        std::vector<uint8_t> frame(2 * width * height), rgba(4 * width * height);
        for (uint8_t& b : frame) b = static_cast<uint8_t>(rng());
        for (size_t r = 0; r < height; ++r)
            uyvy_to_rgba(&frame[2 * width * r], t.width, &rgba[4 * width * r]);
        const frame_region& g = t.region;
        for (scope_kind kind : {scope_kind::waveform, scope_kind::parade, scope_kind::vectorscope}) {
            SCOPED_TRACE("frame " + std::to_string(t.width) + " scope " + std::to_string(static_cast<int>(kind)));
            const bool vectorscope = kind == scope_kind::vectorscope;
            const size_t columns = vectorscope ? 256 : scope_columns;
            std::vector<uint32_t> counts(columns * 256), want(columns * 256, 0);
            std::vector<uint8_t> image(4 * columns * 256);
            draw_scope(kind, canonical_uyvy(frame.data(), t.delivered, t.width, t.height).frame, rgba.data(), g,
                       counts.data(), image.data());
            const size_t left = static_cast<size_t>(g.x), top = static_cast<size_t>(g.y);
            const size_t across = static_cast<size_t>(g.width), down = static_cast<size_t>(g.height);
            for (size_t r = top; r < top + down; ++r)
                for (size_t x = left; x < left + across; ++x) {
                    const size_t pair = 2 * (r * width + x / 2 * 2);
                    if (pair + 4 > t.delivered) continue;
                    const size_t column = (x - left) * (kind == scope_kind::parade ? 170 : columns) / across;
                    if (kind == scope_kind::waveform) ++want[256 * column + 255 - frame[2 * (r * width + x) + 1]];
                    if (kind == scope_kind::parade)
                        for (size_t c = 0; c < 3; ++c)
                            ++want[256 * (c * 170 + column) + 255 - rgba[4 * (r * width + x) + c]];
                    if (vectorscope && x % 2 == 0) ++want[(255 - frame[pair + 2]) * columns + frame[pair]];
                }
            ASSERT_EQ(counts, want);
            // No count is black; the most is the brightest. The image is
            // level by level; all but the vectorscope count column by column.
            const auto pixel = [&](size_t k) {
                const size_t at = vectorscope ? k : (k % 256) * columns + k / 256;
                return std::vector<int>(image.begin() + 4 * static_cast<long>(at), image.begin() + 4 * static_cast<long>(at) + 4);
            };
            const size_t most = static_cast<size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
            const size_t none = static_cast<size_t>(std::find(counts.begin(), counts.end(), 0u) - counts.begin());
            EXPECT_EQ(pixel(none), std::vector<int>({0, 0, 0, 255}));
            const std::vector<int> brightest = pixel(most);
            EXPECT_GT(std::max({brightest[0], brightest[1], brightest[2]}), 200);
        }
    }
}

struct target {
    std::string colour;
    int level, cb, cr;
};

std::vector<target> targets_of(const std::string& json) {
    std::vector<target> targets;
    for (size_t at = json.find("{\"colour\": \""); at != std::string::npos; at = json.find("{\"colour\": \"", at + 1)) {
        char colour[16] = {};
        target t = {};
        if (sscanf(json.c_str() + at, "{\"colour\": \"%15[a-z]\", \"level\": %d, \"cb\": %d, \"cr\": %d}", colour,
                   &t.level, &t.cb, &t.cr) != 4)
            return {};
        t.colour = colour;
        targets.push_back(t);
    }
    return targets;
}

// Each standard's 75% bars as the standards publish them (8-bit Cb, Cr):
// the targets within a level of them.
TEST(scopes, the_targets_are_the_published_bars_of_each_standard) {
    struct bar {
        const char* colour;
        int cb, cr;
    };
    struct {
        colour_standard standard;
        const char* name;
        bar bars[6];
    } cases[] = {
        {colour_standard::bt601, "601",
         {{"yellow", 44, 142}, {"cyan", 156, 44}, {"green", 72, 58}, {"magenta", 184, 198}, {"red", 100, 212},
          {"blue", 212, 114}}},
        {colour_standard::bt709, "709",
         {{"yellow", 44, 136}, {"cyan", 147, 44}, {"green", 63, 52}, {"magenta", 193, 204}, {"red", 109, 212},
          {"blue", 212, 120}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json = vectorscope_targets_json(c.standard);
        EXPECT_EQ(json.rfind(std::string("{\"standard\": \"") + c.name + "\"", 0), 0u) << json;
        const std::vector<target> targets = targets_of(json);
        ASSERT_EQ(targets.size(), 12u) << json;
        for (const bar& b : c.bars) {
            bool near = false;
            for (const target& t : targets)
                if (t.colour == b.colour && t.level == 75) near = std::abs(t.cb - b.cb) <= 1 && std::abs(t.cr - b.cr) <= 1;
            EXPECT_TRUE(near) << b.colour << " in " << json;
        }
        EXPECT_NE(json.find("\"skin\": ["), std::string::npos);
    }
}

// The bundled 75% bars (BT.601): each colour's Cb and Cr in its 75% box.
TEST(scopes, the_bundled_bars_land_in_their_boxes) {
    const std::vector<target> targets = targets_of(vectorscope_targets_json(colour_standard::bt601));
    const std::string bars = read_file(EXAMPLES_DIR "/colorbars_720x480.uyvy");
    const char* colours[] = {"yellow", "cyan", "green", "magenta", "red", "blue"};
    for (size_t bar = 1; bar <= 6; ++bar) {  // eight bars of 90 columns: white, the six colours, black
        const size_t at = 2 * (100 * 720 + bar * 90 + 44);
        const int cb = static_cast<uint8_t>(bars[at]), cr = static_cast<uint8_t>(bars[at + 2]);
        bool inside = false;
        for (const target& t : targets)
            if (t.colour == colours[bar - 1] && t.level == 75)
                inside = std::abs(t.cb - cb) <= target_box && std::abs(t.cr - cr) <= target_box;
        EXPECT_TRUE(inside) << colours[bar - 1] << " at Cb " << cb << " Cr " << cr;
    }
}

}  // namespace
