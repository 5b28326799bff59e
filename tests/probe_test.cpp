// uyvyprobe as a process: its figures against the library's own for the
// same bytes (the page's module computes them with the same functions),
// its stats file against ffmpeg's psnr filter, and its command line and
// statuses. UYVYPROBE_TEST_PROGRAM names another build of it to test (a
// foreign one, run under UYVY2PPM_TEST_WRAPPER), held to this machine's
// figures.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_packers.h"
#include "uyvy_frames.h"

#include "measures/compare.h"
#include "inspection/inspect.h"
#include "reports/reports.h"
#include "run_process.h"
#include "test_folder.h"

namespace {

// Read once, before main runs: a variable that is set replaces the built-in path for all the tests
// here, even if its value names nothing that can be run.
const char* const probe = getenv("UYVYPROBE_TEST_PROGRAM") != nullptr ? getenv("UYVYPROBE_TEST_PROGRAM") : UYVYPROBE;
const int width = 64, height = 48;
// Two bytes a pixel, 128 a row: 2 * 64 * 48 = 6144. The message about B's odd length and the row
// offsets in fixtures() rest on this figure, so a change of size has to be carried into them and
// into the literal "64" and "48" of the command lines.
const size_t frame_bytes = 2 * width * height;

// The standard fixes the output of mt19937 for a given seed, so `start` names the same bytes on
// every machine and a failure can be repeated. Only the low byte of each 32-bit draw is kept.
std::string random_bytes(size_t n, unsigned start) {
    std::mt19937 rng(start);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

// The temporary stream is closed at the end of its statement, so the data is on disk before the
// path is returned and a process can be started on it at once. A name used again overwrites the
// earlier file. Binary mode keeps bytes that happen to equal a newline as they are.
std::string write_file(const std::string& name, const std::string& data) {
    const std::string path = test_folder() + name;
    std::ofstream(path, std::ios::binary) << data;
    return path;
}

// The newlines are dropped, and the one that ends the text adds no empty last entry: "x\ny\n"
// gives two lines. Tests can therefore count lines as frames plus one summary.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The pointer borrows the string's storage, so the string must outlive its use and must not be
// changed meanwhile.
const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Captures A and B, frame by frame: the fixtures of a difference.
struct pair_of_captures {
    // Entries at the same index make one compared pair, and index n is frame n + 1 in the
    // program's output.
    std::vector<std::string> a, b;
};

// The order of the seven pairs is part of the tests: expected messages name frames by number, such
// as "3 4 6" for Cr. A new pair added in the middle would renumber them. Each altered B starts
// again from `base`, so a pair holds one kind of change alone.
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
    // In UYVY the odd bytes are Y, so this is x 13, y 7, at byte 2 * 461 + 1 = 923. Flipping a
    // single bit moves the sample by exactly 64, whatever the random value was.
    b[2 * (width * 7 + 13) + 1] ^= 0x40;  // one Y sample
    add(base, b);
    b = base;
    // A group of four bytes is Cb Y Cr Y, so offset 2 in group 100 is a Cr. Flipping bits 0 and 4
    // moves it by 15 or 17, never by 0.
    b[4 * 100 + 2] ^= 0x11;  // one Cr byte
    add(base, b);
    b = base;
    // Row 10 is bytes 1280 to 1407. No byte equals 255 minus itself, since 255 is odd, so every
    // sample of the row is sure to change, in all three planes.
    for (size_t i = 2 * width * 10; i < 2 * width * 11; ++i) b[i] = static_cast<char>(255 - static_cast<uint8_t>(b[i]));
    add(base, b);  // one row
    b = base;
    b[frame_bytes - 4] ^= static_cast<char>(0xff);  // the last pair's Cb
    add(base, b);
    add(base, random_bytes(frame_bytes, 2));  // a whole other picture
    // This pair has to stay last: joined() keeps no frame boundaries, so a short frame anywhere
    // else would shift all that follow it in B. The bytes that are there equal A's, so the pair
    // differs by its length alone.
    add(base, base.substr(0, 1000));          // cut short, at B's end
    return p;
}

// ffmpeg's `filter` (psnr or ssim) over captures a and b of `size`
// ("WxH"), its stats file written to `log`. ffmpeg is this machine's,
// whatever build of uyvyprobe is tested.
process_result ffmpeg_filter(const std::string& filter, const std::string& size, const std::string& a,
                             const std::string& b, const std::string& log) {
    // With -nostdin ffmpeg leaves the test's own input alone, and at this log level its error
    // output holds just what explains a failure.
    std::vector<std::string> args = {"-nostdin", "-loglevel", "error"};
    // ffmpeg applies input options to the next -i only, and raw video has no header to tell its
    // format or size, so the whole set is repeated for each capture.
    for (const std::string& input : {a, b})
        for (const std::string& arg : {std::string("-f"), std::string("rawvideo"), std::string("-pix_fmt"),
                                       std::string("uyvy422"), std::string("-s"), size, std::string("-i"), input})
            args.push_back(arg);
    // The null muxer throws the frames away after the filter has seen them, so the stats file is
    // the sole result.
    for (const std::string& arg : {std::string("-lavfi"), filter + "=stats_file=" + log, std::string("-f"),
                                   std::string("null"), std::string("-")})
        args.push_back(arg);
    process_options native;
    // The wrapper is for running a foreign build of the tested program; ffmpeg is native and must
    // not go through it.
    native.wrapped = false;
    return run_process(FFMPEG, args, native);
}

// A file that cannot be opened gives an empty string and no error, so callers notice it by the
// count of lines they then assert.
std::string text_of(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Boundaries between frames are lost here, and the program finds them again from the frame size
// alone.
std::string joined(const std::vector<std::string>& frames) {
    std::string all;
    for (const std::string& f : frames) all += f;
    return all;
}

// The fixtures go through the program once as files, and then frame by frame through the library
// in this process; the two texts must match to the letter. This catches faults in reading,
// numbering and printing, while the library's arithmetic is taken as given.
TEST(probe, compare_gives_the_pages_figures_frame_by_frame_and_pooled) {
    const pair_of_captures p = fixtures();
    const std::string a = write_file("probe_a.uyvy", joined(p.a)), b = write_file("probe_b.uyvy", joined(p.b));
    // B's last frame is cut short: said, and the status 1 unless allowed.
    const process_result r = run_process(probe, {"compare", "--json", "64", "48", a, b});
    // The figures are read from this failing run further on, so a short frame changes the status
    // but must not hold back the output.
    ASSERT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("uyvyprobe: 1 frame was cut short (frame 7)"), std::string::npos) << r.err;
    EXPECT_EQ(run_process(probe, {"compare", "--json", "--allow-short", "64", "48", a, b}).status, 0);
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), p.a.size() + 1);
    uint64_t squared = 0, samples = 0;
    for (size_t n = 0; n < p.a.size(); ++n) {
        frame_difference d;
        // The empty region stands for the whole frame, as when the command line gives no --region.
        // Each string's own size is passed, so the last call sees B's 1000 bytes against A's 6144,
        // just as the program does at the end of the file.
        ASSERT_TRUE(compare_uyvy(bytes_of(p.a[n]), p.a[n].size(), bytes_of(p.b[n]), p.b[n].size(), width, height,
                                   uyvy_region({}, width, height), false, d));
        EXPECT_EQ(lines[n], comparison_json(static_cast<long long>(n + 1), d)) << "frame " << n + 1;
        // Squared errors and sample counts are summed and turned into decibels once at the end. A
        // mean of the frames' PSNRs would not do: frame 1 is equal, its PSNR is infinite, and it
        // would swamp the rest.
        squared += d.cb.squared;
        samples += d.cb.samples;
    }
    // The summary: Cb's PSNR pooled over every frame, the frame of the
    // least, the lengths, and B's part frame.
    char pooled[32];
    snprintf(pooled, sizeof pooled, "\"cb\": %.2f", psnr({squared, 0, samples}, 255));
    const std::string& summary = lines.back();
    // rfind with position 0 can match at the start only, so it tests for a prefix without
    // searching the whole line. B's part frame counts as a frame here, hence 7 and 7.
    EXPECT_EQ(summary.rfind("{\"summary\": {\"frames_compared\": 7, \"frames_a\": 7, \"frames_b\": 7, \"psnr\": {", 0), 0u)
        << summary;
    EXPECT_NE(summary.find(pooled), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"whole_frames_b\": false"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"short\": [7]"), std::string::npos) << summary;
    // Six whole frames and the part: 6 * 6144 + 1000 = 37864.
    EXPECT_NE(r.err.find("probe_b.uyvy holds 37864 bytes, not a whole number of frames of 6144 bytes"), std::string::npos)
        << r.err;
    // The CSV is the page's.
    const process_result csv = run_process(probe, {"compare", "--csv", "--allow-short", "64", "48", a, b});
    ASSERT_EQ(csv.status, 0);
    std::string want = comparison_csv_header(false);
    for (size_t n = 0; n < p.a.size(); ++n) {
        frame_difference d;
        compare_uyvy(bytes_of(p.a[n]), p.a[n].size(), bytes_of(p.b[n]), p.b[n].size(), width, height,
                       uyvy_region({}, width, height), false, d);
        want += comparison_csv_row(static_cast<long long>(n + 1), d);
    }
    // The whole output is compared, so the CSV must be the header and one row a frame, with no
    // summary row after them.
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
    const std::string ours = test_folder() + "ours.log", theirs = test_folder() + "theirs.log";
    ASSERT_EQ(run_process(probe, {"compare", "--stats-file", ours, "64", "48", a, b}).status, 0);
    const process_result ff = ffmpeg_filter("psnr", "64x48", a, b, theirs);
    ASSERT_EQ(ff.status, 0) << ff.err;
    const std::vector<std::string> got = lines_of(text_of(ours)), want = lines_of(text_of(theirs));
    // Equal counts are asserted before the loop because it indexes both lists by the same n.
    ASSERT_EQ(got.size(), want.size());
    ASSERT_EQ(got.size(), p.a.size());
    for (size_t n = 0; n < got.size(); ++n) {
        std::istringstream g(got[n]), w(want[n]);
        std::string gf, wf;
        size_t fields = 0;
        // ffmpeg's fields lead, and each must meet one of ours with the same name at the same
        // place. Both lines are read word by word, so the spacing between fields is not compared
        // here.
        while (w >> wf) {
            ASSERT_TRUE(static_cast<bool>(g >> gf)) << got[n];
            // A field is a name and a value, as in "psnr_y:46.88". The colon is kept with the
            // name, so that a name which merely begins like the other does not match.
            const size_t colon = wf.find(':');
            ASSERT_EQ(gf.substr(0, colon + 1), wf.substr(0, colon + 1)) << got[n] << "\n" << want[n];
            const std::string gv = gf.substr(colon + 1), wv = wf.substr(colon + 1);
            // Infinity is compared as text because the difference of two infinities is not a
            // number and can meet no tolerance. For the rest, two roundings of nearly the same
            // figure may land 0.01 apart, and the extra 0.0001 allows for decimals that have no
            // exact binary form.
            if (wv == "inf" || gv == "inf") EXPECT_EQ(gv, wv) << got[n] << "\n" << want[n];
            else EXPECT_NEAR(std::stod(gv), std::stod(wv), 0.0101) << got[n] << "\n" << want[n];
            ++fields;
        }
        // The nine are the frame number, four mean squared errors and four PSNRs: the average and
        // one for each plane. The count also keeps an empty line of ffmpeg's from passing with
        // nothing compared.
        EXPECT_EQ(fields, 9u);
        EXPECT_EQ(got[n].back(), ' ');  // ffmpeg's lines end so, and parsers may split on it
    }
}

// A picture-like capture of `frames` frames, w x h: smooth shapes and a
// little grain; and B, the same blurred a little with noise added.
std::pair<std::string, std::string> natural_pair(int w, int h, int frames) {
    // One generator with a fixed seed serves both loops below in turn, so any change to the order
    // or number of draws changes every later byte of both captures.
    std::mt19937 rng(11);
    std::string a, b;
    for (int f = 0; f < frames; ++f) {
        std::vector<int> picture(static_cast<size_t>(2 * w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 2 * w; ++x) {
                // The phase moves by 9 bytes a frame, so successive frames differ. The 20 goes to
                // the first Y of each group of four. The shade lies between 50 and 210 and the
                // grain adds at most 6, so a sample of A stays within 50 to 216 and is never
                // clipped.
                const double shade = 120 + 70 * std::sin((x + 9 * f) / 11.0) * std::cos(y / 7.0) + (x % 4 == 1 ? 20 : 0);
                picture[static_cast<size_t>(y * 2 * w + x)] = static_cast<int>(shade) + static_cast<int>(rng() % 7);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 2 * w; ++x) {
                const size_t at = static_cast<size_t>(y * 2 * w + x);
                // Four bytes away is the same kind of sample in the next group, so Cb is blurred
                // with Cb and Y with Y. At the ends of a row the sample stands in for its missing
                // neighbour. The right neighbour must already exist, which is why the picture is
                // finished in a loop of its own first.
                const int left = x >= 4 ? picture[at - 4] : picture[at], right = x + 4 < 2 * w ? picture[at + 4] : picture[at];
                // Weights of 1, 2 and 1 over 4: neighbours of 100 around a 140 give 480 / 4 = 120,
                // and the noise then moves that by -6 to 6. The draw is cast to int before 6 is
                // taken away, since in unsigned arithmetic a small draw would wrap round.
                const int blurred = (left + 2 * picture[at] + right) / 4 + static_cast<int>(rng() % 13) - 6;
                a += static_cast<char>(std::min(255, std::max(0, picture[at])));
                b += static_cast<char>(std::min(255, std::max(0, blurred)));
            }
    }
    return {a, b};
}

// ffmpeg's ssim filter on the same pair: its stats file line by line, each
// figure within 5e-5, on sizes that are not multiples of 8 (nor, for the
// chroma, of 4), and on equal frames.
TEST(probe, the_ssim_stats_file_is_ffmpegs_ssim_log) {
    if (std::string(FFMPEG).empty()) GTEST_SKIP() << "no ffmpeg";
    // All widths are even, as 4:2:2 needs, but each leaves a remainder by 8: 6, 6 and 2. The
    // chroma planes are 35, 67 and 961 wide, which leave 3, 3 and 1 by 4. How both programs treat
    // the blocks at the edges therefore shows in the figures.
    for (const auto& size : {std::make_pair(70, 38), std::make_pair(134, 45), std::make_pair(1922, 20)}) {
        const int w = size.first, h = size.second;
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const auto pair = natural_pair(w, h, 3);
        // A is the three frames played twice; B is the altered three and then A's own, so one run
        // covers frames that differ, 1 to 3, and equal ones, 4 to 6.
        const std::string a = write_file("ss_a.uyvy", pair.first + pair.first),
                          b = write_file("ss_b.uyvy", pair.second + pair.first);  // the last three equal
        const std::string ours = test_folder() + "ours_ssim.log", theirs = test_folder() + "theirs_ssim.log";
        const std::string dims = std::to_string(w) + "x" + std::to_string(h);
        ASSERT_EQ(run_process(probe, {"compare", "--ssim-stats-file", ours, std::to_string(w), std::to_string(h), a, b})
                      .status,
                  0);
        const process_result ff = ffmpeg_filter("ssim", dims, a, b, theirs);
        ASSERT_EQ(ff.status, 0) << ff.err;
        const std::vector<std::string> got = lines_of(text_of(ours)), want = lines_of(text_of(theirs));
        ASSERT_EQ(got.size(), 6u);
        ASSERT_EQ(want.size(), 6u);
        for (size_t n = 0; n < got.size(); ++n) {
            std::istringstream g(got[n]), wl(want[n]);
            std::string gf, wf;
            // A line holds the frame number, Y, U, V, All, and the decibels in brackets.
            for (int field = 0; field < 6; ++field) {
                ASSERT_TRUE(static_cast<bool>(g >> gf) && static_cast<bool>(wl >> wf)) << got[n] << "\n" << want[n];
                const size_t colon = wf.find(':');
                // The frame number must match exactly, and an infinite figure can only be compared
                // as text.
                if (field == 0 || wf == "(inf)") {
                    EXPECT_EQ(gf, wf) << got[n] << "\n" << want[n];
                    continue;
                }
                // The last field has no colon, so `colon` is npos and colon + 1 wraps to 0: the
                // names compared are both empty, and the values taken below are the whole field.
                ASSERT_EQ(gf.substr(0, colon + 1), wf.substr(0, colon + 1));
                const double tolerance = field == 5 ? 0.01 : 5e-5;  // the dB beside All
                const std::string gv = gf.substr(colon + 1), wv = wf.substr(colon + 1);
                // The comparison with '(' gives 1 or 0, which is the number of characters to skip:
                // "(17.25)" is read from its 1. stod stops by itself at the closing bracket.
                EXPECT_NEAR(std::stod(gv.substr(gv[0] == '(')), std::stod(wv.substr(wv[0] == '(')), tolerance)
                    << got[n] << "\n" << want[n];
            }
            if (n < 3) {
                // Asked of ffmpeg's figure, this makes sure the fixture really differs. Captures
                // that were nearly equal would let a poor SSIM pass within the tolerance.
                EXPECT_LT(std::stod(want[n].substr(want[n].find("All:") + 4)), 0.99) << "B departs in frame " << n + 1;
            } else {
                // The frame number is cut off and the rest must match exactly, with nothing after
                // the bracket; this log has no trailing space, unlike the PSNR one.
                EXPECT_EQ(got[n].substr(got[n].find(' ') + 1), "Y:1.000000 U:1.000000 V:1.000000 All:1.000000 (inf)");
            }
        }
    }
}

// Thresholds on the SSIM, its figures in the JSON as the library gives
// them, and the summary's mean and least.
TEST(probe, min_ssim_fails_the_frames_below_it) {
    const auto pair = natural_pair(64, 48, 2);
    const std::string a = pair.first + pair.first, b = pair.first + pair.second;  // frames 3 and 4 differ
    const std::string pa = write_file("ms_a.uyvy", a), pb = write_file("ms_b.uyvy", b);
    const process_result r = run_process(probe, {"compare", "--json", "--min-ssim", "all=0.999", "64", "48", pa, pb});
    // A missed threshold still gives the full JSON on standard output, which is read below; the
    // list of failed frames goes to standard error.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("uyvyprobe: 2 frames failed: 3 4\n"), std::string::npos) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 5u);
    double least = 2, total = 0;
    for (size_t n = 0; n < 4; ++n) {
        frame_difference d;
        ASSERT_TRUE(compare_uyvy(bytes_of(a) + n * frame_bytes, frame_bytes, bytes_of(b) + n * frame_bytes,
                                   frame_bytes, width, height, uyvy_region({}, width, height), true, d));
        // The library is asked for the SSIM here, and the lines must still match, so --min-ssim by
        // itself is enough to put the SSIM in the JSON.
        EXPECT_EQ(lines[n], comparison_json(static_cast<long long>(n + 1), d));
        least = std::min(least, all_ssim(d.ssim));
        total += all_ssim(d.ssim);
    }
    char mean[64];
    // The summary's SSIM is the plain mean of the frames' figures, unlike the PSNR, which is
    // pooled from squared errors. The text runs on to the next key, so that the match is with the
    // summary's mean and not some other "all".
    snprintf(mean, sizeof mean, "\"all\": %.6f}, \"least_ssim\"", total / 4);
    EXPECT_NE(lines[4].find(mean), std::string::npos) << lines[4];
    EXPECT_EQ(run_process(probe, {"compare", "--min-ssim", "y=0.5", "64", "48", pa, pb}).status, 0);
    // Y is a channel with an SSIM and g is not, so this is a mistake in the command line, status
    // 2, and not a frame that failed, status 1.
    EXPECT_EQ(run_process(probe, {"compare", "--min-ssim", "g=0.5", "64", "48", pa, pb}).status, 2);
}

// --offset lines the captures up: B holds two other frames first.
TEST(probe, offset_compares_a_frame_with_bs_frame_that_many_on) {
    const std::string frames = random_bytes(4 * frame_bytes, 21), other = random_bytes(2 * frame_bytes, 22);
    const std::string pa = write_file("off_a.uyvy", frames), pb = write_file("off_b.uyvy", other + frames);
    const process_result lined = run_process(probe, {"compare", "--json", "--offset", "2", "64", "48", pa, pb});
    // B has six frames to A's four. Its two leading frames are left over because of the offset
    // that was asked for, so they are reported but do not fail the run.
    ASSERT_EQ(lined.status, 0) << lined.err;
    std::vector<std::string> lines = lines_of(lined.out);
    ASSERT_EQ(lines.size(), 5u);
    for (size_t n = 0; n < 4; ++n) {
        EXPECT_EQ(lines[n].rfind("{\"frame\": " + std::to_string(n + 1) + ", \"psnr\": {\"y\": \"inf\"", 0), 0u) << lines[n];
    }
    EXPECT_NE(lines[4].find("\"offset\": 2, \"without_partner\": {\"a\": 0, \"b\": 2}"), std::string::npos)
        << lines[4];
    // The other way round: A's first two frames have no partner, and the
    // frames named are A's.
    const process_result back = run_process(probe, {"compare", "--json", "--offset", "-2", "64", "48", pb, pa});
    ASSERT_EQ(back.status, 0) << back.err;
    lines = lines_of(back.out);
    ASSERT_EQ(lines.size(), 5u);
    // With -2, A's frame n meets B's frame n - 2, so the first pair is A's frame 3 with B's frame
    // 1.
    EXPECT_EQ(lines[0].rfind("{\"frame\": 3, \"psnr\": {\"y\": \"inf\"", 0), 0u) << lines[0];
    EXPECT_NE(lines[4].find("\"frames_compared\": 4,"), std::string::npos) << lines[4];
    EXPECT_NE(lines[4].find("\"offset\": -2, \"without_partner\": {\"a\": 2, \"b\": 0}"), std::string::npos)
        << lines[4];
    // Frames passed over are mentioned on standard error even though the status is 0.
    EXPECT_NE(back.err.find("2 of "), std::string::npos) << back.err;
    // With no offset the same captures differ from the first frame on.
    const process_result plain = run_process(probe, {"compare", "--json", "--max-diff", "y=0", "64", "48", pa, pb});
    EXPECT_EQ(plain.status, 1);
    // --frames counts A's frames; an offset past B's end compares nothing.
    const process_result some = run_process(probe, {"compare", "--json", "--offset", "2", "--frames", "2:3", "64", "48", pa, pb});
    ASSERT_EQ(some.status, 0) << some.err;
    lines = lines_of(some.out);
    // A's frames 2 and 3 meet B's 4 and 5: two lines and the summary.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("{\"frame\": 2, \"psnr\": {\"y\": \"inf\"", 0), 0u) << lines[0];
    // A's frame 1 would need B's frame 10, and B has six. The second value is 2 to the 53rd; times
    // 6144 bytes it is about 5.5e19, more than 64 bits hold, so the position must be checked
    // before it is multiplied out.
    for (const char* far : {"9", "9007199254740992"}) {  // the largest offset taken: no product overflows
        // Every frame of A lacks its partner: missing, so status 1.
        const process_result past = run_process(probe, {"compare", "--json", "--offset", far, "64", "48", pa, pb});
        ASSERT_EQ(past.status, 1) << past.err;
        EXPECT_NE(past.out.find("\"frames_compared\": 0,"), std::string::npos) << past.out;
        // When no pair at all is left, the frames count as missing rather than merely without a
        // partner, and that is what turns the status to 1.
        EXPECT_NE(past.out.find("\"missing\": {\"a\": 0, \"b\": 4}"), std::string::npos) << past.out;
    }
    // This is the largest signed 64-bit number, so adding even 1 to it would overflow. A range
    // that starts past the end of the file is no error: the summary says 0 frames.
    const process_result last = run_process(probe, {"stats", "--json", "--frames", "9223372036854775807", "64", "48", pa});
    ASSERT_EQ(last.status, 0) << last.err;
    EXPECT_NE(last.out.find("{\"summary\": {\"frames\": 0,"), std::string::npos) << last.out;
}

TEST(probe, compare_counts_a_region_as_the_library_does) {
    const pair_of_captures p = fixtures();
    std::string a, b;
    for (size_t n = 0; n < p.a.size(); ++n) {
        a += p.a[n];
        b += p.b[n];
    }
    // The region covers columns 5 to 33 and rows 10 to 26. Its odd left edge splits the pair of
    // pixels 4 and 5, which share their chroma. Of the single changes only the inverted row 10
    // falls inside. B's last 1000 bytes end in row 7, so there the region has no bytes of B at
    // all.
    const process_result r = run_process(
        probe, {"compare", "--json", "--allow-short", "--region", "5,10,29,17", "64", "48",
                write_file("probe_ra.uyvy", a), write_file("probe_rb.uyvy", b)});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), p.a.size() + 1);
    for (size_t n = 0; n < p.a.size(); ++n) {
        frame_difference d;
        ASSERT_TRUE(compare_uyvy(bytes_of(p.a[n]), p.a[n].size(), bytes_of(p.b[n]), p.b[n].size(), width, height,
                                   uyvy_region({5, 10, 29, 17}, width, height), false, d));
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
            // Placed right after the command name, so that the option comes before the width, the
            // height and the file.
            args.insert(args.begin() + 1, {"--region", region});
            asked = {5, 10, 29, 17};
        }
        const process_result r = run_process(probe, args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = lines_of(r.out);
        ASSERT_EQ(lines.size(), 4u);
        for (size_t n = 0; n < 3; ++n) {
            const std::string json =
                statistics_json(inspect_uyvy(bytes_of(frames) + n * frame_bytes, frame_bytes, width, height,
                                             uyvy_region(asked, width, height)));
            // The program's line is the library's object with the frame number put in front, so
            // the library's opening brace is dropped and written again before "frame".
            EXPECT_EQ(lines[n], "{\"frame\": " + std::to_string(n + 1) + ", " + json.substr(1));
        }
        EXPECT_EQ(lines[3], "{\"summary\": {\"frames\": 3, \"frames_in_file\": 3, \"whole_frames_file\": true, "
                            "\"short\": [], \"format\": \"uyvy\", \"depth\": 8}}");
    }
    // From standard input, frames 2 to 3.
    process_options from_pipe;
    from_pipe.input = frames;
    const process_result piped = run_process(probe, {"stats", "--json", "--frames", "2:3", "64", "48", "-"}, from_pipe);
    ASSERT_EQ(piped.status, 0) << piped.err;
    // Two frames and the summary. They keep their numbers in the input, so the first is called 2,
    // though frame 1 had to be read past.
    EXPECT_EQ(lines_of(piped.out).size(), 3u);
    EXPECT_EQ(lines_of(piped.out)[0].rfind("{\"frame\": 2, ", 0), 0u);
}

TEST(probe, thresholds_fail_with_status_1_and_name_the_frames) {
    const pair_of_captures p = fixtures();
    const std::string a = write_file("t_a.uyvy", joined(p.a)), b = write_file("t_b.uyvy", joined(p.b));
    // The expected frames follow from fixtures(). Inverting one row of 48 leaves Y at about 21.5
    // dB, above 20, while the unrelated picture of frame 6 falls to about 8 dB and fails. When two
    // thresholds are given, a frame that misses either is listed once: Cb finds 4, 5 and 6, and Y
    // adds 2.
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
        std::vector<std::string> args = {"compare", "--json", "--allow-short"};  // B's last frame is cut short
        args.insert(args.end(), c.thresholds.begin(), c.thresholds.end());
        args.insert(args.end(), {"64", "48", a, b});
        const process_result r = run_process(probe, args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // The message is looked for up to its newline, so a longer list of frames would not pass.
        // With status 0 only the status is checked.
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
        // True where the command line itself is at fault and the help would mend it; false where
        // the command was understood but the file or the frame size cannot be used. So a width of
        // 0 is true, and an odd width, which other formats might take, is false.
        bool usage;
    } cases[] = {
        {{}, "no command", true},
        {{"frobnicate", "64", "48", a}, "unknown command frobnicate", true},
        {{"frobnicate", "--help"}, "unknown command frobnicate", true},
        {{"compare", "64", "48", a}, "compare takes 4 arguments (or 2 for YUV4MPEG2 streams), not 3", true},
        {{"compare", "--min-psnr", "q=3", "64", "48", a, a}, "--min-psnr takes CH=VALUE", true},
        {{"compare", "--min-psnr", "y=lots", "64", "48", a, a}, "'lots' is not a number", true},
        {{"compare", "--json", "--csv", "64", "48", a, a}, "--json and --csv do not go together", true},
        {{"stats", "--frames", "0", "64", "48", a}, "--frames takes FIRST or FIRST:LAST", true},
        {{"stats", "--frames", "3:2", "64", "48", a}, "--frames takes FIRST or FIRST:LAST", true},
        {{"stats", "--region", "1,2,3", "64", "48", a}, "--region takes X,Y,W,H", true},
        {{"compare", "--offset", "1.5", "64", "48", a, a}, "--offset takes a whole number of frames", true},
        {{"stats", "--ssim", "64", "48", a}, "are compare's", true},
        {{"stats", "--region", "64,0,2,2", "64", "48", a}, "the region lies outside the frame", true},
        {{"stats", "--bogus", "64", "48", a}, "unknown option --bogus", true},
        {{"compare", "64", "48", "-", "-"}, "standard input can be one file only", true},
        {{"sizes", "-"}, "not standard input", true},
        {{"stats", "0", "48", a}, "the width and height must be positive", true},
        {{"stats", "63", "48", a}, "a width of 63 is odd: uyvy frames (4:2:2) need an even width", false},
        {{"stats", "--format", "nv12", "64", "47", a}, "a height of 47 is odd: nv12 frames (4:2:0) need an even height",
         false},
        {{"stats", "64", "48", write_file("empty.uyvy", "")}, "empty.uyvy is empty: there is no frame to read", false},
        {{"convert", "64", "48", "-"}, "standard input is empty: there is no frame to read", false},
        {{"sizes", write_file("empty.uyvy", "")}, "empty.uyvy is empty: there is no frame to read", false},
        {{"order", "64", "48", write_file("empty.uyvy", "")}, "empty.uyvy is empty: there is no frame to read", false},
        {{"compare", "64", "48", a, write_file("empty.uyvy", "")}, "empty.uyvy is empty: there is no frame to read",
         false},
        {{"convert", "--allow-short", "64", "48", a}, "--allow-short is for compare and stats", true},
        {{"stats", "64", "48", test_folder() + "no_such.uyvy"}, "cannot open", false},
        {{"order", "64", "48", test_folder()}, "cannot open", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const process_result r = run_process(probe, c.args);
        EXPECT_EQ(r.status, 2);
        // Nothing may reach standard output on an error, so that a script reading the figures
        // cannot take a part of them for a result.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("uyvyprobe: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        // One line naming what is wrong, then where to read more, as GNU
        // tools say it; no usage text.
        EXPECT_EQ(r.err.find("usage: uyvyprobe"), std::string::npos) << r.err;
        // With no known command the hint points to the general help; for stats it reads "Try
        // 'uyvyprobe stats --help'."
        const std::string command = c.args.empty() || c.args[0] == "frobnicate" ? "" : c.args[0] + " ";
        const std::string try_line = "\nTry 'uyvyprobe " + command + "--help'.\n";
        // The size is tested first because the subtraction would wrap for a shorter message, and
        // compare() throws when it starts past the end. The newline that begins the hint makes
        // sure it stands on a line of its own.
        EXPECT_EQ(r.err.size() > try_line.size() && r.err.compare(r.err.size() - try_line.size(), try_line.size(), try_line) == 0,
                  c.usage)
            << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.usage ? 2 : 1) << r.err;
    }
    const process_result help = run_process(probe, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: uyvyprobe compare", 0), 0u);
    // Each command's own help: its synopsis and its options alone.
    const process_result compare_help = run_process(probe, {"compare", "--format=v210", "--help"});
    EXPECT_EQ(compare_help.status, 0);
    EXPECT_EQ(compare_help.out.rfind("usage: uyvyprobe compare [options] <width> <height> <a> <b>\n", 0), 0u)
        << compare_help.out;
    // --min-ssim belongs to compare and --depth to convert. Each help is checked for its own
    // option and for the lack of the other's, so one shared list of options would fail.
    EXPECT_NE(compare_help.out.find("--min-ssim"), std::string::npos);
    EXPECT_EQ(compare_help.out.find("--depth"), std::string::npos) << compare_help.out;
    const process_result convert_help = run_process(probe, {"convert", "--help"});
    EXPECT_NE(convert_help.out.find("--depth"), std::string::npos);
    EXPECT_EQ(convert_help.out.find("--min-ssim"), std::string::npos);
}

// A file of 10-bit words has no 8-bit packed order: order says what its
// content is, and offers neither a format nor a swab, which would damage it.
TEST(probe, order_offers_no_swab_for_ten_bit_words) {
    // Ten-bit words are packed in different ways by these formats, and each has to be recognised
    // from its bytes. The width suits v210 too: 192 is a multiple of the 48 pixels that fill its
    // 128-byte rows, so no row needs padding.
    for (const pixel_format f : {pixel_format::v210, pixel_format::y210, pixel_format::i422p10, pixel_format::p210}) {
        SCOPED_TRACE(format_name(f));
        // The name gives away neither size nor format, and each round overwrites the file of the
        // one before.
        const std::string path = write_file("cap.raw", pack_frame(f, smooth_planar(192, 64, 10, 0)));
        const process_result r = run_process(probe, {"order", "--json", "192", "64", path});
        ASSERT_EQ(r.status, 0) << r.err;
        // The prefix ends with an opening quote, so the content must be a description and not
        // null, whatever its words are.
        EXPECT_EQ(r.out.rfind("{\"order\": \"unknown\", \"certain\": false, \"fix\": null, \"rewrite\": null, "
                              "\"content\": \"",
                              0),
                  0u)
            << r.out;
        const process_result text = run_process(probe, {"order", "192", "64", path});
        EXPECT_NE(text.out.find("no order to mend"), std::string::npos) << text.out;
        EXPECT_EQ(text.out.find("swab"), std::string::npos) << text.out;
    }
}

// A file too small for any frame size: said so, with status 1, in both
// forms; never an empty answer that passes for one.
TEST(probe, sizes_says_when_no_size_fits) {
    std::string tiny;
    // As 37 is odd, the hundred values are all different modulo 256, and the bytes are the same in
    // each run.
    for (int i = 0; i < 100; ++i) tiny += static_cast<char>(i * 37 + 11);
    const std::string path = write_file("tiny.raw", tiny);
    const process_result text = run_process(probe, {"sizes", path});
    EXPECT_EQ(text.status, 1) << text.err;
    // The command was in order and the file readable, so this is status 1 and an answer on
    // standard output, not a status 2 with an error.
    EXPECT_EQ(text.out, "no frame size found: neither the name nor the content gives one\n");
    const process_result json = run_process(probe, {"sizes", "--json", path});
    EXPECT_EQ(json.status, 1) << json.err;
    EXPECT_EQ(json.out, "{\"sizes\": [], \"guess\": false, \"certain\": false}\n");
}

TEST(probe, order_and_sizes_say_what_the_page_says) {
    std::ifstream in(EXAMPLES_DIR "/colorbars_720x480.uyvy", std::ios::binary);
    std::stringstream bars;
    bars << in.rdbuf();
    std::string swapped = bars.str();
    // Swapping within each pair turns Cb Y Cr Y into Y Cb Y Cr, which is YUY2. The bound i + 1
    // keeps an odd last byte from being swapped with one past the end.
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    const std::string path = write_file("bars 'yuyv'.yuv", swapped);
    const process_result r = run_process(probe, {"order", "--json", "720", "480", path});
    ASSERT_EQ(r.status, 0) << r.err;
    // The names quoted for the shell, the quotes in them too, then as JSON.
    const std::string dir = test_folder();
    // In the shell a quote inside single quotes is written '\'' : close, an escaped quote, open
    // again. JSON doubles the backslash, and the C++ literal doubles both, hence four here. The
    // suggested output file takes _swab.uyvy in place of the old ending, so the command does not
    // overwrite its own input.
    EXPECT_EQ(r.out, "{\"order\": \"yuy2\", \"certain\": true, \"fix\": \"--format yuy2\", \"rewrite\": \"dd conv=swab if='" +
                         dir + "bars '\\\\''yuyv'\\\\''.yuv' of='" + dir +
                         "bars '\\\\''yuyv'\\\\''_swab.uyvy'\", \"content\": null}\n");
    process_options from_pipe;
    from_pipe.input = bars.str();
    const process_result piped = run_process(probe, {"order", "--json", "720", "480", "-"}, from_pipe);
    // The same picture in its right order is recognised with certainty, so there is nothing to
    // mend and both the fix and the rewrite are null.
    EXPECT_EQ(piped.out, "{\"order\": \"uyvy\", \"certain\": true, \"fix\": null, \"rewrite\": null, \"content\": null}\n");
    const process_result sizes = run_process(probe, {"sizes", "--json", EXAMPLES_DIR "/wizard_480x640.uyvy"});
    ASSERT_EQ(sizes.status, 0) << sizes.err;
    // The size in the file's name comes first and is marked as named. The prefix ends in a comma,
    // so at least one more candidate has to follow it.
    EXPECT_EQ(sizes.out.rfind("{\"sizes\": [{\"format\": \"uyvy\", \"width\": 480, \"height\": 640, \"frames\": 1, "
                              "\"short\": false, \"missing_bytes\": 0, \"named\": true}, ",
                              0),
              0u)
        << sizes.out;
    EXPECT_NE(sizes.out.find("], \"guess\": false, \"certain\": false}\n"), std::string::npos) << sizes.out;
}

}  // namespace
