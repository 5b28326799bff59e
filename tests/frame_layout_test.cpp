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

frame_layout layout_of(pixel_format f, int width, int height, long long stride = 0) {
    frame_layout l;
    std::string why;
    EXPECT_TRUE(make_layout(f, width, height, stride, 0, 0, l, why)) << why;
    return l;
}

const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Frame row r's row of each plane of a frame laid out by l.
std::vector<const uint8_t*> planes_of(const frame_layout& l, const std::string& frame, int r) {
    std::vector<const uint8_t*> planes(most_planes, nullptr);
    for (int p = 0; p < l.planes; ++p)
        planes[static_cast<size_t>(p)] =
            bytes_of(frame) + l.plane_offset[p] + static_cast<size_t>(r >> l.row_shift[p]) * l.stride[p];
    return planes;
}

// Widths whose v210 rows end in a partial group of 2 and 4 pixels (640,
// 1280), small ones of each, and odd ones where the sampling takes them.
std::vector<int> widths_of(pixel_format f) {
    std::vector<int> widths = {2, 4, 6, 8, 10, 12, 46, 48, 50, 640, 1280};
    if (sampling_of(f).shift_x == 0) widths.insert(widths.end(), {1, 3, 7, 33});
    return widths;
}

// Frame row r unpacked into 16-bit rows: Y, and chroma where the row is the
// first its chroma row covers (null otherwise).
struct unpacked_row {
    std::vector<uint16_t> y, cb, cr;
    bool chroma;
};
unpacked_row unpack_row(pixel_format f, const frame_layout& l, const std::string& frame, int r) {
    const size_t w = static_cast<size_t>(l.width), c = static_cast<size_t>(chroma_width(l.sampling, l.width));
    unpacked_row u{std::vector<uint16_t>(w), std::vector<uint16_t>(c + 1), std::vector<uint16_t>(c + 1),
                   l.sampling.components == 3 && r % (1 << l.sampling.shift_y) == 0};
    const std::vector<const uint8_t*> planes = planes_of(l, frame, r);
    plain_unpack16(f)(planes.data(), l.width, 0, u.y.data(), u.chroma ? u.cb.data() : nullptr,
                      u.chroma ? u.cr.data() : nullptr);
    return u;
}

class each_format : public ::testing::TestWithParam<pixel_format> {};

// Every sample comes back exactly, from frames packed at the natural
// stride and at a padded one, with every bit outside a sample set; each
// chroma row from the first frame row it covers.
TEST_P(each_format, unpacks_to_the_samples_it_was_packed_from) {
    const pixel_format f = GetParam();
    const int depth = format_depth(f), height = 6;
    for (const int width : widths_of(f)) {
        for (const size_t padding : {size_t{0}, size_t{64}}) {
            SCOPED_TRACE(std::string(format_name(f)) + " width " + std::to_string(width) + " padding " +
                         std::to_string(padding));
            const planar_frame p = random_planar(width, height, depth, static_cast<unsigned>(width), sampling_of(f));
            const size_t stride = padding == 0 ? 0 : natural_stride(f, width) + padding;
            const std::string frame = pack_frame(f, p, stride, true);
            const frame_layout l = layout_of(f, width, height, static_cast<long long>(stride));
            ASSERT_EQ(l.frame_bytes, frame.size());
            const size_t cw = static_cast<size_t>(p.chroma_width());
            for (int r = 0; r < height; ++r) {
                const unpacked_row u = unpack_row(f, l, frame, r);
                for (int x = 0; x < width; ++x) ASSERT_EQ(u.y[static_cast<size_t>(x)], p.y_at(x, r)) << "Y of row " << r << " pixel " << x;
                if (!u.chroma) continue;
                for (size_t k = 0; k < cw; ++k) {
                    const size_t at = static_cast<size_t>(r >> p.sampling.shift_y) * cw + k;
                    ASSERT_EQ(u.cb[k], p.cb[at]) << "Cb of row " << r << " sample " << k;
                    ASSERT_EQ(u.cr[k], p.cr[at]) << "Cr of row " << r << " sample " << k;
                }
                if (depth != 8) continue;
                // The 8-bit formats also into rows of bytes.
                std::vector<uint8_t> y(static_cast<size_t>(width)), cb(cw), cr(cw);
                plain_unpack8(f)(planes_of(l, frame, r).data(), width, y.data(), cb.data(), cr.data());
                for (size_t x = 0; x < y.size(); ++x) ASSERT_EQ(y[x], u.y[x]) << "8-bit Y of pixel " << x;
                for (size_t k = 0; k < cw; ++k) {
                    ASSERT_EQ(cb[k], u.cb[k]) << "8-bit Cb " << k;
                    ASSERT_EQ(cr[k], u.cr[k]) << "8-bit Cr " << k;
                }
            }
        }
    }
}

// A frame packed at each width counts a pixel arrived only where every
// sample of it arrived: bytes cut one at a time from the end, the pixels
// counted as arrived are exactly those that unpack from the bytes there,
// and one byte more never takes one away.
TEST_P(each_format, counts_a_pixel_arrived_when_all_its_samples_did) {
    const pixel_format f = GetParam();
    std::vector<int> widths = {10, 12, 14};
    if (sampling_of(f).shift_x == 0) widths.push_back(5);
    for (const int width : widths) {
        const int height = 4;
        const frame_layout l = layout_of(f, width, height);
        const planar_frame p = random_planar(width, height, format_depth(f), 3, sampling_of(f));
        const std::string frame = pack_frame(f, p);
        frame_arrival before = {0, 0, 0};
        for (size_t delivered = 0; delivered <= frame.size(); ++delivered) {
            std::string cut = frame.substr(0, delivered);
            cut.resize(frame.size(), '\0');  // zeros where nothing arrived
            const frame_arrival a = arrival_of(l, delivered);
            for (int r = 0; r < height; ++r) {
                const int arrived = pixels_arrived(a, r, width);
                ASSERT_LE(pixels_arrived(before, r, width), arrived) << format_name(f) << " delivered " << delivered;
                if (sampling_of(f).shift_x == 1) {
                    ASSERT_EQ(arrived % 2, 0) << "pairs arrive whole";
                }
                // The chroma row's first frame row holds its samples.
                const int first = r >> p.sampling.shift_y << p.sampling.shift_y;
                const unpacked_row u = unpack_row(f, l, cut, r), c = unpack_row(f, l, cut, first);
                for (int x = 0; x < arrived; ++x) {
                    ASSERT_EQ(u.y[static_cast<size_t>(x)], p.y_at(x, r)) << format_name(f) << " delivered " << delivered;
                    if (p.sampling.grey) continue;
                    const size_t k = static_cast<size_t>(x >> p.sampling.shift_x);
                    ASSERT_EQ(c.cb[k], p.cb[p.chroma_index(x, r)]) << format_name(f) << " delivered " << delivered;
                    ASSERT_EQ(c.cr[k], p.cr[p.chroma_index(x, r)]) << format_name(f) << " delivered " << delivered;
                }
            }
            before = a;
        }
        // Nothing delivered, nothing arrived; all of it, every pixel.
        EXPECT_EQ(pixels_arrived(arrival_of(l, 0), 0, width), 0);
        EXPECT_TRUE(arrived_whole(arrival_of(l, frame.size()), height));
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
    for (const auto& c : cases)
        EXPECT_EQ(pixels_arrived(arrival_of(l, c.delivered), 0, 12), 2 * c.pairs) << c.delivered << " bytes";
}

// Planar frames arrive plane by plane: a frame cut in its Y plane has no
// pixel whole, one cut in its last chroma plane has every row whose chroma
// arrived, and 4:2:0's rows arrive two at a time.
TEST(frame_layout, says_what_of_a_planar_frame_arrived) {
    const frame_layout i420 = layout_of(pixel_format::i420, 8, 4);  // Y 8 x 4, Cb and Cr 4 x 2
    const struct {
        size_t delivered;
        frame_arrival arrival;
    } cases[] = {{0, {0, 0, 0}},     {31, {0, 0, 0}},   {32, {0, 0, 0}}, {40, {0, 0, 0}}, {41, {0, 2, 2}},
                 {44, {2, 0, 0}},     {45, {2, 2, 2}},  {47, {2, 2, 6}}, {48, {4, 0, 0}}};
    for (const auto& c : cases) {
        const frame_arrival a = arrival_of(i420, c.delivered);
        EXPECT_EQ(a.whole_rows, c.arrival.whole_rows) << c.delivered;
        EXPECT_EQ(a.partial_rows, c.arrival.partial_rows) << c.delivered;
        EXPECT_EQ(a.partial_pixels, c.arrival.partial_pixels) << c.delivered;
    }
    // What arrived of both: row by row the less.
    const frame_arrival both = arrived_in_both({2, 2, 6}, {3, 1, 4}, 8);
    EXPECT_EQ(pixels_arrived(both, 1, 8), 8);
    EXPECT_EQ(pixels_arrived(both, 2, 8), 4);
    EXPECT_EQ(pixels_arrived(both, 3, 8), 4);
    EXPECT_EQ(pixels_arrived(both, 4, 8), 0);
}

INSTANTIATE_TEST_SUITE_P(formats, each_format, ::testing::ValuesIn(all_formats()),
                         [](const auto& test_info) { return std::string(format_name(test_info.param)); });

// The SIMD unpackers, held to the plain ones at every width from 1 to 200
// (every tail), on random bytes, with chroma and without; the 16-bit ones
// shifted for a comparison with a higher depth too.
TEST(unpackers, the_simd_ones_give_the_plain_samples) {
    struct simd_unpacker {
        const char* name;
        pixel_format format;
        unpack8_kernel unpack8;
        unpack16_kernel unpack16;
        bool runs;
    };
    const std::vector<simd_unpacker> unpackers = {
#if defined(PM_ARCH_X86_64)
        {"v210 avx2", pixel_format::v210, nullptr, unpack16_v210_avx2, pm_cpu_has(pm_isa::avx2)},
        {"uyvy avx2", pixel_format::uyvy, unpack8_uyvy_avx2, nullptr, pm_cpu_has(pm_isa::avx2)},
        {"yuy2 avx2", pixel_format::yuy2, unpack8_yuy2_avx2, nullptr, pm_cpu_has(pm_isa::avx2)},
        {"nv12 avx2", pixel_format::nv12, unpack8_nv12_avx2, nullptr, pm_cpu_has(pm_isa::avx2)},
        {"nv16 avx2", pixel_format::nv16, unpack8_nv12_avx2, nullptr, pm_cpu_has(pm_isa::avx2)},
        {"nv21 avx2", pixel_format::nv21, unpack8_nv21_avx2, nullptr, pm_cpu_has(pm_isa::avx2)},
        {"nv24 avx2", pixel_format::nv24, unpack8_nv24_avx2, nullptr, pm_cpu_has(pm_isa::avx2)},
#endif
#if defined(PM_ARCH_WASM_SIMD128)
        {"uyvy wasm_simd128", pixel_format::uyvy, unpack8_uyvy_wasm_simd128, nullptr, true},
#endif
    };
    std::mt19937 rng(21);
    for (const simd_unpacker& u : unpackers) {
        if (!u.runs) continue;
        const int step = sampling_of(u.format).shift_x == 1 ? 2 : 1;
        for (int width = step; width <= 200; width += step) {
            const frame_layout l = layout_of(u.format, width, 2);
            std::vector<uint8_t> bytes(l.frame_bytes);
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
            const uint8_t* planes[most_planes] = {nullptr, nullptr, nullptr};
            for (int p = 0; p < l.planes; ++p) planes[p] = bytes.data() + l.plane_offset[p];
            const size_t w = static_cast<size_t>(width), c = static_cast<size_t>(chroma_width(l.sampling, width));
            for (const bool chroma : {true, false}) {
                if (u.unpack8 != nullptr) {
                    std::vector<uint8_t> y(w), cb(c), cr(c), y2(w), cb2(c), cr2(c);
                    plain_unpack8(u.format)(planes, width, y.data(), chroma ? cb.data() : nullptr, chroma ? cr.data() : nullptr);
                    u.unpack8(planes, width, y2.data(), chroma ? cb2.data() : nullptr, chroma ? cr2.data() : nullptr);
                    ASSERT_EQ(y, y2) << u.name << " width " << width;
                    ASSERT_EQ(cb, cb2) << u.name << " width " << width;
                    ASSERT_EQ(cr, cr2) << u.name << " width " << width;
                    continue;
                }
                for (const int shift : {0, 2}) {
                    std::vector<uint16_t> y(w), cb(c), cr(c), y2(w), cb2(c), cr2(c);
                    plain_unpack16(u.format)(planes, width, shift, y.data(), chroma ? cb.data() : nullptr,
                                             chroma ? cr.data() : nullptr);
                    u.unpack16(planes, width, shift, y2.data(), chroma ? cb2.data() : nullptr, chroma ? cr2.data() : nullptr);
                    ASSERT_EQ(y, y2) << u.name << " width " << width;
                    ASSERT_EQ(cb, cb2) << u.name << " width " << width;
                    ASSERT_EQ(cr, cr2) << u.name << " width " << width;
                }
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
        {pixel_format::i420, 1920, {1920, 960, 960}, {1920, 960, 960}},
        {pixel_format::yv12, 1920, {1920, 960, 960}, {1920, 960, 960}},
        {pixel_format::nv12, 1920, {1920, 1920}, {1920, 1920}},
        {pixel_format::nv21, 1920, {1920, 1920}, {1920, 1920}},
        {pixel_format::i420p10, 1920, {3840, 1920, 1920}, {3840, 1920, 1920}},
        {pixel_format::p010, 1920, {3840, 3840}, {3840, 3840}},
        {pixel_format::i444, 1921, {1921, 1921, 1921}, {1921, 1921, 1921}},
        {pixel_format::nv24, 1921, {1921, 3842}, {1921, 3842}},
        {pixel_format::i444p10, 1921, {3842, 3842, 3842}, {3842, 3842, 3842}},
        {pixel_format::p410, 1921, {3842, 7684}, {3842, 7684}},
        {pixel_format::v410, 1921, {7684}, {7684}},
        {pixel_format::v308, 1921, {5763}, {5763}},
        {pixel_format::ayuv, 1921, {7684}, {7684}},
        {pixel_format::gray, 1921, {1921}, {1921}},
        {pixel_format::gray10, 1921, {3842}, {3842}},
    };
    for (const expected_layout& c : cases) {
        SCOPED_TRACE(std::string(format_name(c.format)) + " " + std::to_string(c.width));
        const frame_layout l = layout_of(c.format, c.width, 10);
        const bool half_rows = c.format == pixel_format::i420 || c.format == pixel_format::yv12 ||
                               c.format == pixel_format::nv12 || c.format == pixel_format::nv21 ||
                               c.format == pixel_format::i420p10 || c.format == pixel_format::p010;
        size_t offset = 0;
        for (int p = 0; p < l.planes; ++p) {
            EXPECT_EQ(l.stride[p], c.strides[p]) << "plane " << p;
            EXPECT_EQ(l.row_bytes[p], c.row_bytes[p]) << "plane " << p;
            EXPECT_EQ(l.plane_offset[p], offset) << "plane " << p;
            EXPECT_EQ(l.rows[p], p > 0 && half_rows ? 5 : 10) << "plane " << p;
            offset += static_cast<size_t>(l.rows[p]) * l.stride[p];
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
    // NV24's chroma plane takes twice the stride, I420's half with half the rows.
    EXPECT_EQ(layout_of(pixel_format::nv24, 100, 4, 128).stride[1], 256u);
    const frame_layout i420 = layout_of(pixel_format::i420, 100, 4, 128);
    EXPECT_EQ(i420.stride[1], 64u);
    EXPECT_EQ(i420.frame_bytes, 128u * 4 + 2 * 64 * 2);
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
    EXPECT_EQ(why, "a width of 101 is odd: v210 frames (4:2:2) need an even width");
    EXPECT_FALSE(make_layout(pixel_format::nv12, 101, 4, 0, 0, 0, l, why));
    EXPECT_EQ(why, "a width of 101 is odd: nv12 frames (4:2:0) need an even width");
    EXPECT_FALSE(make_layout(pixel_format::i420, 100, 5, 0, 0, 0, l, why));
    EXPECT_EQ(why, "a height of 5 is odd: i420 frames (4:2:0) need an even height");
    // 4:4:4 and grey take any size.
    for (const pixel_format f : {pixel_format::i444, pixel_format::v410, pixel_format::gray10})
        EXPECT_TRUE(make_layout(f, 101, 5, 0, 0, 0, l, why)) << format_name(f) << ": " << why;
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
                 {"uyvp", pixel_format::uyvp},      {"yuv420p", pixel_format::i420}, {"IYUV", pixel_format::i420},
                 {"I420", pixel_format::i420},      {"YV12", pixel_format::yv12},    {"NV12", pixel_format::nv12},
                 {"nv21", pixel_format::nv21},      {"yuv420p10le", pixel_format::i420p10},
                 {"p010le", pixel_format::p010},    {"P010", pixel_format::p010},    {"yuv444p", pixel_format::i444},
                 {"I444", pixel_format::i444},      {"NV24", pixel_format::nv24},    {"yuv444p10le", pixel_format::i444p10},
                 {"p410le", pixel_format::p410},    {"v410", pixel_format::v410},    {"v308", pixel_format::v308},
                 {"AYUV", pixel_format::ayuv},      {"gray", pixel_format::gray},    {"Y800", pixel_format::gray},
                 {"GREY", pixel_format::gray},      {"gray10le", pixel_format::gray10}, {"Y10", pixel_format::gray10}};
    for (const auto& n : names) {
        pixel_format f = pixel_format::v210;
        ASSERT_TRUE(format_named(n.name, f)) << n.name;
        EXPECT_EQ(f, n.format) << n.name;
    }
    pixel_format f;
    for (const char* unknown : {"", "uyv", "uyvyy", "yuv411p", "2vu", "rgb24"}) EXPECT_FALSE(format_named(unknown, f)) << unknown;
    EXPECT_EQ(format_names(), "uyvy, yuy2, yvyu, vyuy, nv16, i422, v210, y210, p210, i422p10, uyvp, i420, yv12, nv12, "
                              "nv21, i420p10, p010, i444, nv24, i444p10, p410, v410, v308, ayuv, gray, gray10");
    // A name's extension over its words.
    EXPECT_TRUE(format_in_name("grey_card.nv12", f));
    EXPECT_EQ(f, pixel_format::nv12);
    EXPECT_TRUE(format_in_name("dir.v210/cam_yuy2.raw", f));
    EXPECT_EQ(f, pixel_format::yuy2);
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
    // Every colour space read, 4:2:0 of any siting alike; none said is 4:2:0.
    const struct {
        const char* colour;
        pixel_format format;
    } spaces[] = {{" C420jpeg", pixel_format::i420}, {" C420mpeg2", pixel_format::i420},
                  {" C420paldv", pixel_format::i420}, {" C420", pixel_format::i420},
                  {"", pixel_format::i420},          {" C420p10", pixel_format::i420p10},
                  {" C444", pixel_format::i444},     {" C444p10", pixel_format::i444p10},
                  {" Cmono", pixel_format::gray},    {" Cmono10", pixel_format::gray10}};
    for (const auto& c : spaces) {
        const std::string header = std::string("YUV4MPEG2 W64 H48") + c.colour + " XCOLORRANGE=FULL\n";
        ASSERT_TRUE(read_y4m_header(bytes_of(header), header.size(), s, why)) << c.colour << ": " << why;
        EXPECT_EQ(s.format, c.format) << c.colour;
    }
}

TEST(y4m, refuses_what_it_does_not_read_naming_it) {
    const struct {
        const char* stream;
        const char* why;
    } cases[] = {
        {"YUV4MPEG2 W64 H48 C411\nFRAME\n", "a YUV4MPEG2 stream of colour space C411: only C420jpeg, C420mpeg2, "
                                              "C420paldv, C420, C420p10, C422, C422p10, C444, C444p10, Cmono and "
                                              "Cmono10 are read"},
        {"YUV4MPEG2 W64 H48 C444p12\n", "a YUV4MPEG2 stream of colour space C444p12: only C420jpeg, C420mpeg2, "
                                         "C420paldv, C420, C420p10, C422, C422p10, C444, C444p10, Cmono and Cmono10 "
                                         "are read"},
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
