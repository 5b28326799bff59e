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

struct named_function {
    std::string name;
    yuv_row_kernel convert;
};

// Every kernel this CPU can run, and the dispatched entry.
std::vector<named_function> runnable_kernels() {
    std::vector<named_function> found = {{"dispatched", convert_yuv_row}};
    for (int i = 0; i < yuv_row_kernel_count; ++i)
        if (yuv_row_kernels[i].cpu_has()) found.push_back({yuv_row_kernels[i].name, yuv_row_kernels[i].convert});
    return found;
}
const std::vector<named_function> row_functions = runnable_kernels();

struct pair_case {
    uint8_t cb, y0, cr, y1;
    rgb left, right;
};

const pair_case pair_cases[] = {
    {128, 16, 128, 16, {0, 0, 0}, {0, 0, 0}},                // black
    {128, 235, 128, 235, {255, 255, 255}, {255, 255, 255}},  // white: 16711890, middle band
    {128, 128, 128, 128, {130, 130, 130}, {130, 130, 130}},  // 130.41: fraction dropped
    {128, 0, 128, 255, {0, 0, 0}, {255, 255, 255}},          // Y below 16 counts as 16; above 235 not limited
    {0, 128, 0, 128, {0, 255, 0}, {0, 255, 0}},
    {255, 128, 255, 128, {255, 0, 255}, {255, 0, 255}},
    {90, 81, 240, 81, {254, 0, 0}, {254, 0, 0}},            // small negative green and blue give 0
    {100, 150, 160, 200, {207, 140, 99}, {255, 199, 157}},  // shared chroma, luma differs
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
                             return std::get<0>(test_info.param).name + "_" + std::to_string(test_info.index);
                         });

// Memory whose last usable byte sits right before an inaccessible page, so
// that reading or writing one byte past the end faults at once.
class guarded_block {
public:
    explicit guarded_block(size_t bytes) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        pages_ = (bytes + page - 1) / page * page + page;
        base_ =
            static_cast<uint8_t*>(mmap(nullptr, pages_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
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
// after the row is read or written (the rows end at an inaccessible page).
TEST(convert_yuv_row, each_pixel_depends_on_its_own_pair_only) {
    std::mt19937 random(2024);
    for (const named_function& function : row_functions) {
        for (int width = 2; width <= 130; width += 2) {
            SCOPED_TRACE(function.name + " width " + std::to_string(width));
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
                convert_yuv_row_c(alone, 2, expected);
                convert_yuv_row_c(swapped, 2, mirrored);
                ASSERT_EQ(as_rgb(row[2 * k]), as_rgb(expected[0])) << "pair " << k;
                ASSERT_EQ(as_rgb(row[2 * k + 1]), as_rgb(expected[1])) << "pair " << k;
                ASSERT_EQ(as_rgb(mirrored[0]), as_rgb(expected[1])) << "pair " << k;
                ASSERT_EQ(as_rgb(mirrored[1]), as_rgb(expected[0])) << "pair " << k;
            }
        }
    }
}

// Every kernel against the reference, bit for bit: all 2^24 combinations of
// (Y, Cb, Cr), as 65536 rows that each hold every Y under one Cb and Cr.
TEST(convert_yuv_row, every_kernel_matches_the_reference_for_every_input) {
    std::vector<uint8_t> yuv(512);
    std::vector<pixel> expected(256), got(256);
    for (const named_function& function : row_functions) {
        SCOPED_TRACE(function.name);
        for (int chroma = 0; chroma < 65536; ++chroma) {
            for (size_t k = 0; k < 128; ++k) {
                yuv[4 * k] = static_cast<uint8_t>(chroma & 0xFF);
                yuv[4 * k + 1] = static_cast<uint8_t>(2 * k);
                yuv[4 * k + 2] = static_cast<uint8_t>(chroma >> 8);
                yuv[4 * k + 3] = static_cast<uint8_t>(2 * k + 1);
            }
            convert_yuv_row_c(yuv.data(), 256, expected.data());
            function.convert(yuv.data(), 256, got.data());
            if (memcmp(expected.data(), got.data(), 256 * sizeof(pixel)) != 0) {
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ(as_rgb(got[static_cast<size_t>(i)]), as_rgb(expected[static_cast<size_t>(i)]))
                        << "Cb " << (chroma & 0xFF) << " Cr " << (chroma >> 8) << " Y " << i;
            }
        }
    }
}

// Every width from 2 to 130, so that every tail length of every kernel is
// met, at every alignment of the input and of the pixel row, with the ends
// of both against an inaccessible page.
TEST(convert_yuv_row, every_kernel_matches_the_reference_at_every_width_and_alignment) {
    std::mt19937 random(7);
    for (const named_function& function : row_functions) {
        for (int width = 2; width <= 130; width += 2) {
            for (size_t shift = 0; shift < 4; ++shift) {
                SCOPED_TRACE(function.name + " width " + std::to_string(width) + " shift " + std::to_string(shift));
                const size_t in_bytes = static_cast<size_t>(2 * width),
                             out_bytes = sizeof(pixel) * static_cast<size_t>(width);
                // The row starts `shift` bytes (input) or pixels (output) early
                // within its block, so its alignment changes; with no shift it
                // ends right against the guard page.
                guarded_block in_block(in_bytes + shift), out_block(out_bytes + shift * sizeof(pixel));
                uint8_t* in = in_block.data();
                pixel* out = reinterpret_cast<pixel*>(out_block.data());
                for (size_t i = 0; i < in_bytes; ++i) in[i] = static_cast<uint8_t>(random());
                std::vector<pixel> expected(static_cast<size_t>(width));
                convert_yuv_row_c(in, width, expected.data());
                function.convert(in, width, out);
                ASSERT_EQ(memcmp(out, expected.data(), out_bytes), 0);
            }
        }
    }
}

}  // namespace
