// The row conversion: known pairs, every input, every width and alignment,
// for every kernel this CPU runs.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert_yuv_row.h"
#include "guarded_block.h"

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

// Every kernel this CPU can run, the plain one included.
std::vector<named_function> runnable_kernels() {
    std::vector<named_function> found;
    for (int i = 0; i < pm_kernel_count; ++i)
        if (pm_cpu_has(pm_kernel_isas[i])) found.push_back({pm_kernel_names[i], yuv_row_kernels[i]});
    return found;
}
const std::vector<named_function> kernels = runnable_kernels();

std::vector<named_function> kernels_and_dispatch() {
    std::vector<named_function> all = kernels;
    all.push_back({"dispatched", convert_yuv_row});
    return all;
}

void PrintTo(const named_function& function, std::ostream* out) { *out << function.name; }

struct pair_case {
    uint8_t cb, y0, cr, y1;
    rgb left, right;
};
void PrintTo(const pair_case& c, std::ostream* out) {
    *out << "Cb " << int(c.cb) << " Y " << int(c.y0) << " Cr " << int(c.cr) << " Y " << int(c.y1);
}

// Worked by hand from the arithmetic.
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

INSTANTIATE_TEST_SUITE_P(
    pairs, pair_table, ::testing::Combine(::testing::ValuesIn(kernels_and_dispatch()), ::testing::ValuesIn(pair_cases)),
    [](const auto& test_info) { return std::get<0>(test_info.param).name + "_" + std::to_string(test_info.index); });

// The arithmetic as it is written down, in 64 bits and with none of the
// kernels' shortcuts, one pixel at a time.
int to_sample(long long x) { return x > 0xFFFFFF ? 255 : x > 0xFFFF ? static_cast<int>(x >> 16) : 0; }
pixel written_down(int cb, int y, int cr) {
    const long long luma = 76310LL * std::max(y - 16, 0), u = cb - 128, v = cr - 128;
    return {to_sample(luma + 104635 * v), to_sample(luma - 53294 * v - 25690 * u), to_sample(luma + 132278 * u)};
}

// Every kernel, the plain one included, against the arithmetic as written
// down, bit for bit: all 2^24 combinations of (Y, Cb, Cr), as 65536 rows
// that each hold every Y under one Cb and Cr.
TEST(convert_yuv_row, every_kernel_gives_the_written_arithmetic_for_every_input) {
    std::vector<uint8_t> yuv(512);
    std::vector<pixel> expected(256), got(256);
    for (int chroma = 0; chroma < 65536; ++chroma) {
        const int cb = chroma & 0xFF, cr = chroma >> 8;
        for (size_t k = 0; k < 128; ++k) {
            yuv[4 * k] = static_cast<uint8_t>(cb);
            yuv[4 * k + 1] = static_cast<uint8_t>(2 * k);
            yuv[4 * k + 2] = static_cast<uint8_t>(cr);
            yuv[4 * k + 3] = static_cast<uint8_t>(2 * k + 1);
        }
        for (int y = 0; y < 256; ++y) expected[static_cast<size_t>(y)] = written_down(cb, y, cr);
        for (const named_function& function : kernels) {
            function.convert(yuv.data(), 256, got.data());
            if (memcmp(expected.data(), got.data(), 256 * sizeof(pixel)) == 0) continue;
            for (size_t y = 0; y < 256; ++y)
                ASSERT_EQ(as_rgb(got[y]), as_rgb(expected[y]))
                    << function.name << ": Cb " << cb << " Cr " << cr << " Y " << y;
        }
    }
}

// Every width from 2 to 130, so that every tail length of every kernel is
// met, at four alignments of the input and of the pixel row, with the ends
// of both against an inaccessible page. Each pixel must be what its own pair
// converted alone gives: nothing comes from a neighbouring pair, and nothing
// before or after the row is read or written.
TEST(convert_yuv_row, every_kernel_converts_each_pair_alone_at_every_width_and_alignment) {
    std::mt19937 random(7);
    for (const named_function& function : kernels) {
        for (int width = 2; width <= 130; width += 2) {
            for (size_t shift = 0; shift < 4; ++shift) {
                SCOPED_TRACE(function.name + " width " + std::to_string(width) + " shift " + std::to_string(shift));
                const size_t in_bytes = static_cast<size_t>(2 * width),
                             out_bytes = sizeof(pixel) * static_cast<size_t>(width);
                // The row starts `shift` bytes (input) or pixels (output)
                // into its block, so its alignment changes; with no shift it
                // ends right against the guard page.
                guarded_block in_block(in_bytes + shift), out_block(out_bytes + shift * sizeof(pixel));
                uint8_t* in = in_block.data() + shift;
                pixel* out = reinterpret_cast<pixel*>(out_block.data()) + shift;
                for (size_t i = 0; i < in_bytes; ++i) in[i] = static_cast<uint8_t>(random());
                memset(out_block.data(), 0x7f, out_bytes + shift * sizeof(pixel));
                function.convert(in, width, out);

                for (size_t s = 0; s < shift * sizeof(pixel); ++s)
                    ASSERT_EQ(out_block.data()[s], 0x7f) << "written before the row";
                for (int k = 0; k < width / 2; ++k) {
                    pixel alone[2];
                    convert_yuv_row_c(in + 4 * k, 2, alone);
                    ASSERT_EQ(as_rgb(out[2 * k]), as_rgb(alone[0])) << "pair " << k;
                    ASSERT_EQ(as_rgb(out[2 * k + 1]), as_rgb(alone[1])) << "pair " << k;
                }
            }
        }
    }
}

}  // namespace
