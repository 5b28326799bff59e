// Captures read in bands on every core: the figures of each frame summed
// band by band (the SSIM's windows across bands among them) equal those of
// the whole frame, for captures of packed, planar and 10-bit formats, with
// padded rows and headers, that end on a frame, inside a row, on a band's
// edge or in a frame's first row, and for a region across bands; frames
// come done in order, each once.
#include <algorithm>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_packers.h"
#include "inspection/inspect.h"
#include "measures/compare.h"
#include "native/frame_bands.h"
#include "test_folder.h"

namespace {

// Wide enough that a frame is several bands.
const int width = 2048, height = 100;

// Named for the running case too: the cases of one test may run at once.
std::string write_file(const std::string& name, const std::string& data) {
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    std::string file = name + "_" + t->name();
    std::replace(file.begin(), file.end(), '/', '_');
    const std::string path = test_folder() + file;
    std::ofstream(path, std::ios::binary) << data;
    return path;
}

// How a capture of the format lies: its own stride or a padded one, and a
// frame header and file header or none.
struct layout_case {
    pixel_format format;
    long long padding, frame_header, file_header;
};
void PrintTo(const layout_case& c, std::ostream* out) { *out << format_name(c.format); }

frame_layout layout_of(const layout_case& c) {
    frame_layout l;
    std::string why;
    const long long stride = c.padding == 0 ? 0 : static_cast<long long>(natural_stride(c.format, width)) + c.padding;
    EXPECT_TRUE(make_layout(c.format, width, height, stride, c.frame_header, c.file_header, l, why)) << why;
    return l;
}

// Frames of random samples, each after its header, after the file's.
std::string capture_of(const layout_case& c, const frame_layout& l, int frames, unsigned seed) {
    std::string out(static_cast<size_t>(c.file_header), 'F');
    for (int n = 0; n < frames; ++n) {
        out += std::string(static_cast<size_t>(c.frame_header), 'H');
        out += pack_frame(c.format,
                          random_planar(width, height, l.depth, seed + static_cast<unsigned>(n), sampling_of(c.format)),
                          l.stride[0]);
    }
    return out;
}

struct streamed {
    std::vector<std::string> figures;  // a frame's JSON, in the order done
    std::vector<long long> order;
    int most_bands = 0;                // bands of a frame
    bool ok = false;
};

streamed compare_in_bands(const frame_layout& l, const std::string& a, const std::string& b, frame_region region,
                          long long frames = 0) {
    capture ca, cb;
    EXPECT_TRUE(open_capture(write_file("bands_a", a).c_str(), ca));
    EXPECT_TRUE(open_capture(write_file("bands_b", b).c_str(), cb));
    streamed out;
    frame_difference sums[band_frame_slots];
    int bands[band_frame_slots] = {};
    for (frame_difference& d : sums) d = no_difference(l, l);
    std::mutex lock;
    capture* const both[2] = {&ca, &cb};
    const frame_layout* const layouts[2] = {&l, &l};
    out.ok = stream_bands(
        both, layouts, 2, l.depth, frames, ssim_rows_before(l),
        [&](const frame_band& band) {
            frame_difference d = no_difference(l, l);
            const bool done = add_band_difference(band.bands[0], band.bands[1], region, bt709_matrix, d) &&
                              add_band_ssim(band.bands[0], band.bands[1], region, d.ssim);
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
            sums[slot] = no_difference(l, l);
            bands[slot] = 0;
        });
    close_capture(ca);
    close_capture(cb);
    return out;
}

// The frames of a capture as whole frames in memory: each one's bytes
// after its header, and how many arrived.
std::vector<whole_frame> frames_of_bytes(const frame_layout& l, const std::string& bytes) {
    std::vector<whole_frame> frames;
    for (uint64_t n = 0;; ++n) {
        uint64_t at = 0;
        frame_start(l, n, at);
        if (at >= bytes.size()) break;
        frames.push_back({&l, reinterpret_cast<const uint8_t*>(bytes.data()) + at,
                          std::min<size_t>(l.frame_bytes, bytes.size() - static_cast<size_t>(at))});
    }
    return frames;
}

// The whole frames' figures, frame by frame while both have bytes, up to a
// frame that either cuts short.
std::vector<std::string> compare_whole(const frame_layout& l, const std::string& a, const std::string& b,
                                       frame_region region) {
    std::vector<std::string> out;
    const std::vector<whole_frame> fa = frames_of_bytes(l, a), fb = frames_of_bytes(l, b);
    for (size_t n = 0; n < fa.size() && n < fb.size(); ++n) {
        frame_difference d;
        EXPECT_TRUE(compare_frames(fa[n], fb[n], region, true, bt709_matrix, d));
        out.push_back(comparison_json(static_cast<long long>(n + 1), d));
        if (fa[n].delivered < l.frame_bytes || fb[n].delivered < l.frame_bytes) break;
    }
    return out;
}

class in_bands : public ::testing::TestWithParam<layout_case> {};

TEST_P(in_bands, each_frame_compared_in_bands_is_the_whole_frame_compared) {
    const layout_case& c = GetParam();
    const frame_layout l = layout_of(c);
    const std::string a = capture_of(c, l, 3, 1);
    std::string b = a;
    for (size_t i = static_cast<size_t>(c.file_header) + 4099; i < b.size(); i += 4099)
        b[i] = static_cast<char>(b[i] ^ static_cast<char>(i % 7 + 1));
    // Places in frame 1 and 2 of B: past its header and the frame header.
    const auto in_frame = [&](int n, size_t offset) {
        uint64_t at = 0;
        frame_start(l, static_cast<uint64_t>(n), at);
        return b.substr(0, static_cast<size_t>(at) + offset);
    };
    const frame_region whole = region_in_frame({}, width, height, l.sampling);
    const frame_region part = region_in_frame({301, 21, 900, 50}, width, height, l.sampling);
    struct {
        const char* what;
        std::string b;
        frame_region region;
    } cases[] = {
        {"equal", a, whole},
        {"differing", b, whole},
        {"B cut inside a row of its second band", in_frame(1, 40 * l.stride[0] + 100), whole},
        {"B cut where a band might end", in_frame(1, 32 * l.stride[0]), whole},
        {"B cut inside a frame's first row", in_frame(2, 10), whole},
        {"B cut past its first plane", in_frame(1, l.planes > 1 ? l.plane_offset[1] + 3 * l.stride[1] + 5 : 0), whole},
        {"B one frame longer", b + capture_of({c.format, c.padding, c.frame_header, 0}, l, 1, 2), whole},
        {"a region across bands", b, part},
        {"a region and B cut inside it", in_frame(1, 40 * l.stride[0] + 700), part},
    };
    for (const auto& k : cases) {
        const streamed got = compare_in_bands(l, a, k.b, k.region);
        EXPECT_TRUE(got.ok) << k.what;
        EXPECT_EQ(got.figures, compare_whole(l, a, k.b, k.region)) << k.what;
        for (size_t n = 0; n < got.order.size(); ++n) EXPECT_EQ(got.order[n], static_cast<long long>(n)) << k.what;
        EXPECT_GT(got.most_bands, 1) << k.what << ": the frames should span bands";
    }
    // A short B with no difference in what it holds: its frame is compared
    // over the rows whole in both, which do not differ, and said short.
    const std::vector<std::string> cut =
        compare_whole(l, a, a.substr(0, a.size() - l.frame_bytes + 40 * l.stride[0] + 100), whole);
    EXPECT_NE(cut.back().find("\"differing_pixels\": 0,"), std::string::npos) << cut.back();
    EXPECT_NE(cut.back().find("\"short\": true"), std::string::npos) << cut.back();
    // A limit of frames.
    const streamed two = compare_in_bands(l, a, b, whole, 2);
    const std::vector<std::string> all = compare_whole(l, a, b, whole);
    EXPECT_EQ(two.figures, std::vector<std::string>(all.begin(), all.begin() + 2));
}

TEST_P(in_bands, each_frame_inspected_in_bands_is_the_whole_frame_inspected) {
    const layout_case& c = GetParam();
    const frame_layout l = layout_of(c);
    std::string a = capture_of(c, l, 3, 3);
    a.resize(a.size() - l.frame_bytes / 2);
    for (const frame_region region :
         {region_in_frame({}, width, height, l.sampling), region_in_frame({301, 21, 900, 50}, width, height, l.sampling)}) {
        capture cap;
        ASSERT_TRUE(open_capture(write_file("bands_one", a).c_str(), cap));
        statistics_sums sums[band_frame_slots];
        for (statistics_sums& s : sums) s = no_statistics_sums(l);
        std::mutex lock;
        std::vector<std::string> got;
        capture* const one[1] = {&cap};
        const frame_layout* const layouts[1] = {&l};
        EXPECT_TRUE(stream_bands(
            one, layouts, 1, l.depth, 0, 0,
            [&](const frame_band& band) {
                statistics_sums s = no_statistics_sums(l);
                add_band_statistics(band.bands[0], region, bt709_matrix, s);
                std::lock_guard<std::mutex> hold(lock);
                add_statistics(sums[band.slot], s);
                return true;
            },
            [&](long long, int slot, const size_t* delivered) {
                got.push_back(statistics_json(statistics_of(sums[slot], region)) + " " + std::to_string(delivered[0]));
                sums[slot] = no_statistics_sums(l);
            }));
        close_capture(cap);
        std::vector<std::string> want;
        for (const whole_frame& f : frames_of_bytes(l, a))
            want.push_back(statistics_json(inspect_frame(f, region, bt709_matrix)) + " " + std::to_string(f.delivered));
        EXPECT_EQ(got, want);
    }
}

INSTANTIATE_TEST_SUITE_P(layouts, in_bands,
                         ::testing::Values(layout_case{pixel_format::uyvy, 0, 0, 0},
                                           layout_case{pixel_format::uyvy, 64, 16, 100},
                                           layout_case{pixel_format::yuy2, 0, 0, 0},
                                           layout_case{pixel_format::i422, 64, 0, 7},
                                           layout_case{pixel_format::v210, 0, 0, 0},
                                           layout_case{pixel_format::p210, 0, 12, 0},
                                           layout_case{pixel_format::uyvp, 0, 0, 0},
                                           layout_case{pixel_format::nv12, 0, 0, 0},
                                           layout_case{pixel_format::i420, 64, 0, 7},
                                           layout_case{pixel_format::p010, 0, 12, 0},
                                           layout_case{pixel_format::i444, 0, 0, 0},
                                           layout_case{pixel_format::v410, 0, 16, 0},
                                           layout_case{pixel_format::gray10, 64, 0, 0}),
                         [](const auto& test_info) {
                             const layout_case& c = test_info.param;
                             return std::string(format_name(c.format)) + (c.padding != 0 ? "_padded" : "") +
                                    (c.frame_header != 0 || c.file_header != 0 ? "_headers" : "");
                         });

TEST(stream_bands, a_failed_band_stops_the_stream_with_no_frame_after_it) {
    const frame_layout l = uyvy_layout(width, height);
    const std::string a(4 * l.frame_bytes, 'x');
    capture c;
    ASSERT_TRUE(open_capture(write_file("bands_fail", a).c_str(), c));
    std::vector<long long> done;
    capture* const one[1] = {&c};
    const frame_layout* const layouts[1] = {&l};
    EXPECT_FALSE(stream_bands(
        one, layouts, 1, 8, 0, 0, [&](const frame_band& band) { return band.frame != 1 || band.first_row == 0; },
        [&](long long frame, int, const size_t*) { done.push_back(frame); }));
    close_capture(c);
    EXPECT_LE(done.size(), 1u);
    EXPECT_EQ(std::find(done.begin(), done.end(), 1), done.end());
}

}  // namespace
