// ffmpeg as the reader of the capture family: for every format ffmpeg
// reads, frames packed by the tests' own packers, decoded by ffmpeg to
// planar 4:2:2 at the format's depth, must give exactly the samples our
// unpackers give. Frames of 6 rows (ffmpeg's v210 decoder returns zeros for
// fewer than 4), widths whose v210 rows end in a partial group (640, 1280),
// the extremes 0, 3, 1020 and 1023 among the samples.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_packers.h"
#include "frame_layout.h"
#include "run_process.h"
#include "unpack_rows.h"

namespace {

struct reader {
    pixel_format format;
    std::vector<std::string> input;  // how ffmpeg is told to read it
};
void PrintTo(const reader& r, std::ostream* out) { *out << format_name(r.format); }

const reader readers[] = {
    {pixel_format::uyvy, {"-f", "rawvideo", "-pix_fmt", "uyvy422"}},
    {pixel_format::yuy2, {"-f", "rawvideo", "-pix_fmt", "yuyv422"}},
    {pixel_format::yvyu, {"-f", "rawvideo", "-pix_fmt", "yvyu422"}},
    {pixel_format::i422, {"-f", "rawvideo", "-pix_fmt", "yuv422p"}},
    {pixel_format::v210, {"-f", "v210"}},
    {pixel_format::y210, {"-f", "rawvideo", "-pix_fmt", "y210le"}},
    {pixel_format::p210, {"-f", "rawvideo", "-pix_fmt", "p210le"}},
    {pixel_format::i422p10, {"-f", "rawvideo", "-pix_fmt", "yuv422p10le"}},
    {pixel_format::uyvp, {"-f", "bitpacked", "-pixel_format", "yuv422p10"}},
};

class read_by_ffmpeg : public ::testing::TestWithParam<reader> {};

TEST_P(read_by_ffmpeg, gives_the_samples_our_unpackers_give) {
    const reader& r = GetParam();
    ASSERT_EQ(access(FFMPEG, X_OK), 0) << "ffmpeg is missing: `make check` installs it";
    const int depth = format_depth(r.format), height = 6;
    char directory[] = "/tmp/uyvy2ppm-formats-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    for (const int width : {64, 640, 1280}) {
        SCOPED_TRACE(std::string(format_name(r.format)) + " " + std::to_string(width) + " x " + std::to_string(height));
        const planar_frame p = random_planar(width, height, depth, static_cast<unsigned>(width) + 5);
        const std::string frame = pack_frame(r.format, p), in = std::string(directory) + "/in";
        write_file(in, frame);
        std::vector<std::string> args = {"-nostdin", "-loglevel", "error"};
        args.insert(args.end(), r.input.begin(), r.input.end());
        const std::vector<std::string> output = {"-video_size", std::to_string(width) + "x" + std::to_string(height),
                                                 "-i", in, "-f", "rawvideo", "-pix_fmt",
                                                 depth == 8 ? "yuv422p" : "yuv422p10le", "-"};
        args.insert(args.end(), output.begin(), output.end());
        process_options native;
        native.wrapped = false;
        const process_result decoded = run_process(FFMPEG, args, native);
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        const size_t bytes = depth == 8 ? 1 : 2, w = static_cast<size_t>(width), h = static_cast<size_t>(height);
        ASSERT_EQ(decoded.out.size(), 2 * w * h * bytes);
        // ffmpeg's planes: Y, then Cb, then Cr; 16-bit little-endian words at 10 bits.
        const auto theirs = [&](size_t plane_start, size_t i) {
            const size_t at = plane_start + i * bytes;
            const unsigned low = static_cast<uint8_t>(decoded.out[at]);
            return bytes == 1 ? low : low | static_cast<unsigned>(static_cast<uint8_t>(decoded.out[at + 1])) << 8;
        };
        frame_layout l;
        std::string why;
        ASSERT_TRUE(make_layout(r.format, width, height, 0, 0, 0, l, why)) << why;
        std::vector<uint16_t> y(w), cb(w / 2), cr(w / 2);
        for (size_t row = 0; row < h; ++row) {
            const uint8_t* planes[most_planes] = {};
            for (int q = 0; q < l.planes; ++q)
                planes[q] = reinterpret_cast<const uint8_t*>(frame.data()) + l.plane_offset[q] + row * l.stride[q];
            plain_unpack16(r.format)(planes, width, 0, y.data(), cb.data(), cr.data());
            for (size_t x = 0; x < w; ++x) ASSERT_EQ(y[x], theirs(0, row * w + x)) << "Y of row " << row << " pixel " << x;
            for (size_t k = 0; k < w / 2; ++k) {
                ASSERT_EQ(cb[k], theirs(w * h * bytes, row * w / 2 + k)) << "Cb of row " << row << " pair " << k;
                ASSERT_EQ(cr[k], theirs(3 * w * h * bytes / 2, row * w / 2 + k)) << "Cr of row " << row << " pair " << k;
            }
        }
    }
    system(("rm -rf " + std::string(directory)).c_str());
}

INSTANTIATE_TEST_SUITE_P(formats, read_by_ffmpeg, ::testing::ValuesIn(readers),
                         [](const auto& test_info) { return std::string(format_name(test_info.param.format)); });

}  // namespace
