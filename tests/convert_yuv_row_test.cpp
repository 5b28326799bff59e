// The row conversion: known pairs, and the properties every row must have.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "convert_yuv_row.h"

namespace {

struct rgb {
    int r, g, b;
    bool operator==(const rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& out, const rgb& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}
rgb as_rgb(const pixel& p) { return {p.r, p.g, p.b}; }

using row_function = void (*)(const uint8_t*, int, pixel*);
struct named_function {
    const char* name;
    row_function convert;
};
const named_function row_functions[] = {{"dispatched", convert_yuv_row}, {"reference", convert_yuv_row_c}};

struct pair_case {
    uint8_t cb, y0, cr, y1;
    rgb left, right;
};

const pair_case pair_cases[] = {
    {128, 16, 128, 16, {0, 0, 0}, {0, 0, 0}},                  // black
    {128, 235, 128, 235, {255, 255, 255}, {255, 255, 255}},    // white: 16711890, middle band
    {128, 128, 128, 128, {130, 130, 130}, {130, 130, 130}},    // 130.41: fraction dropped
    {128, 0, 128, 255, {0, 0, 0}, {255, 255, 255}},            // Y below 16 counts as 16; above 235 not limited
    {0, 128, 0, 128, {0, 255, 0}, {0, 255, 0}},
    {255, 128, 255, 128, {255, 0, 255}, {255, 0, 255}},
    {90, 81, 240, 81, {254, 0, 0}, {254, 0, 0}},               // small negative green and blue give 0
    {100, 150, 160, 200, {207, 140, 99}, {255, 199, 157}},     // shared chroma, luma differs
};

class pair_table : public ::testing::TestWithParam<std::tuple<named_function, pair_case>> {};

TEST_P(pair_table, converts_pair_to_known_colours) {
    const auto& [function, c] = GetParam();
    // The pair in the middle of a row, with different pairs around it.
    const uint8_t yuv[12] = {7, 200, 250, 30, c.cb, c.y0, c.cr, c.y1, 240, 50, 3, 99};
    pixel row[6];
    function.convert(yuv, 6, row);
    EXPECT_EQ(as_rgb(row[2]), c.left);
    EXPECT_EQ(as_rgb(row[3]), c.right);
}

INSTANTIATE_TEST_SUITE_P(pairs, pair_table,
                         ::testing::Combine(::testing::ValuesIn(row_functions), ::testing::ValuesIn(pair_cases)),
                         [](const auto& test_info) {
                             return std::string(std::get<0>(test_info.param).name) + "_" + std::to_string(test_info.index);
                         });

// Memory whose last usable byte sits right before an inaccessible page, so
// that reading or writing one byte past the end faults at once.
class guarded_block {
public:
    explicit guarded_block(size_t bytes) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        pages_ = (bytes + page - 1) / page * page + page;
        base_ = static_cast<uint8_t*>(mmap(nullptr, pages_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (base_ == MAP_FAILED) throw std::runtime_error("mmap failed");
        mprotect(base_ + pages_ - page, page, PROT_NONE);
        data_ = base_ + pages_ - page - bytes;
    }
    ~guarded_block() { munmap(base_, pages_); }
    guarded_block(const guarded_block&) = delete;
    guarded_block& operator=(const guarded_block&) = delete;
    uint8_t* data() const { return data_; }

private:
    uint8_t* base_;
    size_t pages_;
    uint8_t* data_;
};

// Every pixel comes from its own pair alone: the row converts to the same
// pixels as its pairs converted one at a time, both pixels of a pair share
// the pair's chroma (swapping the two Y swaps the two pixels), and nothing
// before or after the row is touched.
TEST(convert_yuv_row, each_pixel_depends_on_its_own_pair_only) {
    std::mt19937 random(2024);
    for (const named_function& function : row_functions) {
        for (int width = 2; width <= 130; width += 2) {
            SCOPED_TRACE(std::string(function.name) + " width " + std::to_string(width));
            guarded_block in_block(static_cast<size_t>(2 * width));
            guarded_block out_block(sizeof(pixel) * static_cast<size_t>(width));
            uint8_t* yuv = in_block.data();
            pixel* row = reinterpret_cast<pixel*>(out_block.data());
            for (int i = 0; i < 2 * width; ++i) yuv[i] = static_cast<uint8_t>(random());
            memset(row, 0x7f, sizeof(pixel) * static_cast<size_t>(width));
            function.convert(yuv, width, row);

            for (int k = 0; k < width / 2; ++k) {
                const uint8_t* p = yuv + 4 * k;
                const uint8_t alone[4] = {p[0], p[1], p[2], p[3]};
                const uint8_t swapped[4] = {p[0], p[3], p[2], p[1]};
                pixel expected[2], mirrored[2];
                function.convert(alone, 2, expected);
                function.convert(swapped, 2, mirrored);
                ASSERT_EQ(as_rgb(row[2 * k]), as_rgb(expected[0])) << "pair " << k;
                ASSERT_EQ(as_rgb(row[2 * k + 1]), as_rgb(expected[1])) << "pair " << k;
                ASSERT_EQ(as_rgb(mirrored[0]), as_rgb(expected[1])) << "pair " << k;
                ASSERT_EQ(as_rgb(mirrored[1]), as_rgb(expected[0])) << "pair " << k;
                for (const pixel& px : {row[2 * k], row[2 * k + 1]}) {
                    ASSERT_TRUE(px.r >= 0 && px.r <= 255 && px.g >= 0 && px.g <= 255 && px.b >= 0 && px.b <= 255);
                }
            }
        }
    }
}

}  // namespace
