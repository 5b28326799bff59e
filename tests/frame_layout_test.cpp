// The frame layout of every format, its unpacking into canonical rows, and
// YUV4MPEG2 headers, on every target (the big-endian one included): frames
// packed by the tests' own packers read back to the samples they were
// packed from, at natural and padded strides, with every bit outside a
// sample set; the places of frames and planes; frames cut short.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_packers.h"
#include "convert_yuv16_row.h"
#include "convert_yuv_row.h"
#include "frame_layout.h"
#include "unpack_rows.h"
#include "y4m.h"

namespace {

const pixel_format every_format[] = {pixel_format::uyvy, pixel_format::yuy2, pixel_format::yvyu,
                                     pixel_format::vyuy, pixel_format::nv16, pixel_format::i422,
                                     pixel_format::v210, pixel_format::y210, pixel_format::p210,
                                     pixel_format::i422p10, pixel_format::uyvp};

frame_layout layout_of(pixel_format f, int width, int height, long long stride = 0) {
    frame_layout l;
    std::string why;
    EXPECT_TRUE(make_layout(f, width, height, stride, 0, 0, l, why)) << why;
    return l;
}

const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Row r's planes of a frame laid out by l.
std::vector<const uint8_t*> planes_of(const frame_layout& l, const std::string& frame, int r) {
    std::vector<const uint8_t*> planes(most_planes, nullptr);
    for (int p = 0; p < l.planes; ++p)
        planes[static_cast<size_t>(p)] = bytes_of(frame) + l.plane_offset[p] + static_cast<size_t>(r) * l.stride[p];
    return planes;
}

// Widths whose v210 rows end in a partial group of 2 and 4 pixels (640,
// 1280), and small ones of each.
const int widths[] = {2, 4, 6, 8, 10, 12, 46, 48, 50, 640, 1280};

class each_format : public ::testing::TestWithParam<pixel_format> {};

// Every sample comes back exactly, from frames packed at the natural
// stride and at a padded one, with every bit outside a sample set.
TEST_P(each_format, unpacks_to_the_samples_it_was_packed_from) {
    const pixel_format f = GetParam();
    const int depth = format_depth(f), height = 5;
    for (const int width : widths) {
        for (const size_t padding : {size_t{0}, size_t{64}}) {
            SCOPED_TRACE(std::string(format_name(f)) + " width " + std::to_string(width) + " padding " +
                         std::to_string(padding));
            const planar_frame p = random_planar(width, height, depth, static_cast<unsigned>(width));
            const size_t stride = padding == 0 ? 0 : natural_stride(f, width) + padding;
            const std::string frame = pack_frame(f, p, stride, true);
            const frame_layout l = layout_of(f, width, height, static_cast<long long>(stride));
            ASSERT_EQ(l.frame_bytes, frame.size());
            const size_t half = static_cast<size_t>(width / 2);
            std::vector<uint16_t> y(static_cast<size_t>(width)), cb(half), cr(half);
            std::vector<uint8_t> uyvy(2 * static_cast<size_t>(width));
            for (int r = 0; r < height; ++r) {
                const std::vector<const uint8_t*> planes = planes_of(l, frame, r);
                plain_unpack16(f)(planes.data(), width, 0, y.data(), cb.data(), cr.data());
                const size_t row = static_cast<size_t>(r);
                for (size_t x = 0; x < static_cast<size_t>(width); ++x)
                    ASSERT_EQ(y[x], p.y[row * static_cast<size_t>(width) + x]) << "Y of row " << r << " pixel " << x;
                for (size_t k = 0; k < half; ++k) {
                    ASSERT_EQ(cb[k], p.cb[row * half + k]) << "Cb of row " << r << " pair " << k;
                    ASSERT_EQ(cr[k], p.cr[row * half + k]) << "Cr of row " << r << " pair " << k;
                }
                if (depth != 8) continue;
                // The 8-bit formats also into the converter's own bytes.
                plain_unpack8(f)(planes.data(), width, uyvy.data());
                for (size_t k = 0; k < half; ++k) {
                    const uint8_t want[4] = {static_cast<uint8_t>(cb[k]), static_cast<uint8_t>(y[2 * k]),
                                             static_cast<uint8_t>(cr[k]), static_cast<uint8_t>(y[2 * k + 1])};
                    ASSERT_EQ(memcmp(uyvy.data() + 4 * k, want, 4), 0) << "pair " << k << " of row " << r;
                }
            }
        }
    }
}

// A frame packed at each width holds whole pairs only where every sample of
// them arrived: bytes cut one at a time from the end, the pairs counted
// as arrived are exactly those that unpack from the bytes there.
TEST_P(each_format, counts_a_pair_arrived_when_all_its_samples_did) {
    const pixel_format f = GetParam();
    for (const int width : {10, 12, 14}) {
        const frame_layout l = layout_of(f, width, 2);
        const planar_frame p = random_planar(width, 2, format_depth(f), 3);
        const std::string frame = pack_frame(f, p);
        for (size_t delivered = 0; delivered <= frame.size(); ++delivered) {
            std::string cut = frame.substr(0, delivered);
            cut.resize(frame.size(), '\0');  // zeros where nothing arrived
            std::vector<uint16_t> y(static_cast<size_t>(width)), cb(static_cast<size_t>(width / 2)), cr(cb);
            for (int r = 0; r < 2; ++r) {
                const int arrived = pairs_arrived(l, r, delivered);
                const std::vector<const uint8_t*> planes = planes_of(l, cut, r);
                plain_unpack16(f)(planes.data(), width, 0, y.data(), cb.data(), cr.data());
                // The first pair whose samples differ from the packed ones
                // (or width / 2 when none do) bounds what arrived; random
                // samples may match a zero by chance, so only the bound is
                // exact for the pair right after the last arrived.
                for (int k = 0; k < arrived; ++k) {
                    const size_t at = static_cast<size_t>(r) * static_cast<size_t>(width / 2) + static_cast<size_t>(k);
                    ASSERT_EQ(cb[static_cast<size_t>(k)], p.cb[at]) << format_name(f) << " delivered " << delivered;
                    ASSERT_EQ(cr[static_cast<size_t>(k)], p.cr[at]) << format_name(f) << " delivered " << delivered;
                    ASSERT_EQ(y[2 * static_cast<size_t>(k) + 1], p.y[2 * at + 1]) << format_name(f) << " delivered " << delivered;
                }
                if (delivered == frame.size()) {
                    ASSERT_EQ(arrived, width / 2);
                }
                // One byte more never makes a pair arrive that lacked two.
                ASSERT_LE(pairs_arrived(l, r, delivered), pairs_arrived(l, r, delivered + 1));
            }
        }
        // Nothing delivered, nothing arrived; all of it, every pair.
        EXPECT_EQ(pairs_arrived(l, 0, 0), 0);
        EXPECT_EQ(pairs_arrived(l, 1, frame.size()), width / 2);
    }
}

// v210's words: a pair has arrived once the words that hold its samples
// have, whole.
TEST(frame_layout, counts_v210_pairs_by_whole_words) {
    const frame_layout l = layout_of(pixel_format::v210, 12, 1);  // two groups of six pixels
    const struct {
        size_t delivered;
        int pairs;
    } cases[] = {{0, 0}, {7, 0}, {8, 1}, {11, 1}, {12, 2}, {15, 2}, {16, 3}, {23, 3}, {24, 4}, {28, 5}, {32, 6}};
    for (const auto& c : cases) EXPECT_EQ(pairs_arrived(l, 0, c.delivered), c.pairs) << c.delivered << " bytes";
}

INSTANTIATE_TEST_SUITE_P(formats, each_format, ::testing::ValuesIn(every_format),
                         [](const auto& test_info) { return std::string(format_name(test_info.param)); });

// The SIMD unpackers, held to the plain ones at every width from 2 to 200
// (every tail), on random words with the bits outside samples set, and
// shifted for a comparison with a higher depth.
TEST(unpackers, the_simd_ones_give_the_plain_samples) {
    struct simd_unpacker {
        const char* name;
        pixel_format format;
        unpack16_kernel unpack;
        bool runs;
    };
    const std::vector<simd_unpacker> unpackers = {
#if defined(PM_ARCH_X86_64)
        {"v210 avx2", pixel_format::v210, unpack16_v210_avx2, pm_cpu_has(pm_isa::avx2)},
#endif
    };
    std::mt19937 rng(21);
    for (const simd_unpacker& u : unpackers) {
        if (!u.runs) continue;
        for (int width = 2; width <= 200; width += 2) {
            const frame_layout l = layout_of(u.format, width, 1);
            std::vector<uint8_t> row(l.row_bytes[0]);
            for (uint8_t& b : row) b = static_cast<uint8_t>(rng());
            const uint8_t* planes[most_planes] = {row.data(), nullptr, nullptr};
            for (const int shift : {0, 2}) {
                const size_t w = static_cast<size_t>(width);
                std::vector<uint16_t> y(w), cb(w / 2), cr(w / 2), y2(w), cb2(w / 2), cr2(w / 2);
                plain_unpack16(u.format)(planes, width, shift, y.data(), cb.data(), cr.data());
                u.unpack(planes, width, shift, y2.data(), cb2.data(), cr2.data());
                ASSERT_EQ(y, y2) << u.name << " width " << width;
                ASSERT_EQ(cb, cb2) << u.name << " width " << width;
                ASSERT_EQ(cr, cr2) << u.name << " width " << width;
            }
        }
    }
}

TEST(frame_layout, knows_each_formats_rows_and_planes) {
    struct expected_layout {
        pixel_format format;
        int width;
        size_t strides[3], row_bytes[3];
    };
    const expected_layout cases[] = {
        {pixel_format::uyvy, 1920, {3840}, {3840}},
        {pixel_format::nv16, 1920, {1920, 1920}, {1920, 1920}},
        {pixel_format::i422, 1920, {1920, 960, 960}, {1920, 960, 960}},
        // v210: rows of 48 pixels a 128 bytes, the samples in 16 bytes a six.
        {pixel_format::v210, 1920, {5120}, {5120}},
        {pixel_format::v210, 1280, {3456}, {3424}},
        {pixel_format::v210, 640, {1792}, {1712}},
        {pixel_format::y210, 1920, {7680}, {7680}},
        {pixel_format::p210, 1920, {3840, 3840}, {3840, 3840}},
        {pixel_format::i422p10, 1920, {3840, 1920, 1920}, {3840, 1920, 1920}},
        {pixel_format::uyvp, 1920, {4800}, {4800}},
        {pixel_format::uyvp, 6, {15}, {15}},
    };
    for (const expected_layout& c : cases) {
        SCOPED_TRACE(std::string(format_name(c.format)) + " " + std::to_string(c.width));
        const frame_layout l = layout_of(c.format, c.width, 10);
        size_t offset = 0;
        for (int p = 0; p < l.planes; ++p) {
            EXPECT_EQ(l.stride[p], c.strides[p]) << "plane " << p;
            EXPECT_EQ(l.row_bytes[p], c.row_bytes[p]) << "plane " << p;
            EXPECT_EQ(l.plane_offset[p], offset) << "plane " << p;
            offset += 10 * l.stride[p];
        }
        EXPECT_EQ(l.frame_bytes, offset);
    }
    // A padded stride: the chroma planes of I422 take half of it.
    const frame_layout padded = layout_of(pixel_format::i422, 100, 4, 128);
    EXPECT_EQ(padded.stride[0], 128u);
    EXPECT_EQ(padded.stride[1], 64u);
    EXPECT_EQ(padded.plane_offset[2], 128u * 4 + 64 * 4);
    EXPECT_EQ(padded.frame_bytes, (128u + 64 + 64) * 4);
    // v210 padded to 64 bytes only, as some writers do.
    EXPECT_EQ(layout_of(pixel_format::v210, 1280, 2, 3456 - 32).stride[0], 3424u);
}

TEST(frame_layout, refuses_a_stride_below_a_rows_samples_with_the_reason) {
    const struct {
        pixel_format format;
        int width;
        long long stride;
        const char* reason;
    } cases[] = {
        {pixel_format::uyvy, 100, 199, "a stride of 199 bytes is less than the 200 bytes of a uyvy row 100 pixels wide"},
        {pixel_format::v210, 1280, 3423, "a stride of 3423 bytes is less than the 3424 bytes of a v210 row 1280 pixels wide"},
        {pixel_format::i422, 100, 101, "i422's chroma planes take half the stride, which must be even: not 101"},
        {pixel_format::i422p10, 100, 198, "a stride of 198 bytes is less than the 200 bytes of a i422p10 row 100 pixels wide"},
    };
    for (const auto& c : cases) {
        frame_layout l;
        std::string why;
        EXPECT_FALSE(make_layout(c.format, c.width, 4, c.stride, 0, 0, l, why));
        EXPECT_EQ(why, c.reason);
    }
    frame_layout l;
    std::string why;
    EXPECT_FALSE(make_layout(pixel_format::v210, 101, 4, 0, 0, 0, l, why));
    EXPECT_EQ(why, "Number of columns (101) is odd.  A YUV image must have an even number of columns.");
    EXPECT_FALSE(make_layout(pixel_format::uyvy, 4, 0, 0, 0, 0, l, why));
    EXPECT_FALSE(make_layout(pixel_format::uyvy, 4, 4, 0, -1, 0, l, why));
    // Too large for the address space, on 32-bit systems too.
    EXPECT_FALSE(make_layout(pixel_format::y210, 1 << 30, 1 << 30, 0, 0, 0, l, why));
    EXPECT_NE(why.find("is too large here"), std::string::npos) << why;
}

TEST(frame_layout, places_frames_after_their_headers) {
    frame_layout l;
    std::string why;
    ASSERT_TRUE(make_layout(pixel_format::uyvy, 4, 2, 0, 3, 10, l, why)) << why;  // 16-byte frames
    uint64_t at = 0;
    ASSERT_TRUE(frame_start(l, 0, at));
    EXPECT_EQ(at, 13u);
    ASSERT_TRUE(frame_start(l, 2, at));
    EXPECT_EQ(at, 10u + 2 * 19 + 3);
    EXPECT_FALSE(frame_start(l, UINT64_MAX / 4, at));
    bool whole = false;
    EXPECT_EQ(frames_in_file(l, 10 + 19 * 3, &whole), 3);
    EXPECT_TRUE(whole);
    EXPECT_EQ(frames_in_file(l, 10 + 19 * 3 + 3, &whole), 3);  // a header and nothing of its frame
    EXPECT_FALSE(whole);
    EXPECT_EQ(frames_in_file(l, 10 + 19 * 3 + 4, &whole), 4);  // a frame's first byte
    EXPECT_EQ(frames_in_file(l, 5, &whole), 0);
}

// A frame cut short reads as the converter reads it, plane by plane: the
// row cut keeps the rest of the row before it (zeros before the first),
// and every row after it is the same.
TEST(frame_layout, reads_a_frame_cut_short_as_the_converter_does) {
    const frame_layout l = layout_of(pixel_format::i422, 4, 3);  // planes: Y 4 x 3, Cb 2 x 3, Cr 2 x 3
    std::string frame;
    for (int i = 0; i < 24; ++i) frame += static_cast<char>(i + 1);
    std::vector<uint8_t> scratch(4);
    const auto row = [&](size_t delivered, int p, int r) {
        const uint8_t* at = plane_row(l, bytes_of(frame), delivered, p, r, scratch.data());
        return std::vector<int>(at, at + l.row_bytes[p]);
    };
    EXPECT_EQ(row(24, 0, 2), (std::vector<int>{9, 10, 11, 12}));
    EXPECT_EQ(row(10, 0, 2), (std::vector<int>{9, 10, 7, 8}));   // Y row 2 cut after two bytes
    EXPECT_EQ(row(6, 0, 1), (std::vector<int>{5, 6, 3, 4}));
    EXPECT_EQ(row(6, 0, 2), (std::vector<int>{5, 6, 3, 4}));     // after the cut, the same
    EXPECT_EQ(row(6, 1, 0), (std::vector<int>{0, 0}));           // Cb never arrived: zeros
    EXPECT_EQ(row(15, 1, 1), (std::vector<int>{15, 14}));        // Cb row 1 cut after one byte
    EXPECT_EQ(row(15, 2, 2), (std::vector<int>{0, 0}));
    EXPECT_EQ(row(0, 0, 0), (std::vector<int>{0, 0, 0, 0}));
}

TEST(frame_layout, takes_the_names_and_aliases_in_any_case) {
    const struct {
        const char* name;
        pixel_format format;
    } names[] = {{"uyvy", pixel_format::uyvy},      {"UYVY422", pixel_format::uyvy}, {"2vuy", pixel_format::uyvy},
                 {"HDYC", pixel_format::uyvy},      {"yuyv422", pixel_format::yuy2}, {"YUYV", pixel_format::yuy2},
                 {"yvyu422", pixel_format::yvyu},   {"VYUY", pixel_format::vyuy},    {"nv16", pixel_format::nv16},
                 {"yuv422p", pixel_format::i422},   {"V210", pixel_format::v210},    {"y210le", pixel_format::y210},
                 {"P210LE", pixel_format::p210},    {"yuv422p10le", pixel_format::i422p10},
                 {"uyvp", pixel_format::uyvp}};
    for (const auto& n : names) {
        pixel_format f = pixel_format::v210;
        ASSERT_TRUE(format_named(n.name, f)) << n.name;
        EXPECT_EQ(f, n.format) << n.name;
    }
    pixel_format f;
    for (const char* unknown : {"", "uyv", "uyvyy", "yuv420p", "2vu", "rgb24"}) EXPECT_FALSE(format_named(unknown, f)) << unknown;
    EXPECT_EQ(format_names(), "uyvy, yuy2, yvyu, vyuy, nv16, i422, v210, y210, p210, i422p10, uyvp");
}

// The 10-bit conversion: a capture whose samples are 4 s converts to
// exactly the pixels of the 8-bit capture of s, under both matrices, for
// every (Y, Cb, Cr); and its 16-bit samples, divided by 257, are its 8-bit
// ones, for random 10-bit samples with the extremes.
TEST(yuv16_rows, holds_the_four_s_identity_under_both_matrices) {
    std::vector<uint8_t> uyvy(1024);
    std::vector<uint16_t> y(512), cb(256), cr(256);
    std::vector<pixel> want(512), got(512);
    for (const yuv_matrix* m : {&bt601_matrix, &bt709_matrix}) {
        for (int chroma = 0; chroma < 65536; ++chroma) {
            for (size_t k = 0; k < 256; ++k) {
                const int left = static_cast<int>(k), right = (left + 128) & 0xFF;
                uyvy[4 * k] = static_cast<uint8_t>(chroma & 0xFF);
                uyvy[4 * k + 1] = static_cast<uint8_t>(left);
                uyvy[4 * k + 2] = static_cast<uint8_t>(chroma >> 8);
                uyvy[4 * k + 3] = static_cast<uint8_t>(right);
                cb[k] = static_cast<uint16_t>(4 * (chroma & 0xFF));
                cr[k] = static_cast<uint16_t>(4 * (chroma >> 8));
                y[2 * k] = static_cast<uint16_t>(4 * left);
                y[2 * k + 1] = static_cast<uint16_t>(4 * right);
            }
            convert_yuv_row_c(uyvy.data(), 512, want.data(), *m);
            convert_yuv16_row_c(y.data(), cb.data(), cr.data(), 512, 10, got.data(), *m);
            ASSERT_EQ(memcmp(want.data(), got.data(), 512 * sizeof(pixel)), 0) << "Cb " << (chroma & 0xFF)
                                                                                 << " Cr " << (chroma >> 8);
        }
    }
}

TEST(yuv16_rows, gives_sixteen_bit_samples_whose_eight_bit_part_is_the_sample) {
    const planar_frame p = random_planar(4096, 1, 10, 9);
    std::vector<pixel> eight(4096);
    std::vector<uint16_t> deep(3 * 4096);
    for (const yuv_matrix* m : {&bt601_matrix, &bt709_matrix}) {
        convert_yuv16_row_c(p.y.data(), p.cb.data(), p.cr.data(), 4096, 10, eight.data(), *m);
        convert_yuv16_row_deep(p.y.data(), p.cb.data(), p.cr.data(), 4096, 10, deep.data(), *m);
        for (size_t x = 0; x < 4096; ++x) {
            ASSERT_EQ(deep[3 * x] / 257, eight[x].r) << x;
            ASSERT_EQ(deep[3 * x + 1] / 257, eight[x].g) << x;
            ASSERT_EQ(deep[3 * x + 2] / 257, eight[x].b) << x;
        }
    }
    // The extremes: white and beyond limited to 65535, black to 0.
    const uint16_t white[2] = {1023, 1023}, black[2] = {0, 64}, middle[1] = {512};
    uint16_t rgb[6];
    convert_yuv16_row_deep(white, middle, middle, 2, 10, rgb, bt601_matrix);
    EXPECT_EQ(rgb[0], 65535);
    convert_yuv16_row_deep(black, middle, middle, 2, 10, rgb, bt601_matrix);
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[3], 0);
    // 940, video white: 257 a / 2^18, a = 76310 x 876.
    const uint16_t video_white[2] = {940, 940};
    convert_yuv16_row_deep(video_white, middle, middle, 2, 10, rgb, bt601_matrix);
    EXPECT_EQ(rgb[0], static_cast<uint16_t>(257LL * 76310 * 876 >> 18));
}

TEST(y4m, reads_the_size_and_format_from_the_header) {
    const std::string stream = "YUV4MPEG2 W1920 H1080 F25:1 Ip A1:1 C422p10 XYSCSS=422P10\nFRAME\n";
    y4m_stream s;
    std::string why;
    ASSERT_TRUE(read_y4m_header(bytes_of(stream), stream.size(), s, why)) << why;
    EXPECT_EQ(s.width, 1920);
    EXPECT_EQ(s.height, 1080);
    EXPECT_EQ(s.format, pixel_format::i422p10);
    EXPECT_EQ(s.header_bytes, stream.size() - 6);
    EXPECT_EQ(s.frame_line_bytes, 6u);
    const std::string eight = "YUV4MPEG2 C422 W64 H48\nFRAME Ixyz\n";
    ASSERT_TRUE(read_y4m_header(bytes_of(eight), eight.size(), s, why)) << why;
    EXPECT_EQ(s.format, pixel_format::i422);
    EXPECT_EQ(s.frame_line_bytes, 11u);
    EXPECT_TRUE(is_frame_line(bytes_of(eight) + 23, 11));
    EXPECT_FALSE(is_frame_line(bytes_of(eight) + 22, 11));
}

TEST(y4m, refuses_what_it_does_not_read_naming_it) {
    const struct {
        const char* stream;
        const char* why;
    } cases[] = {
        {"YUV4MPEG2 W64 H48 C420jpeg\nFRAME\n", "a YUV4MPEG2 stream of colour space C420jpeg: only C422 and C422p10 are read"},
        {"YUV4MPEG2 W64 H48\nFRAME\n", "a YUV4MPEG2 stream of colour space C420jpeg: only C422 and C422p10 are read"},
        {"YUV4MPEG2 W64 H48 C444p12\n", "a YUV4MPEG2 stream of colour space C444p12: only C422 and C422p10 are read"},
        {"YUV4MPEG2 W64 C422\n", "a YUV4MPEG2 header without its width and height"},
        {"YUV4MPEG2 W-4 H48 C422\n", "a YUV4MPEG2 header with the width '-4'"},
        {"YUV4MPEG2 W99999999 H48 C422\n", "a YUV4MPEG2 header with the width '99999999'"},
        {"YUV4MPEG2 W64 H48 C422", "a YUV4MPEG2 header without its end"},
        {"YUV4MPEG2 W64 H48 C422\nFRAM\n", "a YUV4MPEG2 stream whose first frame has no FRAME line"},
        {"YUV4MPEG W64 H48 C422\n", "not a YUV4MPEG2 stream"},
    };
    for (const auto& c : cases) {
        y4m_stream s;
        std::string why;
        EXPECT_FALSE(read_y4m_header(reinterpret_cast<const uint8_t*>(c.stream), strlen(c.stream), s, why)) << c.stream;
        EXPECT_EQ(why, c.why) << c.stream;
    }
}

}  // namespace
