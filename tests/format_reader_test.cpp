// ffmpeg as the reader of the formats: for every format ffmpeg reads (as
// rawvideo of its pix_fmt, or through its decoder: v210, RFC 4175, v410,
// v308, AYUV), frames packed by the tests' own packers, decoded by ffmpeg
// to the planar format of their sampling and depth (yuv422p, yuv420p,
// yuv444p, gray, or their 10-bit forms), must give exactly the samples our
// unpackers give. Frames of 6 rows (ffmpeg's v210 decoder returns zeros for
// fewer than 4), widths whose v210 rows end in a partial group (640, 1280),
// odd widths where the sampling takes them, the extremes 0, 3, 1020 and
// 1023 among the samples.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_packers.h"
#include "frame_layout.h"
#include "run_process.h"
#include "unpack_rows.h"
#include "test_folder.h"

namespace {

struct reader {
    pixel_format format;
    std::vector<std::string> input;  // how ffmpeg is told to read it
};
void PrintTo(const reader& r, std::ostream* out) { *out << format_name(r.format); }

// The decoders of raw streams: ffmpeg's rawvideo reader takes a pix_fmt of
// the same bytes a pixel, so that its packets are whole frames.
const reader readers[] = {
    {pixel_format::uyvy, {"-f", "rawvideo", "-pix_fmt", "uyvy422"}},
    {pixel_format::i420, {"-f", "rawvideo", "-pix_fmt", "yuv420p"}},
    {pixel_format::nv12, {"-f", "rawvideo", "-pix_fmt", "nv12"}},
    {pixel_format::nv21, {"-f", "rawvideo", "-pix_fmt", "nv21"}},
    {pixel_format::i420p10, {"-f", "rawvideo", "-pix_fmt", "yuv420p10le"}},
    {pixel_format::p010, {"-f", "rawvideo", "-pix_fmt", "p010le"}},
    {pixel_format::i444, {"-f", "rawvideo", "-pix_fmt", "yuv444p"}},
    {pixel_format::nv24, {"-f", "rawvideo", "-pix_fmt", "nv24"}},
    {pixel_format::i444p10, {"-f", "rawvideo", "-pix_fmt", "yuv444p10le"}},
    {pixel_format::p410, {"-f", "rawvideo", "-pix_fmt", "p410le"}},
    {pixel_format::v410, {"-f", "rawvideo", "-pix_fmt", "rgba", "-c:v", "v410"}},
    {pixel_format::v308, {"-f", "rawvideo", "-pix_fmt", "rgb24", "-c:v", "v308"}},
    {pixel_format::ayuv, {"-f", "rawvideo", "-pix_fmt", "rgba", "-c:v", "ayuv"}},
    {pixel_format::gray, {"-f", "rawvideo", "-pix_fmt", "gray"}},
    {pixel_format::gray10, {"-f", "rawvideo", "-pix_fmt", "gray10le"}},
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

// ffmpeg's planar format of a sampling and depth.
const char* planar_of(const test_sampling& s, int depth) {
    const bool eight = depth == 8;
    if (s.grey) return eight ? "gray" : "gray10le";
    if (s.shift_y == 1) return eight ? "yuv420p" : "yuv420p10le";
    if (s.shift_x == 1) return eight ? "yuv422p" : "yuv422p10le";
    return eight ? "yuv444p" : "yuv444p10le";
}

TEST_P(read_by_ffmpeg, gives_the_samples_our_unpackers_give) {
    const reader& r = GetParam();
    ASSERT_EQ(access(FFMPEG, X_OK), 0) << "ffmpeg is missing: `make check` installs it";
    const test_sampling sampling = sampling_of(r.format);
    const int depth = format_depth(r.format), height = 6;
    const std::string directory = test_folder();
    std::vector<int> widths = {64, 640, 1280};
    if (sampling.shift_x == 0) widths.insert(widths.end(), {63, 641});
    for (const int width : widths) {
        SCOPED_TRACE(std::string(format_name(r.format)) + " " + std::to_string(width) + " x " + std::to_string(height));
        const planar_frame p = random_planar(width, height, depth, static_cast<unsigned>(width) + 5, sampling);
        const std::string frame = pack_frame(r.format, p), in = directory + "in";
        write_file(in, frame);
        std::vector<std::string> args = {"-nostdin", "-loglevel", "error"};
        args.insert(args.end(), r.input.begin(), r.input.end());
        const std::vector<std::string> output = {"-video_size", std::to_string(width) + "x" + std::to_string(height),
                                                 "-i", in, "-f", "rawvideo", "-pix_fmt", planar_of(sampling, depth), "-"};
        args.insert(args.end(), output.begin(), output.end());
        process_options native;
        native.wrapped = false;
        const process_result decoded = run_process(FFMPEG, args, native);
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        const size_t bytes = depth == 8 ? 1 : 2, w = static_cast<size_t>(width), h = static_cast<size_t>(height);
        const size_t cw = static_cast<size_t>(p.chroma_width()), ch = static_cast<size_t>(p.chroma_height());
        const size_t chroma = sampling.grey ? 0 : cw * ch;
        ASSERT_EQ(decoded.out.size(), (w * h + 2 * chroma) * bytes);
        // ffmpeg's planes: Y, then Cb, then Cr; 16-bit little-endian words at 10 bits.
        const auto theirs = [&](size_t plane_start, size_t i) {
            const size_t at = (plane_start + i) * bytes;
            const unsigned low = static_cast<uint8_t>(decoded.out[at]);
            return bytes == 1 ? low : low | static_cast<unsigned>(static_cast<uint8_t>(decoded.out[at + 1])) << 8;
        };
        frame_layout l;
        std::string why;
        ASSERT_TRUE(make_layout(r.format, width, height, 0, 0, 0, l, why)) << why;
        std::vector<uint16_t> y(w), cb(cw), cr(cw);
        for (size_t row = 0; row < h; ++row) {
            const uint8_t* planes[most_planes] = {};
            for (int q = 0; q < l.planes; ++q)
                planes[q] = reinterpret_cast<const uint8_t*>(frame.data()) + l.plane_offset[q] +
                            (row >> l.row_shift[q]) * l.stride[q];
            const bool has_chroma = !sampling.grey && row % (1u << sampling.shift_y) == 0;
            plain_unpack16(r.format)(planes, width, 0, y.data(), has_chroma ? cb.data() : nullptr,
                                     has_chroma ? cr.data() : nullptr);
            for (size_t x = 0; x < w; ++x) ASSERT_EQ(y[x], theirs(0, row * w + x)) << "Y of row " << row << " pixel " << x;
            if (!has_chroma) continue;
            const size_t c_row = row >> sampling.shift_y;
            for (size_t k = 0; k < cw; ++k) {
                ASSERT_EQ(cb[k], theirs(w * h, c_row * cw + k)) << "Cb of row " << row << " sample " << k;
                ASSERT_EQ(cr[k], theirs(w * h + chroma, c_row * cw + k)) << "Cr of row " << row << " sample " << k;
            }
        }
    }
    system(("rm -rf " + std::string(directory)).c_str());
}

INSTANTIATE_TEST_SUITE_P(formats, read_by_ffmpeg, ::testing::ValuesIn(readers),
                         [](const auto& test_info) { return std::string(format_name(test_info.param.format)); });

}  // namespace
