// The page module's exports called as the page calls them, and as it must
// never be able to misuse them: each works from the record of the frame in
// its slot, and what no record or the size guard allows answers null,
// without trapping, reading or writing outside a buffer. Natively the guard
// is built with wasm32's address space, so the same sizes are refused here
// as in the browser; the wasm32 build runs these under Node.js for real.
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
uint8_t* frame_buffer(int slot, size_t size);
void release_frame(int slot);
int record_frame(int slot, int width, int height, size_t delivered, int swap);
uint8_t* convert_frame(int slot, int width, int height, size_t delivered, int swap);
uint8_t* frame_ppm(int slot);
uint8_t* frame_pgm(int slot, int channel);
size_t ppm_size();
const char* compare(int a, double frame, int ssim);
const char* comparison_row(double frame, int header);
uint8_t* ssim_image();
const char* ssim_window(int x, int y);
void walk_begin();
const char* walk_summary(double frames_a, double frames_b, double offset);
uint8_t* difference_image(int gain);
double difference_capture();
const char* statistics(int slot, int x, int y, int w, int h);
const char* histograms(int slot, int x, int y, int w, int h);
uint8_t* scope_image(int slot, int x, int y, int w, int h, int kind);
uint8_t* clip_overlay(int slot, int gamut);
uint8_t* plane_image(int slot, int channel, int field);
const char* byte_order_of(int slot);
const char* vectorscope_targets(int standard);
char* text_buffer(size_t size);
const char* slot_names();
}

namespace {

const int a = 0, b = 1, walk_a = 2, walk_b = 3, difference = 4;

// Puts `bytes` into a slot and converts them at width x height.
uint8_t* put(int slot, const std::vector<uint8_t>& bytes, int width, int height, int swap = 0) {
    uint8_t* room = frame_buffer(slot, bytes.size());
    if (room == nullptr) return nullptr;
    memcpy(room, bytes.data(), bytes.size());
    return convert_frame(slot, width, height, bytes.size(), swap);
}

std::vector<uint8_t> random_frame(int width, int height, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(2 * static_cast<size_t>(width) * static_cast<size_t>(height));
    for (uint8_t& v : bytes) v = static_cast<uint8_t>(rng());
    return bytes;
}

TEST(viewer, names_its_slots_as_the_page_does) {
    EXPECT_STREQ(slot_names(), "{\"a\": 0, \"b\": 1, \"walk_a\": 2, \"walk_b\": 3, \"difference\": 4}");
}

TEST(viewer, the_exports_work_from_the_record_and_nothing_else) {
    const std::vector<uint8_t> frame = random_frame(64, 48, 1);
    ASSERT_NE(put(a, frame, 64, 48), nullptr);
    ASSERT_NE(frame_ppm(a), nullptr);
    EXPECT_EQ(ppm_size(), std::string("P6\n64 48\n255\n").size() + 3 * 64 * 48);
    EXPECT_NE(statistics(a, 0, 0, 0, 0), nullptr);
    EXPECT_NE(frame_pgm(a, 1), nullptr);
    EXPECT_NE(clip_overlay(a, 0), nullptr);
    // A new buffer forgets the record: nothing may read the old frame's size
    // from it any more.
    ASSERT_NE(frame_buffer(a, 16), nullptr);
    EXPECT_EQ(frame_ppm(a), nullptr);
    EXPECT_EQ(frame_pgm(a, 1), nullptr);
    EXPECT_EQ(statistics(a, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(histograms(a, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(scope_image(a, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(clip_overlay(a, 0), nullptr);
    EXPECT_EQ(plane_image(a, 1, 0), nullptr);
    EXPECT_EQ(byte_order_of(a), nullptr);
    // Recorded but not converted (as a walk's frames are): no pixels to read.
    ASSERT_TRUE(record_frame(a, 4, 2, 16, 0));
    EXPECT_NE(frame_ppm(a), nullptr);
    EXPECT_EQ(statistics(a, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(plane_image(a, 0, 0), nullptr);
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
        {INT_MAX - 1, INT_MAX, false},
        {1 << 26, 2, true},     {3840, 2160, true},    {16384, 8192, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(record_frame(a, c.width, c.height, 0, 0) != 0, c.held);
        if (!c.held) {
            EXPECT_EQ(convert_frame(a, c.width, c.height, 0, 0), nullptr);
            EXPECT_EQ(frame_ppm(a), nullptr);
            EXPECT_EQ(frame_pgm(a, 1), nullptr);
        }
    }
    // More bytes than the frame has, or than the buffer holds.
    ASSERT_NE(frame_buffer(a, 16), nullptr);
    EXPECT_FALSE(record_frame(a, 4, 2, 17, 0));
    EXPECT_FALSE(record_frame(a, 8, 2, 32, 0));
    EXPECT_FALSE(record_frame(a, 4, 2, SIZE_MAX, 0));
    // Slots that are not frames.
    for (int slot : {-1, difference, 5, INT_MAX}) {
        EXPECT_EQ(frame_buffer(slot, 16), nullptr) << slot;
        EXPECT_FALSE(record_frame(slot, 4, 2, 0, 0)) << slot;
        EXPECT_EQ(frame_ppm(slot), nullptr) << slot;
        EXPECT_EQ(byte_order_of(slot), nullptr) << slot;
    }
    EXPECT_EQ(frame_buffer(a, SIZE_MAX), nullptr);
    release_frame(a);
}

TEST(viewer, texts_and_gains_past_their_range_are_refused) {
    EXPECT_EQ(text_buffer(SIZE_MAX), nullptr);
    EXPECT_EQ(text_buffer(SIZE_MAX / 2), nullptr);
    char* text = text_buffer(4);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[4], '\0');
    const std::vector<uint8_t> frame = random_frame(8, 4, 2);
    ASSERT_NE(put(a, frame, 8, 4), nullptr);
    EXPECT_EQ(difference_image(1), nullptr);  // no B yet
    ASSERT_NE(put(b, frame, 8, 4), nullptr);
    for (int gain : {0, -1, 256, (1 << 30) + 1, INT_MAX}) EXPECT_EQ(difference_image(gain), nullptr) << gain;
    EXPECT_NE(difference_image(1), nullptr);
    EXPECT_NE(difference_image(255), nullptr);
    EXPECT_EQ(vectorscope_targets(0), nullptr);
    EXPECT_NE(vectorscope_targets(709), nullptr);
}

TEST(viewer, comparisons_and_the_difference_hold_to_their_records) {
    const std::vector<uint8_t> fa = random_frame(64, 48, 3), fb = random_frame(64, 48, 4);
    ASSERT_NE(put(a, fa, 64, 48), nullptr);
    ASSERT_NE(put(b, fb, 64, 48), nullptr);
    EXPECT_NE(compare(a, 1, 1), nullptr);
    for (int slot : {b, walk_b, difference, -1}) EXPECT_EQ(compare(slot, 1, 1), nullptr) << slot;
    ASSERT_EQ(difference_capture(), 2.0 * 64 * 48);
    EXPECT_NE(statistics(difference, 0, 0, 0, 0), nullptr);
    // A's buffer shrinks: the difference made of the old A is forgotten, and
    // the frames no longer compare.
    ASSERT_NE(frame_buffer(a, 16), nullptr);
    EXPECT_EQ(statistics(difference, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(histograms(difference, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(compare(a, 1, 1), nullptr);
    EXPECT_EQ(difference_image(1), nullptr);
    ASSERT_NE(convert_frame(a, 4, 2, 16, 0), nullptr);
    EXPECT_EQ(compare(a, 1, 1), nullptr);  // 4 x 2 against 64 x 48
    EXPECT_EQ(difference_capture(), -1);
    EXPECT_EQ(statistics(difference, 0, 0, 0, 0), nullptr);
    // A walk's frames are recorded without being converted.
    for (int slot : {walk_a, walk_b}) {
        uint8_t* room = frame_buffer(slot, fa.size());
        ASSERT_NE(room, nullptr);
        memcpy(room, fa.data(), fa.size());
        ASSERT_TRUE(record_frame(slot, 64, 48, fa.size(), 0));
    }
    const char* figures = compare(walk_a, 7, 1);
    ASSERT_NE(figures, nullptr);
    EXPECT_NE(std::string(figures).find("\"differing_pixels\": 0"), std::string::npos) << figures;
    for (int slot : {a, b, walk_a, walk_b}) release_frame(slot);
}

// The SSIM's map of the frames on screen: white where they are equal; its
// windows' mean is Y's SSIM in the figures; each pixel's window for the
// readout; forgotten with A. A walk's summary adds its comparisons.
TEST(viewer, the_ssim_map_and_the_walks_summary) {
    const std::vector<uint8_t> fa = random_frame(64, 48, 5);
    std::vector<uint8_t> fb = fa;
    for (size_t i = 2 * 64 * 20; i < 2 * 64 * 30; ++i) fb[i] = static_cast<uint8_t>(fb[i] / 2);  // rows 20 to 29
    ASSERT_NE(put(a, fa, 64, 48), nullptr);
    ASSERT_NE(put(b, fb, 64, 48), nullptr);
    EXPECT_EQ(ssim_window(0, 0), nullptr);  // no map drawn yet
    const uint8_t* map = ssim_image();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map[0], 255);                              // rows 0 to 7 are alike
    EXPECT_LT(map[4 * (64 * 25 + 30)], 200);             // rows 20 to 29 are not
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
            ASSERT_TRUE(record_frame(slot, 64, 48, fa.size(), 0));
        }
        ASSERT_NE(compare(walk_a, frame == fa ? 3 : 4, 1), nullptr);
    }
    const std::string row = comparison_row(4, 1);
    EXPECT_EQ(row.rfind("frame,psnr_y", 0), 0u) << row;
    const std::string summary = walk_summary(9, 11, 2);
    EXPECT_EQ(summary.rfind("{\"summary\": {\"frames_compared\": 2, \"frames_a\": 9, \"frames_b\": 11,", 0), 0u)
        << summary;
    EXPECT_NE(summary.find("\"least_ssim\": {\"y\": {\"ssim\": "), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"frame\": 4}"), std::string::npos) << summary;
    EXPECT_NE(summary.find(", \"offset\": 2}}"), std::string::npos) << summary;
    for (int slot : {a, b, walk_a, walk_b}) release_frame(slot);
}

TEST(viewer, the_byte_order_is_the_files_whether_the_pairs_are_swapped_or_not) {
    // A smooth picture, luma first (Y Cb Y Cr): what dd conv=swab mends.
    const int width = 256, height = 64;
    std::vector<uint8_t> luma_first(2 * width * height);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; x += 2) {
            uint8_t* pair = &luma_first[2 * static_cast<size_t>(r * width + x)];
            pair[0] = static_cast<uint8_t>(16 + (x + r) * 200 / (width + height));
            pair[1] = static_cast<uint8_t>(128 + (r % 16) * 4);
            pair[2] = static_cast<uint8_t>(16 + (x + 1 + r) * 200 / (width + height));
            pair[3] = static_cast<uint8_t>(100 + (r % 8) * 8);
        }
    ASSERT_NE(put(a, luma_first, width, height, 0), nullptr);
    EXPECT_STREQ(byte_order_of(a), "y-first");
    ASSERT_NE(put(a, luma_first, width, height, 1), nullptr);
    EXPECT_STREQ(byte_order_of(a), "y-first");
    // and the swapped pairs are the ones converted.
    ASSERT_NE(frame_ppm(a), nullptr);
    std::vector<uint8_t> swapped = luma_first;
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    ASSERT_NE(put(b, swapped, width, height, 0), nullptr);
    EXPECT_STREQ(byte_order_of(b), "cb-y-cr-y");
    ASSERT_NE(compare(a, 1, 1), nullptr);
    EXPECT_NE(std::string(compare(a, 1, 1)).find("\"differing_pixels\": 0"), std::string::npos);
    release_frame(a);
    release_frame(b);
}

}  // namespace
