// Captures read in bands on every core: the figures of each frame summed
// band by band (the SSIM's windows across bands among them) equal those of
// the whole frame, for captures that end on a frame, inside a row, on a
// band's edge or in a frame's first row, and for a region across bands;
// frames come done in order, each once.
#include <algorithm>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "measures/compare.h"
#include "native/frame_bands.h"
#include "inspection/inspect.h"

namespace {

// Wide enough that a frame is several bands.
const int width = 2048, height = 100;
const size_t row_bytes = 2 * width, frame_bytes = row_bytes * height;

std::string random_bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng() >> 24);
    return out;
}

std::string write_file(const std::string& name, const std::string& data) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << data;
    return path;
}

const uint8_t* bytes_of(const std::string& s, size_t at) { return reinterpret_cast<const uint8_t*>(s.data()) + at; }

struct streamed {
    std::vector<std::string> figures;  // a frame's JSON, in the order done
    std::vector<long long> order;
    int most_bands = 0;                // bands of a frame
    bool ok = false;
};

streamed compare_in_bands(const std::string& a, const std::string& b, frame_region region, long long frames = 0) {
    capture ca, cb;
    EXPECT_TRUE(open_capture(write_file("bands_a.uyvy", a).c_str(), ca));
    EXPECT_TRUE(open_capture(write_file("bands_b.uyvy", b).c_str(), cb));
    streamed out;
    frame_difference sums[band_frame_slots];
    int bands[band_frame_slots] = {};
    for (frame_difference& d : sums) d = no_difference();
    std::mutex lock;
    capture* const both[2] = {&ca, &cb};
    out.ok = stream_bands(
        both, 2, width, height, frames, ssim_rows_before,
        [&](const frame_band& band) {
            frame_difference d = no_difference();
            const bool done = add_band_difference(band.bytes[0], band.bytes[1], width, region, band.first_row,
                                                  band.rows, std::min(band.delivered[0], band.delivered[1]), d) &&
                              add_band_ssim(band.bytes[0], band.bytes[1], width, region, band.first_row, band.rows,
                                            d.ssim);
            std::lock_guard<std::mutex> hold(lock);
            add_difference(sums[band.slot], d);
            ++bands[band.slot];
            return done;
        },
        [&](long long frame, int slot, const size_t*) {
            std::lock_guard<std::mutex> hold(lock);
            sums[slot].with_ssim = true;
            out.figures.push_back(comparison_json(frame + 1, sums[slot]));
            out.order.push_back(frame);
            out.most_bands = std::max(out.most_bands, bands[slot]);
            sums[slot] = no_difference();
            bands[slot] = 0;
        });
    close_capture(ca);
    close_capture(cb);
    return out;
}

// The whole frames' figures, frame by frame while both have bytes, up to a
// frame that either cuts short.
std::vector<std::string> compare_whole(const std::string& a, const std::string& b, frame_region region) {
    std::vector<std::string> out;
    for (size_t at = 0; at < a.size() && at < b.size(); at += frame_bytes) {
        frame_difference d;
        const size_t da = std::min(frame_bytes, a.size() - at), db = std::min(frame_bytes, b.size() - at);
        EXPECT_TRUE(compare_frames(bytes_of(a, at), da, bytes_of(b, at), db, width, height, region, true, d));
        out.push_back(comparison_json(static_cast<long long>(out.size() + 1), d));
        if (da < frame_bytes || db < frame_bytes) break;
    }
    return out;
}

TEST(stream_bands, each_frame_compared_in_bands_is_the_whole_frame_compared) {
    const std::string a = random_bytes(3 * frame_bytes, 1);
    std::string b = a;
    for (size_t i = 0; i < b.size(); i += 4099) b[i] = static_cast<char>(b[i] ^ static_cast<char>(i % 7 + 1));
    const frame_region whole = region_in_frame({}, width, height);
    struct {
        const char* what;
        std::string b;
        frame_region region;
    } cases[] = {
        {"equal", a, whole},
        {"differing", b, whole},
        {"B cut inside a row of its second band", b.substr(0, frame_bytes + 40 * row_bytes + 100), whole},
        {"B cut where a band ends", b.substr(0, frame_bytes + 32 * row_bytes), whole},
        {"B cut inside a frame's first row", b.substr(0, 2 * frame_bytes + 10), whole},
        {"B one frame longer", b + random_bytes(frame_bytes, 2), whole},
        {"a region across bands", b, region_in_frame({301, 20, 900, 50}, width, height)},
        {"a region and B cut inside it", b.substr(0, frame_bytes + 40 * row_bytes + 700),
         region_in_frame({301, 20, 900, 50}, width, height)},
    };
    for (const auto& c : cases) {
        const streamed got = compare_in_bands(a, c.b, c.region);
        EXPECT_TRUE(got.ok) << c.what;
        EXPECT_EQ(got.figures, compare_whole(a, c.b, c.region)) << c.what;
        for (size_t n = 0; n < got.order.size(); ++n) EXPECT_EQ(got.order[n], static_cast<long long>(n)) << c.what;
        EXPECT_GT(got.most_bands, 1) << c.what << ": the frames should span bands";
    }
    // A short B with no difference in what it holds still differs where its
    // cut row is filled from the row before: the case is not trivial.
    const std::vector<std::string> cut = compare_whole(a, a.substr(0, frame_bytes + 40 * row_bytes + 100), whole);
    EXPECT_NE(cut.back().find("\"differing_pixels\": "), std::string::npos);
    EXPECT_EQ(cut.back().find("\"differing_pixels\": 0,"), std::string::npos);
    // A limit of frames.
    const streamed two = compare_in_bands(a, b, whole, 2);
    const std::vector<std::string> all = compare_whole(a, b, whole);
    EXPECT_EQ(two.figures, std::vector<std::string>(all.begin(), all.begin() + 2));
}

TEST(stream_bands, each_frame_inspected_in_bands_is_the_whole_frame_inspected) {
    const std::string a = random_bytes(2 * frame_bytes + 45 * row_bytes + 300, 3);
    for (const frame_region region : {region_in_frame({}, width, height), region_in_frame({301, 20, 900, 50}, width, height)}) {
        capture c;
        ASSERT_TRUE(open_capture(write_file("bands_one.uyvy", a).c_str(), c));
        statistics_sums sums[band_frame_slots];
        for (statistics_sums& s : sums) s = no_statistics_sums();
        std::mutex lock;
        std::vector<std::string> got;
        capture* const one[1] = {&c};
        EXPECT_TRUE(stream_bands(
            one, 1, width, height, 0, 0,
            [&](const frame_band& band) {
                statistics_sums s = no_statistics_sums();
                add_band_statistics(band.bytes[0], band.delivered[0], width, region, band.first_row, band.rows, s);
                std::lock_guard<std::mutex> hold(lock);
                add_statistics(sums[band.slot], s);
                return true;
            },
            [&](long long, int slot, const size_t* delivered) {
                got.push_back(statistics_json(statistics_of(sums[slot], region)) + " " + std::to_string(delivered[0]));
                sums[slot] = no_statistics_sums();
            }));
        close_capture(c);
        std::vector<std::string> want;
        for (size_t at = 0; at < a.size(); at += frame_bytes) {
            const size_t delivered = std::min(frame_bytes, a.size() - at);
            want.push_back(statistics_json(inspect_frame(bytes_of(a, at), delivered, width, region)) + " " +
                           std::to_string(delivered));
        }
        EXPECT_EQ(got, want);
    }
}

TEST(stream_bands, a_failed_band_stops_the_stream_with_no_frame_after_it) {
    const std::string a = random_bytes(4 * frame_bytes, 4);
    capture c;
    ASSERT_TRUE(open_capture(write_file("bands_fail.uyvy", a).c_str(), c));
    std::vector<long long> done;
    capture* const one[1] = {&c};
    EXPECT_FALSE(stream_bands(
        one, 1, width, height, 0, 0, [&](const frame_band& band) { return band.frame != 1 || band.first_row == 0; },
        [&](long long frame, int, const size_t*) { done.push_back(frame); }));
    close_capture(c);
    EXPECT_LE(done.size(), 1u);
    EXPECT_EQ(std::find(done.begin(), done.end(), 1), done.end());
}

}  // namespace
