// The page's frame-size suggestions: the bundled samples under their right
// and wrong sizes, and captures of several frames of natural pictures that
// move a little from frame to frame, where the file's size cannot tell the
// height (or anything) and the content must.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_process.h"
#include "capture_packers.h"
#include "inspection/suggest_sizes.h"
#include "y4m.h"

namespace {

const std::string colorbars = read_file(EXAMPLES_DIR "/colorbars_720x480.uyvy");
const std::string wizard = read_file(EXAMPLES_DIR "/wizard_480x640.uyvy");

// The whole ranking as the page runs it: the head, then the ranges it asks
// for, read from the file's bytes.
size_ranking rank(const std::string& name, const std::string& bytes, size_t most = 8) {
    const long long size = static_cast<long long>(bytes.size());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t head = std::min(bytes.size(), suggest_head_bytes);
    std::string probes;
    for (const byte_range& r : size_probes(name, size, data, head))
        probes += bytes.substr(static_cast<size_t>(r.offset), r.bytes);
    return suggest_sizes(name, size, data, head, reinterpret_cast<const uint8_t*>(probes.data()), probes.size(),
                         most);
}

std::vector<size_suggestion> suggest(const std::string& name, const std::string& bytes) {
    return rank(name, bytes).sizes;
}

// Where width x height stands among the suggestions (0 is first), or -1.
int rank_of(const std::vector<size_suggestion>& suggestions, int width, int height) {
    for (size_t i = 0; i < suggestions.size(); ++i)
        if (suggestions[i].width == width && suggestions[i].height == height) return static_cast<int>(i);
    return -1;
}

std::string listing(const std::vector<size_suggestion>& suggestions) {
    std::string text;
    for (const size_suggestion& s : suggestions)
        text += std::string(format_name(s.format)) + " " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                " (" + std::to_string(s.score) + ") ";
    return text;
}

// Natural pictures of any size, moving by `shift` pixels a frame: the
// wizard sample scaled to the size, or a landscape of soft shapes and fine
// grain made from a seed. Each frame is packed 4:2:2.
using scene = std::string (*)(int width, int height, int frame, unsigned seed);

std::string wizard_scene(int width, int height, int frame, unsigned) {
    // The wizard and a little of the ground around him (source pixels 40 to
    // 440 across, 40 to 600 down), drifting right and down, bilinear.
    std::string out(2 * static_cast<size_t>(width) * static_cast<size_t>(height), '\0');
    auto luma = [](int x, int y) { return static_cast<uint8_t>(wizard[static_cast<size_t>(y) * 960 + 2 * static_cast<size_t>(x) + 1]); };
    for (int y = 0; y < height; ++y) {
        const double sy = 40 + 0.3 * frame + y * 560.0 / height;
        const int y0 = static_cast<int>(sy);
        const double fy = sy - y0;
        for (int x = 0; x < width; ++x) {
            const double sx = 40 + 0.7 * frame + x * 400.0 / width;
            const int x0 = static_cast<int>(sx);
            const double fx = sx - x0;
            const double level = (1 - fy) * ((1 - fx) * luma(x0, y0) + fx * luma(x0 + 1, y0)) +
                                 fy * ((1 - fx) * luma(x0, y0 + 1) + fx * luma(x0 + 1, y0 + 1));
            const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 2;
            out[at] = wizard[static_cast<size_t>(y0) * 960 + 4 * static_cast<size_t>(x0 / 2) + (x % 2 == 0 ? 0 : 2)];
            out[at + 1] = static_cast<char>(static_cast<int>(level + 0.5));
        }
    }
    return out;
}

std::string landscape_scene(int width, int height, int frame, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> phase(0, 6.283), scale(0.5, 3);
    double a[6], b[6], c[6];
    for (int i = 0; i < 6; ++i) a[i] = phase(rng), b[i] = scale(rng), c[i] = scale(rng);
    std::mt19937 grain(seed + static_cast<unsigned>(frame));
    std::string out(2 * static_cast<size_t>(width) * static_cast<size_t>(height), '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = (x + frame) / 97.0, v = y / 89.0;
            double level = 0;
            for (int i = 0; i < 6; ++i) level += std::sin(b[i] * u + c[i] * v + a[i] + std::sin(v * c[i]));
            const int luma = std::clamp(static_cast<int>(126 + 16 * level) + static_cast<int>(grain() % 5), 16, 235);
            const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 2;
            out[at] = static_cast<char>(x % 2 == 0 ? 128 + 20 * std::sin(u + a[0]) : 128 + 20 * std::cos(v + a[1]));
            out[at + 1] = static_cast<char>(luma);
        }
    }
    return out;
}

std::string capture(scene make, int width, int height, int frames, unsigned seed = 1) {
    std::string bytes;
    for (int f = 0; f < frames; ++f) bytes += make(width, height, f, seed);
    return bytes;
}

TEST(suggest_sizes, ranks_the_right_size_of_the_bundled_samples) {
    struct {
        std::string name;
        const std::string& bytes;
        int width, height;
        int rank;  // where the right size must stand
    } cases[] = {
        {"colorbars_720x480.uyvy", colorbars, 720, 480, 0},
        {"capture.uyvy", colorbars, 720, 480, 0},  // bars: every row alike; the width's shear decides
        {"wizard_480x640.uyvy", wizard, 480, 640, 0},
        {"frame.yuv", wizard, 480, 640, 0},  // the content alone
        // A name that says a wrong size of which the file holds whole frames
        // is still what the person wrote: first, and the content's size
        // right after it.
        {"wizard_640x480.uyvy", wizard, 480, 640, 1},
        {"bars-360x960.uyvy", colorbars, 720, 480, 1},
    };
    for (const auto& c : cases) {
        const std::vector<size_suggestion> got = suggest(c.name, c.bytes);
        EXPECT_EQ(rank_of(got, c.width, c.height), c.rank) << c.name << ": " << listing(got);
    }
    EXPECT_EQ(rank_of(suggest("wizard_640x480.uyvy", wizard), 640, 480), 0);
}

TEST(suggest_sizes, reads_sizes_in_the_forms_names_give_them) {
    const std::string frame(2 * 64 * 48, '\x80');
    struct {
        std::string name;
        int width, height;
    } cases[] = {
        {"1920x1080", 1920, 1080},
        {"cap_720x576_3.uyvy", 720, 576},
        {"640x480-take2.yuv", 640, 480},
        {"/captures/sensor_1280X720.raw", 1280, 720},
    };
    for (const auto& c : cases) {
        const size_ranking got = rank(c.name, frame);
        ASSERT_FALSE(got.sizes.empty()) << c.name;
        EXPECT_EQ(got.sizes[0].width, c.width) << c.name;
        EXPECT_EQ(got.sizes[0].height, c.height) << c.name;
        EXPECT_FALSE(got.guess) << c.name;
    }
    // Odd widths and numbers too long to be sizes are no suggestions.
    EXPECT_EQ(rank_of(suggest("cam_719x480.uyvy", frame), 719, 480), -1);
    EXPECT_EQ(rank_of(suggest("shot_20261215x1.uyvy", frame), 20261215, 1), -1);
}

// A size in the name that cannot be a frame size ranks below every size that
// can; a fitting one still comes first, even when the capture ends in a
// short frame.
TEST(suggest_sizes, names_that_cannot_be_the_frame_size_rank_below_those_that_can) {
    const std::string frames = capture(landscape_scene, 1280, 960, 2);
    std::vector<size_suggestion> got = rank("sensor_4x3_1280x960.yuv", frames, 1000).sizes;
    EXPECT_EQ(rank_of(got, 1280, 960), 0) << listing(got);
    // Every format's 4 x 3 (the content cannot tell UYVY from VYUY here)
    // comes after every size that fits.
    ASSERT_FALSE(got.back().fits);
    const auto first_unfit = std::find_if(got.begin(), got.end(), [](const size_suggestion& s) { return !s.fits; });
    EXPECT_TRUE(std::all_of(first_unfit, got.end(), [](const size_suggestion& s) { return s.width == 4 && s.height == 3; }))
        << listing(got);
    EXPECT_NE(rank_of(got, 4, 3), -1) << listing(got);
    got = rank("thumb_8x8.yuv", frames, 64).sizes;
    EXPECT_NE(rank_of(got, 8, 8), 0) << listing(got);

    // Two frames and 1000 bytes of a third.
    const std::string cut = capture(wizard_scene, 720, 576, 3).substr(0, 2 * 2 * 720 * 576 + 1000);
    got = suggest("cam_720x576.uyvy", cut);
    EXPECT_EQ(rank_of(got, 720, 576), 0) << listing(got);
}

// Frames whose halves look alike (rows half a frame apart nearly as alike
// as a frame apart): the name's size still comes first; and without a
// name, whole frames alike a frame apart outrank the single frame of a
// common size that the same bytes make (2560 x 1440).
TEST(suggest_sizes, a_named_size_and_whole_frames_alike_outrank_a_repeating_half) {
    std::string frames;
    for (int f = 0; f < 3; ++f) {
        const std::string half = landscape_scene(1280, 480, f, 3);
        frames += half + half.substr(0, half.size() - 2 * 1280 * 8) + std::string(2 * 1280 * 8, '\x50');
    }
    std::vector<size_suggestion> got = suggest("take_1280x960.raw", frames);
    EXPECT_EQ(rank_of(got, 1280, 960), 0) << listing(got);
    got = suggest("take.raw", frames);
    EXPECT_NE(rank_of(got, 2560, 1440), 0) << listing(got);
}

// A size the name gives comes first even where the content argues for
// another: three frames of 1280 x 960 named as four of 1280 x 720 (which
// the rows one frame apart refute). Of two sizes in a name the first comes
// first, even where the content is a frame of the second: a 4K frame named
// "a_1920x1080_from_3840x2160" is four 1080p frames to the one who named it.
TEST(suggest_sizes, a_named_size_comes_first_whatever_the_content_says) {
    std::vector<size_suggestion> got = suggest("take_1280x720.raw", capture(wizard_scene, 1280, 960, 3));
    EXPECT_EQ(rank_of(got, 1280, 720), 0) << listing(got);
    EXPECT_TRUE(got[0].named);
    got = suggest("a_1920x1080_from_3840x2160.uyvy", capture(wizard_scene, 3840, 2160, 1));
    EXPECT_EQ(rank_of(got, 1920, 1080), 0) << listing(got);
    EXPECT_EQ(rank_of(got, 3840, 2160), 1) << listing(got);
}

// One width, two common heights, the same number of bytes: 9 frames of
// 1920 x 1200 or 10 of 1920 x 1080. Rows one frame apart tell them apart.
TEST(suggest_sizes, tells_heights_of_one_width_apart_by_rows_one_frame_apart) {
    struct {
        scene make;
        int height, frames;
    } cases[] = {
        {landscape_scene, 1080, 10},
        {landscape_scene, 1200, 9},
        {wizard_scene, 1080, 10},
        {wizard_scene, 1200, 9},
    };
    for (const auto& c : cases) {
        const size_ranking got = rank("capture.uyvy", capture(c.make, 1920, c.height, c.frames));
        EXPECT_EQ(rank_of(got.sizes, 1920, c.height), 0) << c.height << ": " << listing(got.sizes);
        EXPECT_FALSE(got.guess) << c.height;
    }
}

// Three frames of 1280 x 960, a size of no list, and four of the common
// 1280 x 720 are the same bytes: rows one frame apart tell them apart.
TEST(suggest_sizes, three_frames_of_an_uncommon_height_outrank_four_of_a_common_one) {
    for (const scene make : {wizard_scene, landscape_scene}) {
        const size_ranking got = rank("take.raw", capture(make, 1280, 960, 3));
        EXPECT_EQ(rank_of(got.sizes, 1280, 960), 0) << listing(got.sizes);
    }
}

// Natural pictures of sizes no list holds, in files whose names say nothing:
// the content finds the width, and with several frames the height.
TEST(suggest_sizes, finds_an_uncommon_size_from_the_content) {
    struct {
        scene make;
        int width, height, frames;
    } cases[] = {
        {wizard_scene, 462, 598, 1}, {landscape_scene, 374, 410, 1},  {wizard_scene, 258, 350, 1},
        {wizard_scene, 500, 340, 6}, {landscape_scene, 1000, 562, 3}, {landscape_scene, 296, 232, 10},
        {wizard_scene, 856, 484, 2},
    };
    for (const auto& c : cases) {
        const std::vector<size_suggestion> got = suggest("frame0001.raw", capture(c.make, c.width, c.height, c.frames));
        EXPECT_EQ(rank_of(got, c.width, c.height), 0)
            << c.width << "x" << c.height << " x " << c.frames << ": " << listing(got);
    }
}

// Flat or noisy content cannot tell sizes apart: the most used size of which
// the file holds whole frames comes first, said to be a guess.
TEST(suggest_sizes, says_it_guesses_where_the_content_cannot_tell) {
    std::mt19937 rng(7);
    std::string noise(2 * 1920 * 1080, '\0');
    for (char& byte : noise) byte = static_cast<char>(rng());
    struct {
        std::string what;
        std::string bytes;
    } cases[] = {
        {"grey", std::string(2 * 1920 * 1080, '\x80')},
        {"black", std::string(4 * 1920 * 1080, '\x10')},
        {"noise", noise},
    };
    for (const auto& c : cases) {
        const size_ranking got = rank("capture.uyvy", c.bytes);
        ASSERT_FALSE(got.sizes.empty()) << c.what;
        EXPECT_TRUE(got.guess) << c.what << ": " << listing(got.sizes);
        EXPECT_EQ(rank_of(got.sizes, 1920, 1080), 0) << c.what << ": " << listing(got.sizes);
    }
    EXPECT_FALSE(rank("wizard.uyvy", wizard).guess);
}

// A capture of UYVY frames packed again in format f: its samples as they
// are (8-bit formats) or times 4 (10-bit).
std::string repacked(pixel_format f, const std::string& uyvy, int width, int height) {
    const size_t frame = 2 * static_cast<size_t>(width) * static_cast<size_t>(height);
    const int scale = format_depth(f) == 10 ? 4 : 1;
    std::string out;
    for (size_t at = 0; at + frame <= uyvy.size(); at += frame) {
        planar_frame p{width, height, format_depth(f), {}, {}, {}};
        for (size_t i = at; i < at + frame; i += 4) {
            p.cb.push_back(static_cast<uint16_t>(scale * static_cast<uint8_t>(uyvy[i])));
            p.y.push_back(static_cast<uint16_t>(scale * static_cast<uint8_t>(uyvy[i + 1])));
            p.cr.push_back(static_cast<uint16_t>(scale * static_cast<uint8_t>(uyvy[i + 2])));
            p.y.push_back(static_cast<uint16_t>(scale * static_cast<uint8_t>(uyvy[i + 3])));
        }
        out += pack_frame(f, p);
    }
    return out;
}

// Every format of the family, from its content alone: the right format and
// size first. A v210 capture is never offered as UYVY, nor NV16 as I422;
// a name's extension or words say the format.
TEST(suggest_sizes, finds_the_format_with_the_size) {
    const pixel_format formats[] = {pixel_format::uyvy, pixel_format::yuy2, pixel_format::yvyu, pixel_format::vyuy,
                                    pixel_format::nv16, pixel_format::i422, pixel_format::v210, pixel_format::y210,
                                    pixel_format::p210, pixel_format::i422p10, pixel_format::uyvp};
    const struct {
        scene make;
        int width, height, frames;
    } scenes[] = {{wizard_scene, 1280, 720, 3}, {landscape_scene, 1000, 562, 2}};
    for (const auto& sc : scenes) {
        const std::string uyvy = capture(sc.make, sc.width, sc.height, sc.frames);
        for (const pixel_format f : formats) {
            const std::string bytes = repacked(f, uyvy, sc.width, sc.height);
            const size_ranking got = rank("take.raw", bytes);
            SCOPED_TRACE(std::string(format_name(f)) + " " + std::to_string(sc.width) + "x" + std::to_string(sc.height));
            ASSERT_FALSE(got.sizes.empty());
            // Cb and Cr can be told apart only by saturated colours, which
            // these pictures have none of: the order's common form is named.
            pixel_format want = f == pixel_format::vyuy ? pixel_format::uyvy : f == pixel_format::yvyu ? pixel_format::yuy2 : f;
            EXPECT_EQ(format_name(got.sizes[0].format), std::string(format_name(want)));
            EXPECT_EQ(got.sizes[0].width, sc.width);
            EXPECT_EQ(got.sizes[0].height, sc.height);
            for (const size_suggestion& s : got.sizes) {
                if (f == pixel_format::v210) {
                    EXPECT_NE(s.format, pixel_format::uyvy);
                }
                if (f == pixel_format::nv16 && s.width == sc.width && s.height == sc.height) {
                    EXPECT_NE(s.format, pixel_format::i422);
                }
            }
        }
    }
    // The name says the format: an otherwise flat file of it.
    const std::string flat(2 * 640 * 480, '\x80');
    for (const char* name : {"cap.v210", "cam_yuy2.raw", "gpu-p210-take1.yuv", "shot.nv16"}) {
        const size_ranking got = rank(name, flat);
        ASSERT_FALSE(got.sizes.empty()) << name;
        EXPECT_NE(std::string(name).find(format_name(got.sizes[0].format)), std::string::npos) << name;
    }
}

// The probes the ranking asks for lie inside the file, and a ranking whose
// probes did not all arrive still ranks from the rest.
TEST(suggest_sizes, asks_for_ranges_inside_the_file_and_copes_without_them) {
    const std::string frames = capture(landscape_scene, 1920, 1080, 10);
    const auto* data = reinterpret_cast<const uint8_t*>(frames.data());
    const std::vector<byte_range> ranges =
        size_probes("capture.uyvy", static_cast<long long>(frames.size()), data, suggest_head_bytes);
    ASSERT_FALSE(ranges.empty());
    for (const byte_range& r : ranges) EXPECT_LE(r.offset + static_cast<long long>(r.bytes), static_cast<long long>(frames.size()));
    const size_ranking without = suggest_sizes("capture.uyvy", static_cast<long long>(frames.size()), data,
                                               suggest_head_bytes, nullptr, 0, 8);
    EXPECT_NE(rank_of(without.sizes, 1920, 1080), -1);
}

// --- Formats of every sampling, cut-short captures, headers, bars -----------

// The wizard scene's frames as planar samples of format f's sampling and
// depth (10-bit formats: the 8-bit samples times 4).
planar_frame wizard_planar(pixel_format f, int width, int height, int frame) {
    const std::string uyvy = wizard_scene(width, height, frame, 0);
    planar_frame p{width, height, 8, {}, {}, {}};
    for (size_t i = 0; i < uyvy.size(); i += 4) {
        p.cb.push_back(static_cast<uint8_t>(uyvy[i]));
        p.y.push_back(static_cast<uint8_t>(uyvy[i + 1]));
        p.cr.push_back(static_cast<uint8_t>(uyvy[i + 2]));
        p.y.push_back(static_cast<uint8_t>(uyvy[i + 3]));
    }
    p = resampled(p, sampling_of(f));
    return format_depth(f) == 10 ? times_four(p) : p;
}

std::string capture_of(pixel_format f, int width, int height, int frames,
                       planar_frame (*make)(pixel_format, int, int, int) = wizard_planar) {
    std::string bytes;
    for (int i = 0; i < frames; ++i) bytes += pack_frame(f, make(f, width, height, i));
    return bytes;
}

// The format with Cb and Cr the other way round, where there is one.
bool chroma_twins(pixel_format a, pixel_format b) {
    using pf = pixel_format;
    const pf pairs[][2] = {{pf::uyvy, pf::vyuy}, {pf::yuy2, pf::yvyu}, {pf::i420, pf::yv12}, {pf::nv12, pf::nv21}};
    for (const auto& p : pairs)
        if ((a == p[0] && b == p[1]) || (a == p[1] && b == p[0])) return true;
    return false;
}

// The first suggestion is format f at width x height, or its twin with Cb
// and Cr the other way round said to be a guess, as the content of little
// colour cannot tell them apart.
void expect_first(const size_ranking& got, pixel_format f, int width, int height) {
    ASSERT_FALSE(got.sizes.empty());
    const size_suggestion& first = got.sizes[0];
    EXPECT_TRUE(first.format == f || (chroma_twins(first.format, f) && got.guess))
        << format_name(first.format) << ": " << listing(got.sizes);
    EXPECT_EQ(first.width, width) << listing(got.sizes);
    EXPECT_EQ(first.height, height) << listing(got.sizes);
}

// Every format from its content alone, whole and with its last frame cut
// short (by a byte, and by more than a third of a frame), the bytes it
// lacks said: the sampling, planes or interleaved chroma and the frame size
// from how the chroma planes continue and how frames repeat, so that no
// layout of another sampling or of other planes comes before the right one.
class every_format : public ::testing::TestWithParam<pixel_format> {};

TEST_P(every_format, is_found_whole_and_cut_short) {
    const pixel_format f = GetParam();
    const int width = 320, height = 180;
    const std::string whole = capture_of(f, width, height, 3);
    const size_t frame = whole.size() / 3;
    for (const size_t cut : {size_t{0}, size_t{1}, frame * 37 / 100}) {
        SCOPED_TRACE("cut by " + std::to_string(cut));
        const size_ranking got = rank("take.raw", whole.substr(0, whole.size() - cut));
        expect_first(got, f, width, height);
        ASSERT_FALSE(got.sizes.empty());
        EXPECT_EQ(got.sizes[0].frames, 3);
        EXPECT_EQ(got.sizes[0].missing, static_cast<long long>(cut));
    }
}

INSTANTIATE_TEST_SUITE_P(suggest_sizes, every_format, ::testing::ValuesIn(all_formats()),
                         [](const auto& test_info) { return std::string(format_name(test_info.param)); });

// 75 % colour bars as a bars generator lays them out: seven bars over the
// top seven twelfths, then a band of their reverse, then black, white and
// black: rows alike within each band, every frame the same.
planar_frame bars_planar(pixel_format f, int width, int height, int) {
    const int bars[7][3] = {{180, 128, 128}, {168, 44, 136}, {145, 147, 44}, {133, 63, 52},
                            {63, 193, 204},  {51, 109, 212}, {28, 212, 120}};
    planar_frame p{width, height, 8, {}, {}, {}};
    for (int r = 0; r < height; ++r) {
        for (int x = 0; x < width; ++x) {
            const int bar = x * 7 / width;
            const int* ycc = r < height * 7 / 12   ? bars[bar]
                             : r < height * 8 / 12 ? bars[6 - bar]
                                                   : (x * 3 / width == 1 ? bars[0] : nullptr);
            const int y = ycc != nullptr ? ycc[0] : 16, cb = ycc != nullptr ? ycc[1] : 128, cr = ycc != nullptr ? ycc[2] : 128;
            p.y.push_back(static_cast<uint16_t>(y));
            if (x % 2 == 0) {
                p.cb.push_back(static_cast<uint16_t>(cb));
                p.cr.push_back(static_cast<uint16_t>(cr));
            }
        }
    }
    p = resampled(p, sampling_of(f));
    return format_depth(f) == 10 ? times_four(p) : p;
}

// Bars in 4K, whose rows hold two rows of 1920 x 1080 bars side by side,
// and 8-bit bars in 10-bit words, whose low bits are all 0.
TEST(suggest_sizes, finds_colour_bars_in_4k_and_in_10_bit_words) {
    const struct {
        pixel_format f;
        int width, height;
    } cases[] = {{pixel_format::uyvy, 3840, 2160}, {pixel_format::v210, 3840, 2160}, {pixel_format::p210, 1920, 1080},
                 {pixel_format::i422p10, 1920, 1080}, {pixel_format::p010, 1920, 1080}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(format_name(c.f)) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        expect_first(rank("bars.raw", capture_of(c.f, c.width, c.height, 2, bars_planar)), c.f, c.width, c.height);
    }
}

// A YUV4MPEG2 stream's header says its format and size, certain, and its
// frames, the last one cut short said; a header of a colour space not read
// is the reason.
TEST(suggest_sizes, takes_a_yuv4mpeg2_header_as_certain) {
    const std::string frame = pack_frame(pixel_format::i420, wizard_planar(pixel_format::i420, 64, 48, 0));
    std::string stream = "YUV4MPEG2 W64 H48 F25:1 Ip A1:1 C420jpeg\n";
    for (int i = 0; i < 3; ++i) stream += "FRAME\n" + frame;
    size_ranking got = rank("clip.y4m", stream.substr(0, stream.size() - 100));
    ASSERT_EQ(got.sizes.size(), 1u);
    EXPECT_TRUE(got.certain);
    EXPECT_FALSE(got.guess);
    EXPECT_EQ(got.sizes[0].format, pixel_format::i420);
    EXPECT_EQ(got.sizes[0].width, 64);
    EXPECT_EQ(got.sizes[0].height, 48);
    EXPECT_EQ(got.sizes[0].frames, 3);
    EXPECT_EQ(got.sizes[0].missing, 100);
    got = rank("clip.y4m", "YUV4MPEG2 W64 H48 C411\nFRAME\n" + frame);
    EXPECT_TRUE(got.sizes.empty());
    EXPECT_NE(got.why.find("C411"), std::string::npos) << got.why;
}

}  // namespace
