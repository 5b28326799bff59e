// The inspector's figures: regions, levels, samples out of range, limited
// channels and histograms, each against a plain count made here from the
// bytes and the arithmetic as written down, on a frame made to limit every
// channel both ways, over the whole frame, a rectangle, one row and a frame
// cut short.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "uyvy_frames.h"

#include "inspection/inspect.h"
#include "kernels/rgba_rows.h"

namespace {

TEST(region_in_frame, is_the_frame_or_whole_pairs_inside_it) {
    struct {
        frame_region asked, expected;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 64, 48}},       // empty: the whole frame
        {{5, 5, 0, 9}, {0, 0, 64, 48}},
        {{4, 2, 10, 3}, {4, 2, 10, 3}},       // whole pairs already
        {{5, 2, 10, 3}, {4, 2, 12, 3}},       // x down, the right edge (15) up: every pixel asked for
        {{4, 2, 9, 3}, {4, 2, 10, 3}},
        {{0, 7, 64, 1}, {0, 7, 64, 1}},       // one row
        {{-6, -3, 10, 5}, {0, 0, 4, 2}},      // cut at the frame's edges
        {{60, 40, 100, 100}, {60, 40, 4, 8}},
        {{63, 0, 5, 1}, {62, 0, 2, 1}},
        {{64, 0, 4, 4}, {0, 0, 0, 0}},        // outside
        {{-10, 0, 10, 4}, {0, 0, 0, 0}},
        {{2147483600, 0, 2147483600, 4}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const frame_region got = uyvy_region(c.asked, 64, 48);
        EXPECT_EQ(std::vector<int>({got.x, got.y, got.width, got.height}),
                  std::vector<int>({c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
            << "asked " << c.asked.x << " " << c.asked.y << " " << c.asked.width << " " << c.asked.height;
    }
}

const int width = 64, height = 48;

// Random bytes, with pairs planted that limit each channel each way.
std::vector<uint8_t> limiting_frame() {
    std::mt19937 rng(29);
    std::vector<uint8_t> frame(2 * width * height);
    for (uint8_t& b : frame) b = static_cast<uint8_t>(rng());
    const uint8_t planted[][4] = {
        {0, 16, 0, 16},        // R and B below 0
        {255, 255, 255, 255},  // R and B above 0xFFFFFF
        {255, 16, 255, 16},    // G below 0
        {0, 255, 0, 255},      // G above
        {128, 16, 128, 16},    // black: 0 without being limited
        {128, 0, 128, 235},    // white
        {128, 16, 127, 16},    // R limited, within -5 %
        {128, 235, 130, 235},  // R limited, within 105 %
    };
    for (size_t i = 0; i < 8; ++i)
        for (size_t at = i * 37; at < frame.size() / 4; at += 97) std::copy(planted[i], planted[i] + 4, &frame[4 * at]);
    return frame;
}

struct counted {
    int min[3] = {-1, -1, -1}, max[3] = {-1, -1, -1};
    uint64_t sum[3] = {}, count[3] = {}, below[3] = {}, above[3] = {}, low[3] = {}, high[3] = {}, clipped = 0;
    uint64_t gamut_low[3] = {}, gamut_high[3] = {}, out_of_gamut = 0;  // below -5 %, above 105 % of 255
    uint32_t histogram[6][256] = {};
};

// The sums as written down, in 64 bits.
long long sum_of(int channel, int cb, int y, int cr) {
    const long long luma = 76310LL * std::max(y - 16, 0), u = cb - 128, v = cr - 128;
    return channel == 0 ? luma + 104635 * v : channel == 1 ? luma - 53294 * v - 25690 * u : luma + 132278 * u;
}
// EBU R 103's range, -5 % to 105 % of 255, as sums.
const long long r103_low = -12.75 * 65536, r103_high = 267.75 * 65536;
int sample_of(long long sum) { return sum > 0xFFFFFF ? 255 : sum > 0xFFFF ? static_cast<int>(sum >> 16) : 0; }

counted count(const std::vector<uint8_t>& frame, size_t delivered, frame_region g) {
    counted c;
    for (int r = g.y; r < g.y + g.height; ++r) {
        for (int x = g.x; x < g.x + g.width; x += 2) {
            const size_t at = 2 * (static_cast<size_t>(r) * width + static_cast<size_t>(x));
            if (at + 4 > delivered) continue;
            const int cb = frame[at], cr = frame[at + 2];
            for (int i = 0; i < 4; ++i) {
                const int channel = i % 2 ? 0 : i == 0 ? 1 : 2, level = frame[at + static_cast<size_t>(i)];
                c.min[channel] = c.min[channel] < 0 ? level : std::min(c.min[channel], level);
                c.max[channel] = std::max(c.max[channel], level);
                c.sum[channel] += static_cast<uint64_t>(level);
                ++c.count[channel];
                c.below[channel] += level < 16;
                c.above[channel] += level > (channel == 0 ? 235 : 240);
                ++c.histogram[channel][level];
            }
            for (int y : {frame[at + 1], frame[at + 3]}) {
                bool limited = false, outside = false;
                for (int channel = 0; channel < 3; ++channel) {
                    const long long sum = sum_of(channel, cb, y, cr);
                    c.low[channel] += sum < 0;
                    c.high[channel] += sum > 0xFFFFFF;
                    c.gamut_low[channel] += sum < r103_low;
                    c.gamut_high[channel] += sum > r103_high;
                    limited = limited || sum < 0 || sum > 0xFFFFFF;
                    outside = outside || sum < r103_low || sum > r103_high;
                    ++c.histogram[3 + channel][sample_of(sum)];
                }
                c.clipped += limited;
                c.out_of_gamut += outside;
            }
        }
    }
    return c;
}

std::vector<uint8_t> rgba_of(const std::vector<uint8_t>& frame) {
    std::vector<uint8_t> rgba(4 * width * height);
    for (size_t r = 0; r < height; ++r) uyvy_to_rgba(&frame[2 * width * r], width, &rgba[4 * width * r]);
    return rgba;
}

TEST(inspect_frame, every_figure_is_the_plain_count) {
    const std::vector<uint8_t> frame = limiting_frame(), rgba = rgba_of(frame);
    struct {
        const char* name;
        frame_region region;
        size_t delivered;
    } cases[] = {
        {"whole frame", {0, 0, width, height}, frame.size()},
        {"rectangle", {6, 10, 30, 17}, frame.size()},
        {"one row", {0, 21, width, 1}, frame.size()},
        {"cut short mid-pair", {0, 0, width, height}, 2 * width * 30 + 202},
        {"rectangle past the end", {6, 10, 30, 30}, 2 * width * 30 + 202},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const frame_statistics s = inspect_uyvy(frame.data(), c.delivered, width, height, c.region);
        const counted want = count(frame, c.delivered, c.region);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_EQ(s.levels[channel].min, want.min[channel]);
            EXPECT_EQ(s.levels[channel].max, want.max[channel]);
            EXPECT_EQ(s.levels[channel].sum, want.sum[channel]);
            EXPECT_EQ(s.levels[channel].count, want.count[channel]);
            EXPECT_EQ(s.below[channel], want.below[channel]);
            EXPECT_EQ(s.above[channel], want.above[channel]);
            EXPECT_EQ(s.low[channel], want.low[channel]) << "channel " << channel;
            EXPECT_EQ(s.high[channel], want.high[channel]) << "channel " << channel;
            EXPECT_EQ(s.gamut_low[channel], want.gamut_low[channel]) << "channel " << channel;
            EXPECT_EQ(s.gamut_high[channel], want.gamut_high[channel]) << "channel " << channel;
        }
        EXPECT_EQ(s.clipped_pixels, want.clipped);
        EXPECT_EQ(s.out_of_gamut_pixels, want.out_of_gamut);
        EXPECT_EQ(s.cut_short, c.delivered < frame.size() && c.region.y + c.region.height > 30);
        frame_histograms h;
        histograms_of(canonical_uyvy(frame.data(), c.delivered, width, height).frame, rgba.data(), c.region, h);
        EXPECT_EQ(h.levels, 256);
        for (int channel = 0; channel < 6; ++channel)
            for (int level = 0; level < 256; ++level)
                ASSERT_EQ(h.counts[channel][level], want.histogram[channel][level])
                    << "channel " << channel << " level " << level;
    }
    // The fixture limits every channel both ways, and holds sums of 0 to
    // 0xFFFF that are not limited.
    const counted whole = count(frame, frame.size(), {0, 0, width, height});
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_GT(whole.low[channel], 0u);
        EXPECT_GT(whole.high[channel], 0u);
    }
    // and pixels limited within the gamut as well as outside it.
    EXPECT_GT(whole.clipped, whole.out_of_gamut);
    EXPECT_GT(whole.out_of_gamut, 0u);
}

TEST(inspect_frame, the_clip_map_marks_each_pixel_by_its_limits) {
    const std::vector<uint8_t> frame = limiting_frame(), rgba = rgba_of(frame);
    struct {
        gamut_check check;
        long long least, most;
    } checks[] = {{gamut_check::exact, 0, 0xFFFFFF}, {gamut_check::r103, r103_low, r103_high}};
    for (const auto& c : checks) {
        SCOPED_TRACE(c.check == gamut_check::exact ? "exact" : "r103");
        std::vector<uint8_t> map(4 * width * height);
        clip_map(canonical_uyvy(frame.data(), frame.size(), width, height).frame, rgba.data(), bt601_matrix, c.check,
                 map.data());
        size_t seen[4] = {};
        for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
            const size_t pair = 4 * (i / 2);
            bool low = false, high = false;
            for (int channel = 0; channel < 3; ++channel) {
                const long long sum = sum_of(channel, frame[pair], frame[pair + 1 + 2 * (i % 2)], frame[pair + 2]);
                low = low || sum < c.least;
                high = high || sum > c.most;
            }
            const uint8_t* want = low && high ? clip_both_colour : low ? clip_low_colour : high ? clip_high_colour
                                                                                                 : clip_none_colour;
            ++seen[low && high ? 3 : low ? 1 : high ? 2 : 0];
            ASSERT_EQ(0, memcmp(&map[4 * i], want, 4)) << "pixel " << i;
        }
        for (size_t kind = 0; kind < 4; ++kind) EXPECT_GT(seen[kind], 0u) << "kind " << kind;
    }
}

// 75% colour bars are a legal signal: limited in places by the rounding of
// their levels, outside EBU R 103's range nowhere.
TEST(inspect_frame, the_bundled_bars_are_limited_in_places_and_in_gamut_everywhere) {
    FILE* in = fopen(EXAMPLES_DIR "/colorbars_720x480.uyvy", "rb");
    ASSERT_NE(in, nullptr);
    std::vector<uint8_t> bars(2 * 720 * 480);
    ASSERT_EQ(fread(bars.data(), 1, bars.size(), in), bars.size());
    fclose(in);
    const frame_statistics s = inspect_uyvy(bars.data(), bars.size(), 720, 480, uyvy_region({}, 720, 480));
    EXPECT_GT(s.clipped_pixels, 0u);
    EXPECT_EQ(s.out_of_gamut_pixels, 0u);
}

TEST(inspect_frame, the_json_carries_the_figures) {
    // One pair: Cb 0, Y 16 and 235, Cr 0 (R and B below 0 on the left; G
    // above 0xFFFFFF and B below 0 on the right); then a pair that did not
    // arrive. The right pixel's B, -0.22 levels, is within R 103's range.
    const std::vector<uint8_t> frame = {0, 16, 0, 235, 9, 9, 9, 9};
    std::vector<uint8_t> rgba(16);
    uyvy_to_rgba(frame.data(), 4, rgba.data());
    const frame_statistics s = inspect_uyvy(frame.data(), 4, 4, 1, uyvy_region({}, 4, 1));
    EXPECT_EQ(statistics_json(s),
              "{\"region\": [0, 0, 4, 1], \"y\": {\"min\": 16, \"max\": 235, \"mean\": 125.50}, "
              "\"cb\": {\"min\": 0, \"max\": 0, \"mean\": 0.00}, \"cr\": {\"min\": 0, \"max\": 0, \"mean\": 0.00}, "
              "\"below\": {\"y\": 0, \"cb\": 1, \"cr\": 1}, \"above\": {\"y\": 0, \"cb\": 0, \"cr\": 0}, "
              "\"clipped_pixels\": 2, \"clipped\": {\"r\": [1, 0], \"g\": [0, 1], \"b\": [2, 0]}, "
              "\"out_of_gamut\": {\"pixels\": 2, \"r\": [1, 0], \"g\": [0, 1], \"b\": [1, 0]}, \"short\": true, "
              "\"format\": \"uyvy\", \"depth\": 8}");
    const frame_statistics none = inspect_uyvy(frame.data(), 0, 4, 1, uyvy_region({}, 4, 1));
    EXPECT_NE(statistics_json(none).find("\"y\": {\"min\": null, \"max\": null, \"mean\": null}"), std::string::npos);
    frame_histograms h;
    histograms_of(canonical_uyvy(frame.data(), 4, 4, 1).frame, rgba.data(), uyvy_region({}, 4, 1), h);
    const std::string json = histograms_json(h);
    EXPECT_EQ(json.substr(0, 13), "{\"y\": [0,0,0,");
    EXPECT_EQ(std::count(json.begin(), json.end(), ','), 6 * 255 + 5);
}

}  // namespace
