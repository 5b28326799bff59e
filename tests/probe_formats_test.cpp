// uyvyprobe across the capture family: its figures at 10 bits against
// ffmpeg's psnr and ssim filters reading the same frames; a padded stride
// and headers giving the figures of the frames unpadded; its conversion
// against uyvy2ppm's bytes and against itself at other depths and layouts;
// YUV4MPEG2 streams; and the refusals of a wrong layout. Captures are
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

namespace {

const char* const probe = getenv("UYVYPROBE_TEST_PROGRAM") != nullptr ? getenv("UYVYPROBE_TEST_PROGRAM") : UYVYPROBE;
const pixel_format every_format[] = {pixel_format::uyvy, pixel_format::yuy2, pixel_format::yvyu,
                                     pixel_format::vyuy, pixel_format::nv16, pixel_format::i422,
                                     pixel_format::v210, pixel_format::y210, pixel_format::p210,
                                     pixel_format::i422p10, pixel_format::uyvp};

std::string path_of(const std::string& name) { return testing::TempDir() + name; }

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
std::vector<planar_frame> pictures(int w, int h, int depth, int frames, unsigned noise) {
    std::vector<planar_frame> out;
    std::mt19937 rng(noise);
    for (int f = 0; f < frames; ++f) {
        planar_frame p = smooth_planar(w, h, depth, f);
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

// ffmpeg's planar frames of the same samples, 16-bit little-endian.
std::string planar10(const std::vector<planar_frame>& frames) {
    std::string out;
    for (const planar_frame& p : frames)
        for (const auto* plane : {&p.y, &p.cb, &p.cr})
            for (uint16_t v : *plane) out += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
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

// At 10 bits the psnr and ssim filters' logs of ffmpeg reading the same
// samples: PSNR and MSE within 0.01 (two decimals), SSIM within 5e-5.
TEST(probe_formats, ten_bit_figures_are_ffmpegs_psnr_and_ssim_logs) {
    ASSERT_EQ(access(FFMPEG, X_OK), 0) << "ffmpeg is missing: `make check` installs it";
    const int w = 134, h = 46;  // rows of chroma windows that are not multiples of 4
    const std::vector<planar_frame> a = pictures(w, h, 10, 3, 0), b = pictures(w, h, 10, 3, 7);
    const std::string pa = write("f_a.raw", planar10(a)), pb = write("f_b.raw", planar10(b));
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const std::string ff_psnr = path_of("ff_psnr.log"), ff_ssim = path_of("ff_ssim.log");
    for (const std::string& filter : {"psnr=stats_file=" + ff_psnr, "ssim=stats_file=" + ff_ssim}) {
        std::vector<std::string> args = {"-nostdin", "-loglevel", "error", "-cpuflags", "0"};
        for (const std::string& input : {pa, pb}) {
            const std::vector<std::string> in = {"-f", "rawvideo", "-pix_fmt", "yuv422p10le", "-s", size, "-i", input};
            args.insert(args.end(), in.begin(), in.end());
        }
        args.insert(args.end(), {"-lavfi", filter, "-f", "null", "-"});
        process_options native;
        native.wrapped = false;
        const process_result ff = run_process(FFMPEG, args, native);
        ASSERT_EQ(ff.status, 0) << ff.err;
    }
    for (const pixel_format f : {pixel_format::v210, pixel_format::p210, pixel_format::uyvp}) {
        SCOPED_TRACE(format_name(f));
        const std::string ca = write("c_a", capture_of(f, a)), cb = write("c_b", capture_of(f, b));
        const std::string ours_psnr = path_of("ours_psnr.log"), ours_ssim = path_of("ours_ssim.log");
        const process_result r = run_process(probe, {"compare", "--format", format_name(f), "--stats-file", ours_psnr,
                                                     "--ssim-stats-file", ours_ssim, std::to_string(w),
                                                     std::to_string(h), ca, cb});
        ASSERT_EQ(r.status, 0) << r.err;
        expect_logs_agree(text_of(ours_psnr), text_of(ff_psnr), 0.0101);
        expect_logs_agree(text_of(ours_ssim), text_of(ff_ssim), 5e-5);
    }
}

// The same frames in every format of a depth give the same figures, and
// a padded stride and headers (B read with A's, as its format is A's) give
// those of the frames unpadded.
TEST(probe_formats, every_layout_of_the_same_frames_gives_the_same_figures) {
    const int w = 70, h = 20;
    for (const int depth : {8, 10}) {
        const std::vector<planar_frame> a = pictures(w, h, depth, 2, 0), b = pictures(w, h, depth, 2, 3);
        std::string first;
        for (const pixel_format f : every_format) {
            if (format_depth(f) != depth) continue;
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

// A 10-bit capture whose samples are 4 s converts to the pixels of the
// 8-bit capture of s, under both matrices; the 8-bit conversion of UYVY is
// uyvy2ppm's, byte for byte, frame cut short included; the 16-bit
// samples, over 257, are the 8-bit ones; and -o writes each frame into a
// file of its own, as the frames converted one by one.
TEST(probe_formats, converts_as_uyvy2ppm_at_every_depth_and_layout) {
    const int w = 98, h = 30;
    std::vector<planar_frame> eight = pictures(w, h, 8, 3, 5), ten = eight;
    for (planar_frame& p : ten) {
        p.depth = 10;
        for (auto* plane : {&p.y, &p.cb, &p.cr})
            for (uint16_t& v : *plane) v = static_cast<uint16_t>(4 * v);
    }
    const std::string uyvy = write("cv.uyvy", capture_of(pixel_format::uyvy, eight));
    const std::string dims[2] = {std::to_string(w), std::to_string(h)};
    for (const char* matrix : {"601", "709"}) {
        const process_result want = run_process(probe, {"convert", "--matrix", matrix, "--frames", "2", dims[0], dims[1], uyvy});
        ASSERT_EQ(want.status, 0) << want.err;
        for (const pixel_format f : every_format) {
            SCOPED_TRACE(std::string(format_name(f)) + " BT." + matrix);
            const std::string c = write("cv_f", capture_of(f, format_depth(f) == 8 ? eight : ten));
            const process_result got = run_process(probe, {"convert", "--format", format_name(f), "--matrix", matrix,
                                                           "--frames", "2", dims[0], dims[1], c});
            ASSERT_EQ(got.status, 0) << got.err;
            EXPECT_TRUE(got.out == want.out);
            const process_result deep = run_process(probe, {"convert", "--depth", "16", "--format", format_name(f),
                                                            "--matrix", matrix, "--frames", "2", dims[0], dims[1], c});
            ASSERT_EQ(deep.status, 0) << deep.err;
            const std::string header8 = "P6\n98 30\n255\n", header16 = "P6\n98 30\n65535\n";
            ASSERT_EQ(deep.out.substr(0, header16.size()), header16);
            ASSERT_EQ(deep.out.size(), header16.size() + 2 * (want.out.size() - header8.size()));
            for (size_t i = 0; i < want.out.size() - header8.size(); ++i) {
                const unsigned sample = static_cast<unsigned>(static_cast<uint8_t>(deep.out[header16.size() + 2 * i])) << 8 |
                                        static_cast<uint8_t>(deep.out[header16.size() + 2 * i + 1]);
                ASSERT_EQ(sample / 257, static_cast<uint8_t>(want.out[header8.size() + i])) << "sample " << i;
            }
        }
    }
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
    for (const int depth : {8, 10}) {
        const std::vector<planar_frame> frames = pictures(w, h, depth, 3, 9);
        const pixel_format f = depth == 8 ? pixel_format::i422 : pixel_format::i422p10;
        std::string y4m = std::string("YUV4MPEG2 W64 H40 F25:1 Ip A1:1 C") + (depth == 8 ? "422" : "422p10") + "\n";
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
    }
}

// A wrong layout, format or stream is refused with status 2 and the reason.
TEST(probe_formats, refuses_a_wrong_layout_with_the_reason) {
    const std::string small = write("w.uyvy", std::string(64 * 4 * 2, 'x'));
    const std::string y420 = write("w420.y4m", "YUV4MPEG2 W64 H4 C420mpeg2\nFRAME\n" + std::string(64 * 4 * 3 / 2, 'x'));
    const std::string y422 = write("w422.y4m", "YUV4MPEG2 W64 H4 C422\nFRAME\n" + std::string(64 * 4 * 2, 'x'));
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"stats", "--format", "nv12", "64", "4", small}, "unknown format 'nv12': the formats are uyvy, yuy2, yvyu"},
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
        {{"stats", y420}, "is a YUV4MPEG2 stream of colour space C420mpeg2: only C422 and C422p10 are read"},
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
