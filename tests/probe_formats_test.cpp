// uyvyprobe across the formats: its figures at every sampling and depth
// against ffmpeg's psnr and ssim filters reading the same frames; a padded
// stride and headers giving the figures of the frames unpadded; its
// conversion against uyvy2ppm's bytes and against itself at other depths
// and layouts; YUV4MPEG2 streams; and the refusals of a wrong layout. Captures are
// packed by the tests' own packers. UYVYPROBE_TEST_PROGRAM names another
// build to test (a foreign one, under UYVY2PPM_TEST_WRAPPER), held to this
// machine's library and ffmpeg.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_packers.h"
#include "measures/compare.h"
#include "run_process.h"
#include "test_folder.h"

namespace {

const char* const probe = getenv("UYVYPROBE_TEST_PROGRAM") != nullptr ? getenv("UYVYPROBE_TEST_PROGRAM") : UYVYPROBE;

// The samplings, each with ffmpeg's planar formats of it at 8 and 10 bits,
// ours of the same, and a size it takes (odd where it may be).
struct sampling_case {
    const char* name;
    test_sampling sampling;
    const char *ffmpeg8, *ffmpeg10;
    pixel_format planar8, planar10;
    int width, height;
};
const sampling_case samplings[] = {
    {"4:2:2", {1, 0, false}, "yuv422p", "yuv422p10le", pixel_format::i422, pixel_format::i422p10, 134, 46},
    {"4:2:0", {1, 1, false}, "yuv420p", "yuv420p10le", pixel_format::i420, pixel_format::i420p10, 134, 46},
    {"4:4:4", {0, 0, false}, "yuv444p", "yuv444p10le", pixel_format::i444, pixel_format::i444p10, 133, 45},
    {"4:0:0", {0, 0, true}, "gray", "gray10le", pixel_format::gray, pixel_format::gray10, 133, 45},
};

bool same(const test_sampling& a, const test_sampling& b) {
    return a.shift_x == b.shift_x && a.shift_y == b.shift_y && a.grey == b.grey;
}

// The formats of a sampling and depth.
std::vector<pixel_format> formats_of(const test_sampling& s, int depth) {
    std::vector<pixel_format> out;
    for (const pixel_format f : all_formats())
        if (same(sampling_of(f), s) && format_depth(f) == depth) out.push_back(f);
    return out;
}

std::string path_of(const std::string& name) { return test_folder() + name; }

std::string write(const std::string& name, const std::string& bytes) {
    write_file(path_of(name), bytes);
    return path_of(name);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Frames of a picture and of a noisy copy of it, as planar samples.
std::vector<planar_frame> pictures(int w, int h, int depth, int frames, unsigned noise,
                                   test_sampling sampling = {1, 0, false}) {
    std::vector<planar_frame> out;
    std::mt19937 rng(noise);
    for (int f = 0; f < frames; ++f) {
        planar_frame p = smooth_planar(w, h, depth, f, sampling);
        if (noise != 0) {
            const int top = (1 << depth) - 1, spread = 8 << (depth - 8);
            for (auto* plane : {&p.y, &p.cb, &p.cr})
                for (uint16_t& v : *plane)
                    v = static_cast<uint16_t>(std::min(top, std::max(0, v + static_cast<int>(rng() % static_cast<unsigned>(2 * spread + 1)) - spread)));
        }
        out.push_back(p);
    }
    return out;
}

std::string capture_of(pixel_format f, const std::vector<planar_frame>& frames, size_t stride = 0,
                       size_t frame_header = 0, size_t file_header = 0) {
    std::string out(file_header, 'F');
    for (const planar_frame& p : frames) out += std::string(frame_header, 'H') + pack_frame(f, p, stride);
    return out;
}

// ffmpeg's planar frames of the same samples: bytes, or 16-bit
// little-endian words.
std::string planar_bytes(const std::vector<planar_frame>& frames) {
    std::string out;
    for (const planar_frame& p : frames)
        for (const auto* plane : {&p.y, &p.cb, &p.cr})
            for (uint16_t v : *plane) {
                if (p.depth == 8) out += static_cast<char>(v);
                else out += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
            }
    return out;
}

std::string text_of(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Two stats files, field by field: the names equal, the numbers within
// `tolerance` (the dB within 0.01), inf where the other says inf.
void expect_logs_agree(const std::string& ours, const std::string& theirs, double tolerance) {
    const std::vector<std::string> got = lines_of(ours), want = lines_of(theirs);
    ASSERT_EQ(got.size(), want.size());
    for (size_t n = 0; n < got.size(); ++n) {
        std::istringstream g(got[n]), w(want[n]);
        std::string gf, wf;
        while (w >> wf) {
            ASSERT_TRUE(static_cast<bool>(g >> gf)) << got[n];
            const size_t colon = wf.find(':');
            const std::string gv = gf.substr(colon + 1), wv = wf.substr(colon + 1);
            const bool decibels = wf[0] == '(' || wf.rfind("psnr", 0) == 0 || wf.rfind("mse", 0) == 0;
            if (wf == "(inf)" || wv == "inf" || gv == "inf") {
                EXPECT_EQ(gf, wf) << got[n] << "\n" << want[n];
            } else if (colon == std::string::npos && wf[0] != '(') {
                EXPECT_EQ(gf, wf);
            } else {
                ASSERT_EQ(gf.substr(0, colon + 1), wf.substr(0, colon + 1)) << got[n] << "\n" << want[n];
                EXPECT_NEAR(std::stod(gv.substr(gv[0] == '(')), std::stod(wv.substr(wv[0] == '(')),
                            decibels ? 0.0101 : tolerance)
                    << got[n] << "\n" << want[n];
            }
        }
    }
}

// The frames with every sample squeezed into codes lowest .. lowest +
// span - 1, as dark or bright pictures lie: where the SSIM's c1, which the
// depth's peak sets, weighs most.
std::vector<planar_frame> squeezed(std::vector<planar_frame> frames, int lowest, int span) {
    for (planar_frame& p : frames)
        for (auto* plane : {&p.y, &p.cb, &p.cr})
            for (uint16_t& v : *plane) v = static_cast<uint16_t>(lowest + (v * span >> p.depth));
    return frames;
}

// At every sampling and depth the psnr and ssim filters' logs of ffmpeg
// reading the same samples: PSNR and MSE within 0.01 (two decimals), SSIM
// within 5e-5; for every format of the sampling and depth. Grey has Y only.
// Dark and bright pictures too (the lowest 16 codes and the highest).
TEST(probe_formats, figures_are_ffmpegs_psnr_and_ssim_logs_at_every_sampling) {
    ASSERT_EQ(access(FFMPEG, X_OK), 0) << "ffmpeg is missing: `make check` installs it";
    struct level {
        const char* name;
        int lowest, span;  // span 0: the pictures as they are
    };
    const level levels[] = {{"mid-range", 0, 0}, {"dark", 0, 16}, {"bright", -16, 16}};  // -16: the top's
    for (const sampling_case& c : samplings) {
        for (const int depth : {8, 10})
        for (const level& l : levels) {
            SCOPED_TRACE(std::string(c.name) + " depth " + std::to_string(depth) + " " + l.name);
            const int w = c.width, h = c.height;  // rows of chroma windows that are not multiples of 4
            std::vector<planar_frame> a = pictures(w, h, depth, 3, 0, c.sampling),
                                      b = pictures(w, h, depth, 3, 7, c.sampling);
            const int lowest = l.lowest < 0 ? (1 << depth) + l.lowest : l.lowest;
            if (l.span != 0) a = squeezed(a, lowest, l.span), b = squeezed(b, lowest, l.span);
            const std::string pa = write("f_a.raw", planar_bytes(a)), pb = write("f_b.raw", planar_bytes(b));
            const std::string size = std::to_string(w) + "x" + std::to_string(h);
            const std::string ff_psnr = path_of("ff_psnr.log"), ff_ssim = path_of("ff_ssim.log");
            for (const std::string& filter : {"psnr=stats_file=" + ff_psnr, "ssim=stats_file=" + ff_ssim}) {
                std::vector<std::string> args = {"-nostdin", "-loglevel", "error", "-cpuflags", "0"};
                for (const std::string& input : {pa, pb}) {
                    const std::vector<std::string> in = {"-f", "rawvideo", "-pix_fmt", depth == 8 ? c.ffmpeg8 : c.ffmpeg10,
                                                         "-s", size, "-i", input};
                    args.insert(args.end(), in.begin(), in.end());
                }
                args.insert(args.end(), {"-lavfi", filter, "-f", "null", "-"});
                process_options native;
                native.wrapped = false;
                const process_result ff = run_process(FFMPEG, args, native);
                ASSERT_EQ(ff.status, 0) << ff.err;
            }
            for (const pixel_format f : formats_of(c.sampling, depth)) {
                SCOPED_TRACE(format_name(f));
                const std::string ca = write("c_a", capture_of(f, a)), cb = write("c_b", capture_of(f, b));
                const std::string ours_psnr = path_of("ours_psnr.log"), ours_ssim = path_of("ours_ssim.log");
                const process_result r = run_process(probe, {"compare", "--format", format_name(f), "--stats-file",
                                                             ours_psnr, "--ssim-stats-file", ours_ssim,
                                                             std::to_string(w), std::to_string(h), ca, cb});
                ASSERT_EQ(r.status, 0) << r.err;
                expect_logs_agree(text_of(ours_psnr), text_of(ff_psnr), 0.0101);
                expect_logs_agree(text_of(ours_ssim), text_of(ff_ssim), 5e-5);
            }
        }
    }
}

// The same frames in every format of a sampling and depth give the same
// figures, and a padded stride and headers (B read with A's, as its format
// is A's) give those of the frames unpadded.
TEST(probe_formats, every_layout_of_the_same_frames_gives_the_same_figures) {
    for (const sampling_case& c : samplings) {
        const int w = c.sampling.shift_x == 0 ? 71 : 70, h = 20;
        for (const int depth : {8, 10}) {
            const std::vector<planar_frame> a = pictures(w, h, depth, 2, 0, c.sampling),
                                            b = pictures(w, h, depth, 2, 3, c.sampling);
            std::string first;
            for (const pixel_format f : formats_of(c.sampling, depth)) {
                const std::string name = format_name(f);
                SCOPED_TRACE(name);
                const auto figures = [&](const std::vector<std::string>& layout, size_t stride, size_t frame_header,
                                         size_t file_header) {
                    const std::string ca = write("l_a", capture_of(f, a, stride, frame_header, file_header));
                    const std::string cb = write("l_b", capture_of(f, b, stride, frame_header, file_header));
                    std::vector<std::string> args = {"compare", "--json", "--ssim", "--matrix", "709", "--format", name,
                                                     "--format-b", name};
                    args.insert(args.end(), layout.begin(), layout.end());
                    args.insert(args.end(), {std::to_string(w), std::to_string(h), ca, cb});
                    const process_result r = run_process(probe, args);
                    EXPECT_EQ(r.status, 0) << r.err;
                    return r.out;
                };
                const std::string natural = figures({}, 0, 0, 0);
                const size_t stride = natural_stride(f, w) + 36;
                const std::string padded = figures({"--stride", std::to_string(stride), "--frame-header", "12",
                                                    "--file-header", "100"},
                                                   stride, 12, 100);
                EXPECT_EQ(padded, natural);
                // B laid out otherwise than A: its own stride and headers.
                {
                    const std::string ca = write("l_a", capture_of(f, a, 0, 0, 0));
                    const std::string cb = write("l_b", capture_of(f, b, stride, 12, 100));
                    const process_result r =
                        run_process(probe, {"compare", "--json", "--ssim", "--matrix", "709", "--format", name,
                                            "--stride-b", std::to_string(stride), "--frame-header-b", "12",
                                            "--file-header-b", "100", std::to_string(w), std::to_string(h), ca, cb});
                    EXPECT_EQ(r.status, 0) << r.err;
                    EXPECT_EQ(r.out, natural);
                }
                // Every format's lines of the frames alike but for the format's name.
                std::string lines = natural;
                for (size_t at; (at = lines.find("\"" + name + "\"")) != std::string::npos;)
                    lines.replace(at, name.size() + 2, "\"?\"");
                if (first.empty()) first = lines;
                EXPECT_EQ(lines, first);
            }
        }
    }
}

// A 10-bit capture whose samples are 4 s converts to the pixels of the
// 8-bit capture of s, under both matrices, every format to the pixels of
// the 8-bit planar format of its sampling; the 8-bit conversion of UYVY is
// uyvy2ppm's, byte for byte, frame cut short included; the 16-bit samples,
// over 257, are the 8-bit ones (grey's are full range); and -o writes each
// frame into a file of its own, as the frames converted one by one.
TEST(probe_formats, converts_as_uyvy2ppm_at_every_depth_and_layout) {
    const int h = 30;
    for (const sampling_case& c : samplings) {
        const int w = c.sampling.shift_x == 0 ? 97 : 98;
        const std::vector<planar_frame> eight = pictures(w, h, 8, 3, 5, c.sampling);
        std::vector<planar_frame> ten;
        for (const planar_frame& p : eight) ten.push_back(times_four(p));
        const std::string planar = write("cv.planar", capture_of(c.planar8, eight));
        const std::string dims[2] = {std::to_string(w), std::to_string(h)};
        const std::string header8 = "P6\n" + dims[0] + " " + dims[1] + "\n255\n";
        const std::string header16 = "P6\n" + dims[0] + " " + dims[1] + "\n65535\n";
        for (const char* matrix : {"601", "709"}) {
            const process_result want = run_process(probe, {"convert", "--format", format_name(c.planar8), "--matrix",
                                                            matrix, "--frames", "2", dims[0], dims[1], planar});
            ASSERT_EQ(want.status, 0) << want.err;
            for (const int depth : {8, 10}) {
                for (const pixel_format f : formats_of(c.sampling, depth)) {
                    SCOPED_TRACE(std::string(format_name(f)) + " BT." + matrix);
                    const std::string cf = write("cv_f", capture_of(f, depth == 8 ? eight : ten));
                    const process_result got = run_process(probe, {"convert", "--format", format_name(f), "--matrix",
                                                                   matrix, "--frames", "2", dims[0], dims[1], cf});
                    ASSERT_EQ(got.status, 0) << got.err;
                    EXPECT_TRUE(got.out == want.out);
                    const process_result deep = run_process(probe, {"convert", "--depth", "16", "--format", format_name(f),
                                                                    "--matrix", matrix, "--frames", "2", dims[0],
                                                                    dims[1], cf});
                    ASSERT_EQ(deep.status, 0) << deep.err;
                    ASSERT_EQ(deep.out.substr(0, header16.size()), header16);
                    ASSERT_EQ(deep.out.size(), header16.size() + 2 * (want.out.size() - header8.size()));
                    for (size_t i = 0; i < want.out.size() - header8.size(); ++i) {
                        const unsigned sample =
                            static_cast<unsigned>(static_cast<uint8_t>(deep.out[header16.size() + 2 * i])) << 8 |
                            static_cast<uint8_t>(deep.out[header16.size() + 2 * i + 1]);
                        if (c.sampling.grey) {  // full range: Y * 65535 / (2^depth - 1)
                            const unsigned y = (depth == 8 ? 1u : 4u) * eight[1].y[i / 3];
                            ASSERT_EQ(sample, y * 65535 / ((1u << depth) - 1)) << "sample " << i;
                        } else {
                            ASSERT_EQ(sample / 257, static_cast<uint8_t>(want.out[header8.size() + i])) << "sample " << i;
                        }
                    }
                }
            }
        }
    }
    // 4:2:2 at 8 bits: the same pixels as uyvy2ppm's.
    const int w = 98;
    const std::vector<planar_frame> eight = pictures(w, h, 8, 3, 5), ten = [&] {
        std::vector<planar_frame> out;
        for (const planar_frame& p : eight) out.push_back(times_four(p));
        return out;
    }();
    const std::string uyvy = write("cv.uyvy", capture_of(pixel_format::uyvy, eight));
    const std::string dims[2] = {std::to_string(w), std::to_string(h)};
    // uyvy2ppm's bytes, a frame cut short among them.
    const std::string bytes = read_file(uyvy);
    const std::string cut = write("cv_cut.uyvy", bytes.substr(0, 2 * w * 7 + 33));
    for (const std::string& file : {uyvy, cut}) {
        const process_result ours = run_process(probe, {"convert", dims[0], dims[1], file});
        process_options native;  // this machine's uyvy2ppm, whatever build of uyvyprobe is tested
        native.wrapped = false;
        const process_result theirs = run_process(UYVY2PPM, {dims[0], dims[1], file}, native);
        EXPECT_TRUE(ours.out == theirs.out) << file;
        EXPECT_EQ(ours.status, file == cut ? 1 : 0) << ours.err;
        if (file == cut) {
            EXPECT_NE(ours.err.find("short input: " + cut + " ended after 1405 of 5880 bytes (98 x 30, uyvy)"),
                      std::string::npos)
                << ours.err;
        }
    }
    // -o: a file a frame, numbered as --frames counts.
    const std::string v210 = write("cv.v210", capture_of(pixel_format::v210, ten));
    const process_result files = run_process(
        probe, {"convert", "--format", "v210", "--frames", "2:3", "-o", path_of("cv_%03d.ppm"), dims[0], dims[1], v210});
    ASSERT_EQ(files.status, 0) << files.err;
    EXPECT_EQ(files.out, "");
    for (const int n : {2, 3}) {
        const process_result one =
            run_process(probe, {"convert", "--format", "v210", "--frames", std::to_string(n), dims[0], dims[1], v210});
        EXPECT_TRUE(read_file(path_of("cv_00" + std::to_string(n) + ".ppm")) == one.out) << n;
    }
    EXPECT_NE(access(path_of("cv_001.ppm").c_str(), F_OK), 0);
}

// A YUV4MPEG2 stream is laid out by its header: its figures are those of
// the same frames in a raw capture, from a file or a pipe, the size and
// format left out or given alike.
TEST(probe_formats, reads_yuv4mpeg2_streams_by_their_header) {
    const int w = 64, h = 40;
    const struct {
        const char* colour;
        pixel_format format;
    } streams[] = {{"422", pixel_format::i422},         {"422p10", pixel_format::i422p10},
                   {"420jpeg", pixel_format::i420},     {"420mpeg2", pixel_format::i420},
                   {"420p10", pixel_format::i420p10},   {"444", pixel_format::i444},
                   {"444p10", pixel_format::i444p10},   {"mono", pixel_format::gray},
                   {"mono10", pixel_format::gray10}};
    for (const auto& c : streams) {
        SCOPED_TRACE(c.colour);
        const pixel_format f = c.format;
        const int depth = format_depth(f);
        const std::vector<planar_frame> frames = pictures(w, h, depth, 3, 9, sampling_of(f));
        std::string y4m = std::string("YUV4MPEG2 W64 H40 F25:1 Ip A1:1 C") + c.colour + "\n";
        for (const planar_frame& p : frames) y4m += "FRAME\n" + pack_frame(f, p);
        const std::string stream = write("s.y4m", y4m), raw = write("s.raw", capture_of(f, frames));
        const process_result want = run_process(probe, {"stats", "--json", "--format", format_name(f), "64", "40", raw});
        ASSERT_EQ(want.status, 0) << want.err;
        const process_result bare = run_process(probe, {"stats", "--json", stream});
        EXPECT_EQ(bare.status, 0) << bare.err;
        EXPECT_EQ(bare.out, want.out);
        const process_result sized = run_process(probe, {"stats", "--json", "--format", format_name(f), "64", "40", stream});
        EXPECT_EQ(sized.out, want.out);
        process_options from_pipe;
        from_pipe.input = y4m;
        const process_result piped = run_process(probe, {"stats", "--json", "-"}, from_pipe);
        EXPECT_EQ(lines_of(piped.out).size(), 4u) << piped.err;
        EXPECT_EQ(lines_of(piped.out)[2], lines_of(want.out)[2]);
        // A stream against the raw frames it holds: B takes A's format and
        // size, and no W and H are needed.
        const process_result against = run_process(probe, {"compare", "--json", stream, raw});
        EXPECT_EQ(against.status, 0) << against.err;
        EXPECT_NE(against.out.find("{\"summary\": {\"frames_compared\": 3, \"frames_a\": 3, \"frames_b\": 3, "
                                   "\"psnr\": {\"y\": \"inf\""),
                  std::string::npos)
            << against.out;
        size_t same = 0;
        for (const std::string& line : lines_of(against.out)) same += line.find("\"differing_pixels\": 0,") != std::string::npos;
        EXPECT_EQ(same, 3u) << against.out;
    }
}

// A wrong layout, format or stream is refused with status 2 and the reason.
TEST(probe_formats, refuses_a_wrong_layout_with_the_reason) {
    const std::string small = write("w.uyvy", std::string(64 * 4 * 2, 'x'));
    const std::string y411 = write("w411.y4m", "YUV4MPEG2 W64 H4 C411\nFRAME\n" + std::string(64 * 4 * 3 / 2, 'x'));
    const std::string y420 = write("w420.y4m", "YUV4MPEG2 W64 H4 C420mpeg2\nFRAME\n" + std::string(64 * 4 * 3 / 2, 'x'));
    const std::string y422 = write("w422.y4m", "YUV4MPEG2 W64 H4 C422\nFRAME\n" + std::string(64 * 4 * 2, 'x'));
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"stats", "--format", "nv13", "64", "4", small}, "unknown format 'nv13': the formats are uyvy, yuy2, yvyu"},
        {{"stats", "--format", "i420", "64", "3", small}, "a height of 3 is odd: i420 frames (4:2:0) need an even height"},
        {{"compare", "64", "4", small, y420}, "w.uyvy is 4:2:2 (uyvy), " + y420 + " 4:2:0 (i420): frames of one chroma "
                                              "sampling compare"},
        {{"stats", "--stride", "100", "64", "4", small}, "a stride of 100 bytes is less than the 128 bytes of a uyvy row"},
        {{"stats", "--format", "i422", "--stride", "65", "64", "4", small}, "i422's chroma planes take half the stride"},
        {{"stats", "--file-header", "600", "64", "4", small}, "the headers (600 bytes, and 0 before each frame) lie past the end of"},
        {{"stats", "--matrix", "2020", "64", "4", small}, "--matrix takes 601 or 709: not '2020'"},
        {{"convert", "--depth", "12", "64", "4", small}, "--depth takes 8 or 16: not '12'"},
        {{"convert", "-o", "out.ppm", "64", "4", small}, "-o takes a name with one %d"},
        {{"convert", "-o", "out_%d_%d.ppm", "64", "4", small}, "-o takes a name with one %d"},
        {{"convert", "-o", "out_%s.ppm", "64", "4", small}, "-o takes a name with one %d"},
        {{"convert", "--frames", "1:2", "64", "4", small}, "give -o PATTERN for more"},
        {{"stats", "--format-b", "v210", "64", "4", small}, "--format-b, --stride-b, --frame-header-b and --file-header-b are compare's"},
        {{"convert", "--stride-b", "256", "64", "4", small}, "--format-b, --stride-b, --frame-header-b and --file-header-b are compare's"},
        {{"stats", y411}, "is a YUV4MPEG2 stream of colour space C411: only C420jpeg, C420mpeg2"},
        {{"stats", "32", "4", y422}, "is a YUV4MPEG2 stream of 64 x 4, not 32 x 4"},
        {{"stats", "--format", "v210", y422}, "is a YUV4MPEG2 stream of i422, not v210"},
        {{"stats", small}, "the width and height must be given"},
        {{"compare", "--format-b", "v210", "64", "4", small, y422}, "is a YUV4MPEG2 stream of i422, not v210"},
        {{"compare", "--stride-b", "100", "64", "4", small, small}, "a stride of 100 bytes is less than the 128 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.said);
        const process_result r = run_process(probe, c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}

}  // namespace
