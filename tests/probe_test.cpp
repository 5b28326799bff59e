// uyvyprobe as a process: its figures against the library's own for the
// same bytes (the page's module computes them with the same functions),
// its stats file against ffmpeg's psnr filter, and its command line and
// statuses. UYVYPROBE_TEST_PROGRAM names another build of it to test (a
// foreign one, run under UYVY2PPM_TEST_WRAPPER), held to this machine's
// figures.
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare.h"
#include "inspect.h"
#include "run_process.h"

namespace {

const char* const probe = getenv("UYVYPROBE_TEST_PROGRAM") != nullptr ? getenv("UYVYPROBE_TEST_PROGRAM") : UYVYPROBE;
const int width = 64, height = 48;
const size_t frame_bytes = 2 * width * height;

std::string random_bytes(size_t n, unsigned start) {
    std::mt19937 rng(start);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

std::string write_file(const std::string& name, const std::string& data) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << data;
    return path;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Captures A and B, frame by frame: the fixtures of a difference.
struct pair_of_captures {
    std::vector<std::string> a, b;
};

pair_of_captures fixtures() {
    pair_of_captures p;
    const auto add = [&](const std::string& a, const std::string& b) {
        p.a.push_back(a);
        p.b.push_back(b);
    };
    const std::string base = random_bytes(frame_bytes, 1);
    std::string b = base;
    add(base, base);  // equal frames
    b = base;
    b[2 * (width * 7 + 13) + 1] ^= 0x40;  // one Y sample
    add(base, b);
    b = base;
    b[4 * 100 + 2] ^= 0x11;  // one Cr byte
    add(base, b);
    b = base;
    for (size_t i = 2 * width * 10; i < 2 * width * 11; ++i) b[i] = static_cast<char>(255 - static_cast<uint8_t>(b[i]));
    add(base, b);  // one row
    b = base;
    b[frame_bytes - 4] ^= static_cast<char>(0xff);  // the last pair's Cb
    add(base, b);
    add(base, random_bytes(frame_bytes, 2));  // a whole other picture
    add(base, base.substr(0, 1000));          // cut short, at B's end
    return p;
}

std::string joined(const std::vector<std::string>& frames) {
    std::string all;
    for (const std::string& f : frames) all += f;
    return all;
}

TEST(probe, compare_gives_the_pages_figures_frame_by_frame_and_pooled) {
    const pair_of_captures p = fixtures();
    const std::string a = write_file("probe_a.uyvy", joined(p.a)), b = write_file("probe_b.uyvy", joined(p.b));
    const process_result r = run_process(probe, {"compare", "--json", "64", "48", a, b});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), p.a.size() + 1);
    uint64_t squared = 0, samples = 0;
    for (size_t n = 0; n < p.a.size(); ++n) {
        frame_difference d;
        ASSERT_TRUE(compare_frames(bytes_of(p.a[n]), p.a[n].size(), bytes_of(p.b[n]), p.b[n].size(), width, height,
                                   region_in_frame({}, width, height), d));
        EXPECT_EQ(lines[n], comparison_json(static_cast<long long>(n + 1), d)) << "frame " << n + 1;
        squared += d.cb.squared;
        samples += d.cb.samples;
    }
    // The summary: Cb's PSNR pooled over every frame, the frame of the
    // least, the lengths, and B's part frame.
    char pooled[32];
    snprintf(pooled, sizeof pooled, "\"cb\": %.2f", psnr({squared, 0, samples}));
    const std::string& summary = lines.back();
    EXPECT_EQ(summary.rfind("{\"summary\": {\"frames_compared\": 7, \"frames_a\": 7, \"frames_b\": 7, \"psnr\": {", 0), 0u)
        << summary;
    EXPECT_NE(summary.find(pooled), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"whole_frames_b\": false"), std::string::npos) << summary;
    EXPECT_NE(r.err.find("probe_b.uyvy holds 37864 bytes, not a whole number of frames of 6144 bytes"), std::string::npos)
        << r.err;
    // The CSV is the page's.
    const process_result csv = run_process(probe, {"compare", "--csv", "64", "48", a, b});
    ASSERT_EQ(csv.status, 0);
    std::string want = comparison_csv_header;
    for (size_t n = 0; n < p.a.size(); ++n) {
        frame_difference d;
        compare_frames(bytes_of(p.a[n]), p.a[n].size(), bytes_of(p.b[n]), p.b[n].size(), width, height,
                       region_in_frame({}, width, height), d);
        want += comparison_csv_row(static_cast<long long>(n + 1), d);
    }
    EXPECT_EQ(csv.out, want);
}

// ffmpeg's psnr filter on the same pair: its stats file line by line, each
// figure within 0.01 (both round to two decimals), inf in both for equal
// planes.
TEST(probe, the_stats_file_is_ffmpegs_psnr_log) {
    if (std::string(FFMPEG).empty()) GTEST_SKIP() << "no ffmpeg";
    pair_of_captures p = fixtures();
    p.a.pop_back();  // ffmpeg drops a part frame; the whole ones are compared
    p.b.pop_back();
    const std::string a = write_file("ff_a.uyvy", joined(p.a)), b = write_file("ff_b.uyvy", joined(p.b));
    const std::string ours = testing::TempDir() + "ours.log", theirs = testing::TempDir() + "theirs.log";
    ASSERT_EQ(run_process(probe, {"compare", "--stats-file", ours, "64", "48", a, b}).status, 0);
    const std::vector<std::string> raw = {"-f", "rawvideo", "-pix_fmt", "uyvy422", "-s", "64x48", "-i"};
    std::vector<std::string> args = {"-nostdin", "-loglevel", "error"};
    args.insert(args.end(), raw.begin(), raw.end());
    args.push_back(a);
    args.insert(args.end(), raw.begin(), raw.end());
    args.push_back(b);
    for (const char* s : {"-lavfi", "", "-f", "null", "-"}) args.emplace_back(s);
    args[args.size() - 4] = "psnr=stats_file=" + theirs;
    process_options native;  // ffmpeg is this machine's, whatever build of uyvyprobe is tested
    native.wrapped = false;
    const process_result ff = run_process(FFMPEG, args, native);
    ASSERT_EQ(ff.status, 0) << ff.err;
    std::ifstream our_file(ours), their_file(theirs);
    std::stringstream our_text, their_text;
    our_text << our_file.rdbuf();
    their_text << their_file.rdbuf();
    const std::vector<std::string> got = lines_of(our_text.str()), want = lines_of(their_text.str());
    ASSERT_EQ(got.size(), want.size());
    ASSERT_EQ(got.size(), p.a.size());
    for (size_t n = 0; n < got.size(); ++n) {
        std::istringstream g(got[n]), w(want[n]);
        std::string gf, wf;
        size_t fields = 0;
        while (w >> wf) {
            ASSERT_TRUE(static_cast<bool>(g >> gf)) << got[n];
            const size_t colon = wf.find(':');
            ASSERT_EQ(gf.substr(0, colon + 1), wf.substr(0, colon + 1)) << got[n] << "\n" << want[n];
            const std::string gv = gf.substr(colon + 1), wv = wf.substr(colon + 1);
            if (wv == "inf" || gv == "inf") EXPECT_EQ(gv, wv) << got[n] << "\n" << want[n];
            else EXPECT_NEAR(std::stod(gv), std::stod(wv), 0.0101) << got[n] << "\n" << want[n];
            ++fields;
        }
        EXPECT_EQ(fields, 9u);
        EXPECT_EQ(got[n].back(), ' ');  // ffmpeg's lines end so, and parsers may split on it
    }
}

TEST(probe, compare_counts_a_region_as_the_library_does) {
    const pair_of_captures p = fixtures();
    std::string a, b;
    for (size_t n = 0; n < p.a.size(); ++n) {
        a += p.a[n];
        b += p.b[n];
    }
    const process_result r = run_process(
        probe, {"compare", "--json", "--region", "5,10,29,17", "64", "48", write_file("probe_ra.uyvy", a),
                write_file("probe_rb.uyvy", b)});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), p.a.size() + 1);
    for (size_t n = 0; n < p.a.size(); ++n) {
        frame_difference d;
        ASSERT_TRUE(compare_frames(bytes_of(p.a[n]), p.a[n].size(), bytes_of(p.b[n]), p.b[n].size(), width, height,
                                   region_in_frame({5, 10, 29, 17}, width, height), d));
        EXPECT_EQ(lines[n], comparison_json(static_cast<long long>(n + 1), d)) << "frame " << n + 1;
    }
}

TEST(probe, stats_gives_the_pages_statistics_of_each_frame_and_region) {
    const std::string frames = random_bytes(3 * frame_bytes, 3);
    const std::string path = write_file("probe_stats.uyvy", frames);
    for (const char* region : {"", "5,10,29,17"}) {
        SCOPED_TRACE(region);
        std::vector<std::string> args = {"stats", "--json", "64", "48", path};
        frame_region asked = {0, 0, 0, 0};
        if (*region) {
            args.insert(args.begin() + 1, {"--region", region});
            asked = {5, 10, 29, 17};
        }
        const process_result r = run_process(probe, args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = lines_of(r.out);
        ASSERT_EQ(lines.size(), 4u);
        for (size_t n = 0; n < 3; ++n) {
            const std::string json =
                statistics_json(inspect_frame(bytes_of(frames) + n * frame_bytes, frame_bytes, width,
                                              region_in_frame(asked, width, height)));
            EXPECT_EQ(lines[n], "{\"frame\": " + std::to_string(n + 1) + ", " + json.substr(1));
        }
        EXPECT_EQ(lines[3], "{\"summary\": {\"frames\": 3, \"frames_in_file\": 3, \"whole_frames_file\": true}}");
    }
    // From standard input, frames 2 to 3.
    process_options from_pipe;
    from_pipe.input = frames;
    const process_result piped = run_process(probe, {"stats", "--json", "--frames", "2:3", "64", "48", "-"}, from_pipe);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(lines_of(piped.out).size(), 3u);
    EXPECT_EQ(lines_of(piped.out)[0].rfind("{\"frame\": 2, ", 0), 0u);
}

TEST(probe, thresholds_fail_with_status_1_and_name_the_frames) {
    const pair_of_captures p = fixtures();
    const std::string a = write_file("t_a.uyvy", joined(p.a)), b = write_file("t_b.uyvy", joined(p.b));
    struct {
        std::vector<std::string> thresholds;
        int status;
        std::string failed;
    } cases[] = {
        {{}, 0, ""},
        {{"--min-psnr", "y=20"}, 1, "1 frame failed: 6"},
        {{"--max-diff", "cr=0"}, 1, "3 frames failed: 3 4 6"},  // Y, Cb, Cr over the bytes both hold
        {{"--max-diff", "cb=0", "--min-psnr", "y=100"}, 1, "4 frames failed: 2 4 5 6"},
        {{"--max-diff", "g=255"}, 0, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"compare", "--json"};
        args.insert(args.end(), c.thresholds.begin(), c.thresholds.end());
        args.insert(args.end(), {"64", "48", a, b});
        const process_result r = run_process(probe, args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 1) {
            EXPECT_NE(r.err.find("uyvyprobe: " + c.failed + "\n"), std::string::npos) << r.err;
        }
    }
}

TEST(probe, a_wrong_command_line_or_a_missing_file_is_status_2_with_a_reason) {
    const std::string a = write_file("w_a.uyvy", random_bytes(frame_bytes, 4));
    struct {
        std::vector<std::string> args;
        std::string said;
        bool usage;
    } cases[] = {
        {{}, "no command", true},
        {{"frobnicate", "64", "48", a}, "unknown command frobnicate", true},
        {{"compare", "64", "48", a}, "compare takes 4 arguments, not 3", true},
        {{"compare", "--min-psnr", "q=3", "64", "48", a, a}, "--min-psnr takes CH=VALUE", true},
        {{"compare", "--min-psnr", "y=lots", "64", "48", a, a}, "'lots' is not a number", true},
        {{"compare", "--json", "--csv", "64", "48", a, a}, "--json and --csv do not go together", true},
        {{"stats", "--frames", "0", "64", "48", a}, "--frames takes FIRST or FIRST:LAST", true},
        {{"stats", "--frames", "3:2", "64", "48", a}, "--frames takes FIRST or FIRST:LAST", true},
        {{"stats", "--region", "1,2,3", "64", "48", a}, "--region takes X,Y,W,H", true},
        {{"stats", "--region", "64,0,2,2", "64", "48", a}, "the region lies outside the frame", true},
        {{"stats", "--bogus", "64", "48", a}, "unknown option --bogus", true},
        {{"compare", "64", "48", "-", "-"}, "standard input can be one file only", true},
        {{"sizes", "-"}, "not standard input", true},
        {{"stats", "0", "48", a}, "the width and height must be positive", true},
        {{"stats", "63", "48", a}, "Number of columns (63) is odd.  A YUV image must have an even number of columns.",
         false},
        {{"stats", "64", "48", testing::TempDir() + "no_such.uyvy"}, "cannot open", false},
        {{"order", "64", "48", testing::TempDir()}, "cannot open", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const process_result r = run_process(probe, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("uyvyprobe: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("usage: uyvyprobe") != std::string::npos, c.usage) << r.err;
    }
    const process_result help = run_process(probe, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: uyvyprobe compare", 0), 0u);
}

TEST(probe, order_and_sizes_say_what_the_page_says) {
    std::ifstream in(EXAMPLES_DIR "/colorbars_720x480.uyvy", std::ios::binary);
    std::stringstream bars;
    bars << in.rdbuf();
    std::string swapped = bars.str();
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    const std::string path = write_file("bars 'yuyv'.yuv", swapped);
    const process_result r = run_process(probe, {"order", "--json", "720", "480", path});
    ASSERT_EQ(r.status, 0) << r.err;
    // The names quoted for the shell, the quotes in them too, then as JSON.
    const std::string dir = testing::TempDir();
    EXPECT_EQ(r.out, "{\"order\": \"y-first\", \"fix\": \"dd conv=swab if='" + dir + "bars '\\\\''yuyv'\\\\''.yuv' of='" +
                         dir + "bars '\\\\''yuyv'\\\\''_swab.uyvy'\"}\n");
    process_options from_pipe;
    from_pipe.input = bars.str();
    const process_result piped = run_process(probe, {"order", "--json", "720", "480", "-"}, from_pipe);
    EXPECT_EQ(piped.out, "{\"order\": \"cb-y-cr-y\", \"fix\": null}\n");
    const process_result sizes = run_process(probe, {"sizes", "--json", EXAMPLES_DIR "/wizard_480x640.uyvy"});
    ASSERT_EQ(sizes.status, 0) << sizes.err;
    EXPECT_EQ(sizes.out.rfind("{\"sizes\": [{\"width\": 480, \"height\": 640, \"frames\": 1}, ", 0), 0u) << sizes.out;
    EXPECT_NE(sizes.out.find("], \"guess\": false}\n"), std::string::npos) << sizes.out;
}

}  // namespace
