// The page module's exports called as the page's worker calls them, and as
// it must never be able to misuse them: each works from the record of the
// frame in its slot, and what no record or the size guard allows answers
// null, without trapping, reading or writing outside a buffer. Natively the
// guard is built with wasm32's address space, so the same sizes are refused
// here as in the browser; the wasm32 build runs these under Node.js for
// real.
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_packers.h"

extern "C" {
const char* slot_names();
const char* formats();
int format_in_file_name(size_t name_bytes);
uint8_t* start_buffer(int file, size_t size);
const char* frame_plan(int format, int width, int height, double stride, double frame_header, double file_header,
                       double file_size, size_t name_bytes);
const char* frame_plan_b(int format_b, int format, int width, int height, double stride, double frame_header,
                         double file_header, double a_size, double b_size, size_t name_bytes);
uint8_t* frame_buffer(int slot, size_t size);
void release_frame(int slot);
int record_frame(int slot, int format, int width, int height, double stride, size_t delivered, int matrix);
uint8_t* convert_frame(int slot, int format, int width, int height, double stride, size_t delivered, int matrix);
uint8_t* frame_ppm(int slot, int deep);
uint8_t* frame_pgm(int slot, int channel);
size_t image_size();
const char* frame_reports(int slot, double file_size, int whole, size_t name_bytes);
const char* compare(int a, double frame, int ssim);
const char* comparison_row(double frame, int header);
const char* frames_in_common_json(double frames_a, double frames_b, double offset);
void walk_begin();
const char* walk_summary(double frames_a, double frames_b, int whole_a, int whole_b, double offset);
uint8_t* ssim_image();
const char* ssim_window(int x, int y);
uint8_t* difference_image(int gain);
double difference_capture();
const char* statistics(int slot, int x, int y, int w, int h);
const char* histograms(int slot, int x, int y, int w, int h);
uint8_t* scope_image(int slot, int x, int y, int w, int h, int kind);
uint8_t* clip_overlay(int slot, int gamut);
uint8_t* plane_image(int slot, int channel, int field);
const char* pixel_at(int slot, int x, int y);
const char* packed_order_of(int slot, size_t name_bytes);
const char* vectorscope_targets(int standard);
char* text_buffer(size_t size);
uint8_t* head_buffer(size_t size);
uint8_t* probe_buffer(size_t size);
const double* probe_ranges(size_t name_bytes, double file_size, size_t head_size);
const char* suggest(size_t name_bytes, double file_size, size_t head_size, size_t probe_size);
}

namespace {

const int a = 0, b = 1, walk_a = 2, walk_b = 3, difference = 4;
const int uyvy = static_cast<int>(pixel_format::uyvy);

// Puts `bytes` into a slot and converts them as format f at width x height.
uint8_t* put(int slot, const std::string& bytes, int width, int height, pixel_format f = pixel_format::uyvy,
             int matrix = 601, size_t stride = 0) {
    uint8_t* room = frame_buffer(slot, bytes.size());
    if (room == nullptr) return nullptr;
    memcpy(room, bytes.data(), bytes.size());
    return convert_frame(slot, static_cast<int>(f), width, height, static_cast<double>(stride), bytes.size(), matrix);
}

std::string random_frame(int width, int height, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(2 * static_cast<size_t>(width) * static_cast<size_t>(height), '\0');
    for (char& v : bytes) v = static_cast<char>(rng());
    return bytes;
}

// A text in the module's text buffer: its length.
size_t put_text(const std::string& s) {
    char* room = text_buffer(s.size());
    memcpy(room, s.data(), s.size());
    return s.size();
}

std::string text(const char* answer) { return answer == nullptr ? std::string("(null)") : std::string(answer); }

TEST(viewer, names_its_slots_and_formats_as_the_page_takes_them) {
    EXPECT_STREQ(slot_names(), "{\"a\": 0, \"b\": 1, \"walk_a\": 2, \"walk_b\": 3, \"difference\": 4}");
    const std::string listed = formats();
    EXPECT_EQ(listed.rfind("[{\"name\": \"uyvy\", \"depth\": 8, \"swab\": \"yuy2\"}, "
                           "{\"name\": \"yuy2\", \"depth\": 8, \"swab\": \"uyvy\"}, ",
                           0),
              0u)
        << listed;
    EXPECT_NE(listed.find("{\"name\": \"v210\", \"depth\": 10, \"swab\": null}"), std::string::npos) << listed;
    EXPECT_EQ(format_in_file_name(put_text("take_1920x1080.v210")), static_cast<int>(pixel_format::v210));
    EXPECT_EQ(format_in_file_name(put_text("cam_yuy2.raw")), static_cast<int>(pixel_format::yuy2));
    EXPECT_EQ(format_in_file_name(put_text("take.raw")), -1);
}

// The frames' plan: where they lie, or the converter's and the library's
// refusal, word for word.
TEST(viewer, plans_the_frames_of_a_file_or_says_why_not) {
    start_buffer(0, 0);
    const size_t name = put_text("cap.v210");
    const int v210 = static_cast<int>(pixel_format::v210);
    EXPECT_EQ(text(frame_plan(v210, 1280, 720, 0, 0, 0, 3 * 3456.0 * 720, name)),
              "{\"format\": \"v210\", \"depth\": 10, \"width\": 1280, \"height\": 720, \"stride\": 3456, "
              "\"frame_bytes\": 2488320, \"first\": 0, \"step\": 2488320, \"frames\": 3, \"whole\": true}");
    EXPECT_EQ(text(frame_plan(v210, 1280, 720, 3584, 16, 100, 100 + 2.5 * (16 + 3584 * 720), name)),
              "{\"format\": \"v210\", \"depth\": 10, \"width\": 1280, \"height\": 720, \"stride\": 3584, "
              "\"frame_bytes\": 2580480, \"first\": 116, \"step\": 2580496, \"frames\": 3, \"whole\": false}");
    struct {
        int format, width, height;
        double stride, frame_header, file_header, size;
        const char* said;
    } refusals[] = {
        {uyvy, 0, 480, 0, 0, 0, 1e6, "uyvy2ppm: usage: uyvy2ppm <width> <height> [yuvfile]"},
        {uyvy, 719, 480, 0, 0, 0, 1e6,
         "uyvy2ppm: Number of columns (719) is odd.  A YUV image must have an even number of columns."},
        {v210, 1280, 720, 3000, 0, 0, 1e7,
         "uyvy2ppm: a stride of 3000 bytes is less than the 3424 bytes of a v210 row 1280 pixels wide"},
        {uyvy, 64, 4, 0, 0, 600, 512,
         "uyvy2ppm: the headers (600 bytes, and 0 before each frame) lie past the end of cap.v210 (512 bytes)"},
        {uyvy, 40000, 40000, 0, 0, 0, 1e9,
         "40000 x 40000 is too large to show here: at most 16384 pixels a side and 134217728 pixels in all "
         "(uyvy2ppm itself converts it)"},
        {uyvy, 720, 480, 0, 0, 0, 0, "uyvy2ppm: short input: cap.v210 ended after 0 of 691200 bytes (720 x 480 x 2)"},
        {v210, 48, 4, 0, 0, 0, 0, "uyvy2ppm: short input: cap.v210 ended after 0 of 512 bytes (48 x 4, v210)"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.said);
        const std::string plan =
            text(frame_plan(r.format, r.width, r.height, r.stride, r.frame_header, r.file_header, r.size, name));
        EXPECT_EQ(plan, "{\"refusal\": \"" + std::string(r.said) + "\"}");
    }
    EXPECT_EQ(frame_plan(pixel_format_count, 64, 4, 0, 0, 0, 512, name), nullptr);
    // An odd width where the sampling takes one; an odd height where 4:2:0 does not.
    EXPECT_EQ(text(frame_plan(static_cast<int>(pixel_format::i444), 63, 5, 0, 0, 0, 63 * 5 * 3, name)).rfind(
                  "{\"format\": \"i444\"", 0),
              0u);
    EXPECT_EQ(text(frame_plan(static_cast<int>(pixel_format::nv12), 64, 5, 0, 0, 0, 1e6, name)),
              "{\"refusal\": \"uyvy2ppm: a height of 5 is odd: nv12 frames (4:2:0) need an even height\"}");
    // A YUV4MPEG2 stream: its header's layout, which the size asked must match.
    const std::string stream = "YUV4MPEG2 W64 H4 F25:1 C422p10\nFRAME\n";
    memcpy(start_buffer(0, stream.size()), stream.data(), stream.size());
    const double size = static_cast<double>(stream.size() - 6 + 2 * (2 * 64 * 4 * 2 + 6));
    const int i422p10 = static_cast<int>(pixel_format::i422p10);
    EXPECT_EQ(text(frame_plan(i422p10, 64, 4, 0, 0, 0, size, put_text("s.y4m"))),
              "{\"format\": \"i422p10\", \"depth\": 10, \"width\": 64, \"height\": 4, \"stride\": 128, "
              "\"frame_bytes\": 1024, \"first\": 37, \"step\": 1030, \"frames\": 2, \"whole\": true}");
    EXPECT_EQ(text(frame_plan(i422p10, 32, 4, 0, 0, 0, size, put_text("s.y4m"))),
              "{\"refusal\": \"uyvy2ppm: s.y4m is a YUV4MPEG2 stream of 64 x 4, not 32 x 4\"}");
    start_buffer(0, 0);
}

// B's plan by the one rule for B: the format asked, else its name's, else
// A's, with A's stride and headers where that is A's format; a YUV4MPEG2
// A's size; and a B of another size or sampling refused.
TEST(viewer, plans_b_by_the_rule_for_b) {
    start_buffer(0, 0);
    start_buffer(1, 0);
    const int v210 = static_cast<int>(pixel_format::v210), p210 = static_cast<int>(pixel_format::p210);
    const double a_size = 100 + 2 * (16 + 3584 * 720.0);
    const auto names = [](const std::string& name_a, const std::string& name_b) {
        return put_text(name_a + std::string(1, '\0') + name_b);
    };
    const auto plan_b = [&](int format_b, const std::string& b_name, double b_size) {
        return text(frame_plan_b(format_b, v210, 1280, 720, 3584, 16, 100, a_size, b_size, names("cap.v210", b_name)));
    };
    EXPECT_EQ(plan_b(-1, "ref.raw", a_size),
              "{\"format\": \"v210\", \"depth\": 10, \"width\": 1280, \"height\": 720, \"stride\": 3584, "
              "\"frame_bytes\": 2580480, \"first\": 116, \"step\": 2580496, \"frames\": 2, \"whole\": true}");
    EXPECT_EQ(plan_b(-1, "ref.uyvy", 2 * 2560 * 720.0),
              "{\"format\": \"uyvy\", \"depth\": 8, \"width\": 1280, \"height\": 720, \"stride\": 2560, "
              "\"frame_bytes\": 1843200, \"first\": 0, \"step\": 1843200, \"frames\": 2, \"whole\": true}");
    EXPECT_EQ(plan_b(p210, "ref.uyvy", 2 * 2 * 2560 * 720.0).rfind("{\"format\": \"p210\", \"depth\": 10, "
                                                                    "\"width\": 1280, \"height\": 720, \"stride\": 2560, ", 0),
              0u);
    EXPECT_EQ(plan_b(-1, "ref.nv12", 1e7),
              "{\"refusal\": \"cap.v210 is 4:2:2 (v210), ref.nv12 4:2:0 (nv12): frames of one chroma sampling "
              "compare, as no one way of resampling chroma is right for a measure\"}");
    // A YUV4MPEG2 A gives B its format and size; B's own layout.
    const std::string stream = "YUV4MPEG2 W64 H4 F25:1 C420\nFRAME\n";
    memcpy(start_buffer(0, stream.size()), stream.data(), stream.size());
    const double stream_size = static_cast<double>(stream.size() + 64 * 4 * 3 / 2);
    EXPECT_EQ(text(frame_plan_b(-1, static_cast<int>(pixel_format::i420), 0, 0, 0, 0, 0, stream_size, 2 * 384,
                                names("a.y4m", "b.raw"))),
              "{\"format\": \"i420\", \"depth\": 8, \"width\": 64, \"height\": 4, \"stride\": 64, "
              "\"frame_bytes\": 384, \"first\": 0, \"step\": 384, \"frames\": 2, \"whole\": true}");
    // A B stream of another size.
    const std::string other = "YUV4MPEG2 W32 H4 F25:1 C420\nFRAME\n";
    memcpy(start_buffer(1, other.size()), other.data(), other.size());
    EXPECT_EQ(text(frame_plan_b(-1, static_cast<int>(pixel_format::i420), 0, 0, 0, 0, 0, stream_size, 1000,
                                names("a.y4m", "b.y4m"))),
              "{\"refusal\": \"a.y4m is 64 x 4, b.y4m 32 x 4: frames of one size compare\"}");
    start_buffer(0, 0);
    start_buffer(1, 0);
}

TEST(viewer, the_exports_work_from_the_record_and_nothing_else) {
    const std::string frame = random_frame(64, 48, 1);
    ASSERT_NE(put(a, frame, 64, 48), nullptr);
    ASSERT_NE(frame_ppm(a, 0), nullptr);
    EXPECT_EQ(image_size(), std::string("P6\n64 48\n255\n").size() + 3 * 64 * 48);
    EXPECT_NE(statistics(a, 0, 0, 0, 0), nullptr);
    EXPECT_NE(frame_pgm(a, 1), nullptr);
    EXPECT_NE(clip_overlay(a, 0), nullptr);
    EXPECT_NE(pixel_at(a, 0, 0), nullptr);
    // A new buffer forgets the record: nothing may read the old frame's size
    // from it any more.
    ASSERT_NE(frame_buffer(a, 16), nullptr);
    EXPECT_EQ(frame_ppm(a, 0), nullptr);
    EXPECT_EQ(frame_pgm(a, 1), nullptr);
    EXPECT_EQ(statistics(a, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(histograms(a, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(scope_image(a, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(clip_overlay(a, 0), nullptr);
    EXPECT_EQ(plane_image(a, 1, 0), nullptr);
    EXPECT_EQ(pixel_at(a, 0, 0), nullptr);
    EXPECT_EQ(packed_order_of(a, 0), nullptr);
    EXPECT_EQ(frame_reports(a, 16, 1, 0), nullptr);
    // Recorded but not converted (as a walk's frames are): no pixels to read.
    ASSERT_TRUE(record_frame(a, uyvy, 4, 2, 0, 16, 601));
    EXPECT_NE(frame_ppm(a, 0), nullptr);
    EXPECT_EQ(statistics(a, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(plane_image(a, 0, 0), nullptr);
    EXPECT_EQ(pixel_at(a, 0, 0), nullptr);
    release_frame(a);
}

TEST(viewer, the_size_guard_refuses_what_wasm32_cannot_hold) {
    ASSERT_NE(frame_buffer(a, 0), nullptr);
    struct {
        int width, height;
        bool held;
    } cases[] = {
        {3, 2, false},          {0, 2, false},         {-2, 2, false},       {2, 0, false},
        {2, -1, false},         {1 << 28, 1, false},   {(1 << 28) + 2, 1, false},
        {1 << 29, 1, false},    {65536, 65536, false}, {32768, 32768, false},
        {INT_MAX - 1, INT_MAX, false}, {16386, 2, false},
        {16384, 2, true},       {3840, 2160, true},    {16384, 8192, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(record_frame(a, uyvy, c.width, c.height, 0, 0, 601) != 0, c.held);
        if (!c.held) {
            EXPECT_EQ(convert_frame(a, uyvy, c.width, c.height, 0, 0, 601), nullptr);
            EXPECT_EQ(frame_ppm(a, 0), nullptr);
            EXPECT_EQ(frame_pgm(a, 1), nullptr);
        }
    }
    // More bytes than the frame has, or than the buffer holds; a layout, a
    // format or a matrix that is not one.
    ASSERT_NE(frame_buffer(a, 16), nullptr);
    EXPECT_FALSE(record_frame(a, uyvy, 4, 2, 0, 17, 601));
    EXPECT_FALSE(record_frame(a, uyvy, 8, 2, 0, 32, 601));
    EXPECT_FALSE(record_frame(a, uyvy, 4, 2, 0, SIZE_MAX, 601));
    EXPECT_FALSE(record_frame(a, uyvy, 4, 2, 7, 0, 601));
    EXPECT_FALSE(record_frame(a, -1, 4, 2, 0, 0, 601));
    EXPECT_FALSE(record_frame(a, pixel_format_count, 4, 2, 0, 0, 601));
    EXPECT_FALSE(record_frame(a, uyvy, 4, 2, 0, 0, 2020));
    EXPECT_TRUE(record_frame(a, static_cast<int>(pixel_format::i422), 4, 2, 0, 16, 709));
    // Slots that are not frames.
    for (int slot : {-1, difference, 5, INT_MAX}) {
        EXPECT_EQ(frame_buffer(slot, 16), nullptr) << slot;
        EXPECT_FALSE(record_frame(slot, uyvy, 4, 2, 0, 0, 601)) << slot;
        EXPECT_EQ(frame_ppm(slot, 0), nullptr) << slot;
        EXPECT_EQ(packed_order_of(slot, 0), nullptr) << slot;
        EXPECT_EQ(pixel_at(slot, 0, 0), nullptr) << slot;
    }
    EXPECT_EQ(frame_buffer(a, SIZE_MAX), nullptr);
    release_frame(a);
}

TEST(viewer, texts_and_gains_past_their_range_are_refused) {
    EXPECT_EQ(text_buffer(SIZE_MAX), nullptr);
    EXPECT_EQ(text_buffer(SIZE_MAX / 2), nullptr);
    char* room = text_buffer(4);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room[4], '\0');
    const std::string frame = random_frame(8, 4, 2);
    ASSERT_NE(put(a, frame, 8, 4), nullptr);
    EXPECT_EQ(difference_image(1), nullptr);  // no B yet
    ASSERT_NE(put(b, frame, 8, 4), nullptr);
    for (int gain : {0, -1, 256, (1 << 30) + 1, INT_MAX}) EXPECT_EQ(difference_image(gain), nullptr) << gain;
    EXPECT_NE(difference_image(1), nullptr);
    EXPECT_NE(difference_image(255), nullptr);
    EXPECT_EQ(vectorscope_targets(0), nullptr);
    EXPECT_NE(vectorscope_targets(709), nullptr);
    for (int slot : {a, b}) release_frame(slot);
}

// Every format converts to the pixels of the 8-bit picture of its sampling
// where its samples are 4 s (or s), padded rows too; the frame's samples
// read back at its depth, the chroma that covers a pixel with it; its
// 16-bit PPM is uyvyprobe's.
TEST(viewer, every_format_converts_and_reads_back_at_its_depth) {
    const int width = 70, height = 6;
    const planar_frame eight = random_planar(width, height, 8, 9, {0, 0, false});
    for (const pixel_format format : all_formats()) {
        SCOPED_TRACE(format_name(format));
        const test_sampling sampling = sampling_of(format);
        const planar_frame samples = resampled(eight, sampling);
        // The 8-bit planar format of the sampling draws the picture.
        const pixel_format plain = sampling.grey ? pixel_format::gray
                                   : sampling.shift_y == 1 ? pixel_format::i420
                                   : sampling.shift_x == 1 ? pixel_format::i422
                                                           : pixel_format::i444;
        const std::string reference =
            std::string(reinterpret_cast<const char*>(put(b, pack_frame(plain, samples), width, height, plain)),
                        4 * width * height);
        const int depth = format_depth(format);
        const size_t stride = natural_stride(format, width) + 8;
        const std::string bytes = pack_frame(format, depth == 8 ? samples : times_four(samples), stride);
        const uint8_t* rgba = put(a, bytes, width, height, format, 601, stride);
        ASSERT_NE(rgba, nullptr);
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(rgba), 4 * width * height) == reference);
        const int s = depth == 8 ? 1 : 4;
        const size_t chroma = samples.chroma_index(5, 3);
        const std::string cb = sampling.grey ? "null" : std::to_string(s * samples.cb[chroma]);
        const std::string cr = sampling.grey ? "null" : std::to_string(s * samples.cr[chroma]);
        EXPECT_EQ(text(pixel_at(a, 5, 3)), "{\"cb\": " + cb + ", \"y\": " + std::to_string(s * samples.y_at(5, 3)) +
                                                ", \"cr\": " + cr + ", \"r\": " + std::to_string(rgba[4 * (3 * width + 5)]) +
                                                ", \"g\": " + std::to_string(rgba[4 * (3 * width + 5) + 1]) +
                                                ", \"b\": " + std::to_string(rgba[4 * (3 * width + 5) + 2]) +
                                                ", \"depth\": " + std::to_string(depth) + "}");
        // The deep PPM: each sample over 257 is the 8-bit one (grey's is
        // full range: Y * 65535 / (2^depth - 1)).
        const uint8_t* deep = frame_ppm(a, 1);
        ASSERT_NE(deep, nullptr);
        const std::string header = "P6\n70 6\n65535\n";
        ASSERT_EQ(image_size(), header.size() + 6 * width * height);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(deep), header.size()), header);
        for (size_t i = 0; i < 3 * width * height; i += 97) {
            const int sample = deep[header.size() + 2 * i] << 8 | deep[header.size() + 2 * i + 1];
            if (sampling.grey && depth == 10) {
                EXPECT_EQ(sample, 4 * samples.y[i / 3] * 65535 / 1023) << i;
            } else {
                EXPECT_EQ(sample / 257, rgba[i / 3 * 4 + i % 3]) << i;
            }
        }
    }
    const planar_frame ten = times_four(resampled(eight, {1, 0, false}));
    // A frame cut inside its second row: what did not arrive has no samples.
    const std::string v210 = pack_frame(pixel_format::v210, ten);
    ASSERT_NE(put(a, v210.substr(0, v210.size() / height + 20), width, height, pixel_format::v210), nullptr);
    EXPECT_EQ(text(pixel_at(a, 6, 1)).rfind("{\"cb\": ", 0), 0u);
    EXPECT_EQ(text(pixel_at(a, 12, 1)).rfind("{\"cb\": null, \"y\": null, \"cr\": null, ", 0), 0u);
    for (int slot : {a, b}) release_frame(slot);
}

TEST(viewer, reports_a_frame_cut_short_and_a_file_of_part_frames_as_the_converter_does) {
    const std::string frame = random_frame(40, 30, 3);
    ASSERT_NE(put(a, frame.substr(0, 1000), 40, 30), nullptr);
    const size_t name = put_text("short_40x30.uyvy");
    EXPECT_EQ(text(frame_reports(a, 5800, 0, name)),
              "uyvy2ppm: short_40x30.uyvy holds 5800 bytes, not a whole number of frames of 2400 bytes: the width "
              "or height may be wrong\n"
              "uyvy2ppm: short input: short_40x30.uyvy ended after 1000 of 2400 bytes (40 x 30 x 2)\n");
    ASSERT_NE(put(a, frame, 40, 30), nullptr);
    EXPECT_EQ(text(frame_reports(a, 4800, 1, name)), "");
    const planar_frame p = random_planar(48, 4, 10, 4);
    ASSERT_NE(put(a, pack_frame(pixel_format::v210, p).substr(0, 100), 48, 4, pixel_format::v210), nullptr);
    EXPECT_EQ(text(frame_reports(a, 100, 1, put_text("c.v210"))),
              "uyvy2ppm: short input: c.v210 ended after 100 of 512 bytes (48 x 4, v210)\n");
    release_frame(a);
}

TEST(viewer, comparisons_and_the_difference_hold_to_their_records) {
    const std::string fa = random_frame(64, 48, 3), fb = random_frame(64, 48, 4);
    ASSERT_NE(put(a, fa, 64, 48), nullptr);
    ASSERT_NE(put(b, fb, 64, 48), nullptr);
    EXPECT_NE(compare(a, 1, 1), nullptr);
    for (int slot : {b, walk_b, difference, -1}) EXPECT_EQ(compare(slot, 1, 1), nullptr) << slot;
    ASSERT_EQ(difference_capture(), 48.0);  // its rows whole in both
    EXPECT_NE(statistics(difference, 0, 0, 0, 0), nullptr);
    // A's buffer shrinks: the difference made of the old A is forgotten, and
    // the frames no longer compare.
    ASSERT_NE(frame_buffer(a, 16), nullptr);
    EXPECT_EQ(statistics(difference, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(histograms(difference, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(compare(a, 1, 1), nullptr);
    EXPECT_EQ(difference_image(1), nullptr);
    ASSERT_NE(convert_frame(a, uyvy, 4, 2, 0, 16, 601), nullptr);
    EXPECT_EQ(compare(a, 1, 1), nullptr);  // 4 x 2 against 64 x 48
    EXPECT_EQ(difference_capture(), -1);
    EXPECT_EQ(statistics(difference, 0, 0, 0, 0), nullptr);
    // A walk's frames are recorded without being converted.
    for (int slot : {walk_a, walk_b}) {
        uint8_t* room = frame_buffer(slot, fa.size());
        ASSERT_NE(room, nullptr);
        memcpy(room, fa.data(), fa.size());
        ASSERT_TRUE(record_frame(slot, uyvy, 64, 48, 0, fa.size(), 601));
    }
    const char* figures = compare(walk_a, 7, 1);
    ASSERT_NE(figures, nullptr);
    EXPECT_NE(std::string(figures).find("\"differing_pixels\": 0"), std::string::npos) << figures;
    for (int slot : {a, b, walk_a, walk_b}) release_frame(slot);
}

// A and B of different formats and depths: compared at the higher, the
// 8-bit one's samples shifted; the difference at the higher depth, about
// its middle; each inspected at its own depth.
TEST(viewer, captures_of_different_formats_compare_at_the_higher_depth) {
    const int width = 64, height = 8;
    const planar_frame eight = random_planar(width, height, 8, 5);
    planar_frame ten = times_four(eight);
    ten.y[0] = static_cast<uint16_t>(ten.y[0] ^ 1);  // a difference of one code at 10 bits
    ASSERT_NE(put(a, pack_frame(pixel_format::yuy2, eight), width, height, pixel_format::yuy2), nullptr);
    ASSERT_NE(put(b, pack_frame(pixel_format::p210, ten), width, height, pixel_format::p210), nullptr);
    const std::string figures = text(compare(a, 1, 1));
    EXPECT_NE(figures.find("\"max\": {\"y\": 1, \"cb\": 0, \"cr\": 0"), std::string::npos) << figures;
    EXPECT_NE(figures.find("\"format\": \"yuy2\", \"format_b\": \"p210\", \"depth\": 10}"), std::string::npos)
        << figures;
    ASSERT_EQ(difference_capture(), static_cast<double>(height));
    const std::string d = text(statistics(difference, 0, 0, 0, 0));
    EXPECT_NE(d.find("\"y\": {\"min\": -1, \"max\": 0,"), std::string::npos) << d;
    EXPECT_NE(d.find("\"depth\": 10}"), std::string::npos) << d;
    EXPECT_NE(text(statistics(a, 0, 0, 0, 0)).find("\"format\": \"yuy2\", \"depth\": 8}"), std::string::npos);
    const std::string h = text(histograms(b, 0, 0, 0, 0));
    EXPECT_EQ(std::count(h.begin(), h.end(), ','), 3 * 1023 + 3 * 255 + 5) << "1024 codes of Y, Cb and Cr";
    for (int slot : {a, b}) release_frame(slot);
}

// The SSIM's map of the frames on screen: white where they are equal; its
// windows' mean is Y's SSIM in the figures; each pixel's window for the
// readout; forgotten with A. A walk's summary adds its comparisons, and
// says what uyvyprobe's does of the captures.
TEST(viewer, the_ssim_map_and_the_walks_summary) {
    const std::string fa = random_frame(64, 48, 5);
    std::string fb = fa;
    for (size_t i = 2 * 64 * 20; i < 2 * 64 * 30; ++i)
        fb[i] = static_cast<char>(static_cast<uint8_t>(fb[i]) / 2);  // rows 20 to 29
    ASSERT_NE(put(a, fa, 64, 48), nullptr);
    ASSERT_NE(put(b, fb, 64, 48), nullptr);
    EXPECT_EQ(ssim_window(0, 0), nullptr);  // no map drawn yet
    const uint8_t* map = ssim_image();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map[0], 255);                   // rows 0 to 7 are alike
    EXPECT_LT(map[4 * (64 * 25 + 30)], 200);  // rows 20 to 29 are not
    EXPECT_STREQ(ssim_window(0, 0), "{\"x\": 0, \"y\": 0, \"ssim\": 1.000000}");
    EXPECT_EQ(std::string(ssim_window(63, 47)).rfind("{\"x\": 56, \"y\": 40, \"ssim\": ", 0), 0u);
    EXPECT_EQ(ssim_window(64, 0), nullptr);
    // The mean of the windows is the figures' SSIM of Y.
    double sum = 0;
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 15; ++i) {
            const std::string w = ssim_window(4 * i + 4, 4 * j + 4);
            sum += std::stod(w.substr(w.find("\"ssim\": ") + 8));
        }
    const std::string figures = compare(a, 1, 1);
    const double y = std::stod(figures.substr(figures.find("\"ssim\": {\"y\": ") + 15));
    EXPECT_NEAR(sum / (11 * 15), y, 1e-6) << figures;
    EXPECT_LT(y, 0.99);
    ASSERT_NE(frame_buffer(a, fa.size()), nullptr);  // A forgotten: so is its map
    EXPECT_EQ(ssim_window(0, 0), nullptr);
    // The walk's summary: its frames' mean and least SSIM.
    walk_begin();
    for (const auto& frame : {fa, fb}) {
        for (int slot : {walk_a, walk_b}) {
            uint8_t* room = frame_buffer(slot, fa.size());
            ASSERT_NE(room, nullptr);
            memcpy(room, (slot == walk_a ? fa : frame).data(), fa.size());
            ASSERT_TRUE(record_frame(slot, uyvy, 64, 48, 0, fa.size(), 601));
        }
        ASSERT_NE(compare(walk_a, frame == fa ? 3 : 4, 1), nullptr);
    }
    const std::string row = comparison_row(4, 1);
    EXPECT_EQ(row.rfind("frame,psnr_y", 0), 0u) << row;
    const std::string summary = walk_summary(9, 11, 1, 0, 2);
    EXPECT_EQ(summary.rfind("{\"summary\": {\"frames_compared\": 2, \"frames_a\": 9, \"frames_b\": 11,", 0), 0u)
        << summary;
    EXPECT_NE(summary.find("\"least_ssim\": {\"y\": {\"ssim\": "), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"frame\": 4}"), std::string::npos) << summary;
    EXPECT_NE(summary.find(", \"whole_frames_a\": true, \"whole_frames_b\": false, \"offset\": 2, "
                           "\"without_partner\": {\"a\": 7, \"b\": 9}, \"missing\": {\"a\": 7, \"b\": 7}}}"),
              std::string::npos)
        << summary;
    EXPECT_STREQ(frames_in_common_json(9, 11, 2), "{\"first\": 1, \"last\": 9, \"count\": 9}");
    EXPECT_STREQ(frames_in_common_json(9, 11, -3), "{\"first\": 4, \"last\": 9, \"count\": 6}");
    EXPECT_STREQ(frames_in_common_json(9, 2, 5), "{\"first\": 1, \"last\": -3, \"count\": 0}");
    for (int slot : {a, b, walk_a, walk_b}) release_frame(slot);
}

TEST(viewer, the_packed_order_is_the_files_and_says_how_to_read_it) {
    // A smooth, colourful picture, luma first (Y Cb Y Cr): its luma tells
    // the order, but not which chroma is Cb, so it is a guess, and no
    // rewrite is offered (a swab of YVYU is no UYVY).
    const int width = 256, height = 64;
    planar_frame p = smooth_planar(width, height, 8, 0);
    const std::string yuy2 = pack_frame(pixel_format::yuy2, p);
    ASSERT_NE(put(a, yuy2, width, height), nullptr);
    const size_t name = put_text("cam.raw");
    EXPECT_EQ(text(packed_order_of(a, name)), "{\"order\": \"yuy2\", \"certain\": false, \"fix\": \"--format yuy2\", "
                                              "\"rewrite\": null, \"content\": null}");
    // Read as it is: nothing to mend; the pixels are the UYVY capture's.
    const uint8_t* as_yuy2 = put(a, yuy2, width, height, pixel_format::yuy2);
    ASSERT_NE(as_yuy2, nullptr);
    EXPECT_EQ(text(packed_order_of(a, name)),
              "{\"order\": \"yuy2\", \"certain\": false, \"fix\": null, \"rewrite\": null, \"content\": null}");
    ASSERT_NE(put(b, pack_frame(pixel_format::uyvy, p), width, height), nullptr);
    EXPECT_NE(text(compare(a, 1, 1)).find("\"differing_pixels\": 0"), std::string::npos);
    EXPECT_EQ(text(packed_order_of(b, name)).rfind("{\"order\": \"uyvy\", \"certain\": false, \"fix\": null,", 0), 0u);
    ASSERT_NE(put(b, pack_frame(pixel_format::v210, random_planar(width, height, 10, 1)), width, height,
                  pixel_format::v210),
              nullptr);
    EXPECT_EQ(packed_order_of(b, name), nullptr);
    release_frame(a);
    release_frame(b);
}

// Sizes: ranked with their format, a named one marked; a YUV4MPEG2
// stream's from its header, with nothing more to read.
TEST(viewer, suggests_formats_with_sizes_and_reads_a_stream_header) {
    const planar_frame p = smooth_planar(640, 48, 10, 0);
    const std::string file = pack_frame(pixel_format::v210, p) + pack_frame(pixel_format::v210, p);
    const size_t name = put_text("take_640x48.v210");
    memcpy(head_buffer(file.size()), file.data(), file.size());
    const double* ranges = probe_ranges(name, static_cast<double>(file.size()), file.size());
    ASSERT_NE(ranges, nullptr);
    size_t total = 0;
    for (size_t i = 0; i < static_cast<size_t>(ranges[0]); ++i) total += static_cast<size_t>(ranges[2 + 2 * i]);
    std::vector<double> listed(ranges, ranges + 1 + 2 * static_cast<size_t>(ranges[0]));
    uint8_t* room = probe_buffer(total);
    for (size_t i = 0; i < static_cast<size_t>(listed[0]); ++i) {
        const size_t at = static_cast<size_t>(listed[1 + 2 * i]), bytes = static_cast<size_t>(listed[2 + 2 * i]);
        memcpy(room, file.data() + at, bytes);
        room += bytes;
    }
    const std::string ranked = text(suggest(put_text("take_640x48.v210"), static_cast<double>(file.size()), file.size(), total));
    EXPECT_EQ(ranked.rfind("{\"sizes\": [{\"format\": \"v210\", \"width\": 640, \"height\": 48, \"frames\": 2, "
                           "\"short\": false, \"missing_bytes\": 0, \"named\": true}",
                           0),
              0u)
        << ranked;
    const std::string stream = "YUV4MPEG2 W64 H4 F25:1 C422\nFRAME\n" + std::string(512, '\x80');
    memcpy(head_buffer(stream.size()), stream.data(), stream.size());
    ASSERT_NE(probe_ranges(put_text("s.y4m"), static_cast<double>(stream.size()), stream.size()), nullptr);
    EXPECT_EQ(probe_ranges(put_text("s.y4m"), static_cast<double>(stream.size()), stream.size())[0], 0);
    EXPECT_EQ(text(suggest(put_text("s.y4m"), static_cast<double>(stream.size()), stream.size(), 0)),
              "{\"sizes\": [{\"format\": \"i422\", \"width\": 64, \"height\": 4, \"frames\": 1, \"short\": false, "
              "\"missing_bytes\": 0, \"named\": true}], \"guess\": false, \"certain\": true}");
    const std::string other = "YUV4MPEG2 W64 H4 C411\nFRAME\n";
    memcpy(head_buffer(other.size()), other.data(), other.size());
    EXPECT_EQ(text(suggest(put_text("o.y4m"), static_cast<double>(other.size()), other.size(), 0)).rfind(
                  "{\"refusal\": \"uyvy2ppm: o.y4m is a YUV4MPEG2 stream of colour space C411", 0),
              0u);
}

}  // namespace
