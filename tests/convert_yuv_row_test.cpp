// The row conversion: known pairs, every input under both matrices, every
// width and alignment, for every kernel of the build; those this CPU cannot
// run are skipped.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert_yuv16_row.h"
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
    bool runs;  // whether this CPU runs it
};

// Every kernel this build has, the plain one included, then the dispatcher.
// A kernel the CPU cannot run is skipped, and says so.
std::vector<named_function> kernels_and_dispatch() {
    std::vector<named_function> all;
    for (int i = 0; i < pm_kernel_count; ++i)
        all.push_back({pm_kernel_names[i], yuv_row_kernels[i], pm_cpu_has(pm_kernel_isas[i])});
    // The converter's own entry, BT.601 whatever it is given.
    all.push_back({"dispatched", [](const uint8_t* yuv, int width, pixel* row, const yuv_matrix&) {
                       convert_yuv_row(yuv, width, row);
                   }, true});
    return all;
}
std::vector<named_function> kernels() {
    std::vector<named_function> all = kernels_and_dispatch();
    all.pop_back();
    return all;
}

void PrintTo(const named_function& function, std::ostream* out) { *out << function.name; }

#define SKIP_UNLESS_THIS_CPU_RUNS(function) \
    if (!(function).runs) GTEST_SKIP() << "this CPU does not run the " << (function).name << " kernel"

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

// The pair stands among other pairs in a row long enough for every
// kernel's main loop and its tail: at the start, inside the first and later
// SIMD blocks, and as the last pair.
TEST_P(pair_table, converts_pair_to_known_colours) {
    const auto& [function, c] = GetParam();
    SKIP_UNLESS_THIS_CPU_RUNS(function);
    const size_t pairs = 77;  // 154 pixels: whole blocks of 16 and 32 pixels, and a tail after them
    std::vector<uint8_t> yuv(4 * pairs);
    for (size_t i = 0; i < yuv.size(); ++i) yuv[i] = static_cast<uint8_t>(i * 89 + 7);
    const size_t places[] = {0, 5, 21, 40, pairs - 1};
    for (size_t k : places) {
        yuv[4 * k] = c.cb;
        yuv[4 * k + 1] = c.y0;
        yuv[4 * k + 2] = c.cr;
        yuv[4 * k + 3] = c.y1;
    }
    std::vector<pixel> row(2 * pairs);
    function.convert(yuv.data(), static_cast<int>(2 * pairs), row.data(), bt601_matrix);
    for (size_t k : places) {
        EXPECT_EQ(as_rgb(row[2 * k]), c.left) << "pair " << k;
        EXPECT_EQ(as_rgb(row[2 * k + 1]), c.right) << "pair " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    pairs, pair_table, ::testing::Combine(::testing::ValuesIn(kernels_and_dispatch()), ::testing::ValuesIn(pair_cases)),
    [](const auto& test_info) { return std::get<0>(test_info.param).name + "_" + std::to_string(test_info.index); });

// The arithmetic as it is written down, in 64 bits and with none of the
// kernels' shortcuts, one pixel at a time: BT.601 (the converter's), and
// BT.709 in the same convention, their integers as written here, not
// taken from the matrix table.
struct written_matrix {
    const yuv_matrix* table;
    long long luma, red_v, green_v, green_u, blue_u;
};
const written_matrix written_601 = {&bt601_matrix, 76310, 104635, 53294, 25690, 132278};
const written_matrix written_709 = {&bt709_matrix, 76310, 117486, 34924, 13972, 138438};

int to_sample(long long x) { return x > 0xFFFFFF ? 255 : x > 0xFFFF ? static_cast<int>(x >> 16) : 0; }
pixel written_down(const written_matrix& m, int cb, int y, int cr) {
    const long long luma = m.luma * std::max(y - 16, 0), u = cb - 128, v = cr - 128;
    return {to_sample(luma + m.red_v * v), to_sample(luma - m.green_v * v - m.green_u * u),
            to_sample(luma + m.blue_u * u)};
}

class each_kernel : public ::testing::TestWithParam<named_function> {};

// Every kernel, the plain one included, against the arithmetic as written
// down, bit for bit, under both matrices: all 2^24 combinations of (Y, Cb,
// Cr) for each pixel of a pair, as 65536 rows that each hold every Y under
// one Cb and Cr on the left and on the right of a pair (the right one 128
// further on).
TEST_P(each_kernel, gives_the_written_arithmetic_for_every_input) {
    const named_function& function = GetParam();
    SKIP_UNLESS_THIS_CPU_RUNS(function);
    for (const written_matrix* m : {&written_601, &written_709}) {
    SCOPED_TRACE(std::string("BT.") + m->table->name);
    std::vector<uint8_t> yuv(1024);
    std::vector<pixel> expected(512), got(512);
    for (int chroma = 0; chroma < 65536; ++chroma) {
        const int cb = chroma & 0xFF, cr = chroma >> 8;
        for (size_t k = 0; k < 256; ++k) {
            const int left = static_cast<int>(k), right = (left + 128) & 0xFF;
            yuv[4 * k] = static_cast<uint8_t>(cb);
            yuv[4 * k + 1] = static_cast<uint8_t>(left);
            yuv[4 * k + 2] = static_cast<uint8_t>(cr);
            yuv[4 * k + 3] = static_cast<uint8_t>(right);
            expected[2 * k] = written_down(*m, cb, left, cr);
            expected[2 * k + 1] = written_down(*m, cb, right, cr);
        }
        function.convert(yuv.data(), 512, got.data(), *m->table);
        if (memcmp(expected.data(), got.data(), 512 * sizeof(pixel)) == 0) continue;
        for (size_t i = 0; i < 512; ++i)
            ASSERT_EQ(as_rgb(got[i]), as_rgb(expected[i]))
                << (i % 2 ? "right" : "left") << " pixel: Cb " << cb << " Cr " << cr << " Y " << int(yuv[2 * i + 1]);
    }
    }
}

// BT.709 against a floating-point model of the standard (Kr 0.2126, Kb
// 0.0722, video range), over the legal colours: 8-bit R'G'B' as the
// standard puts them into YCbCr. Each sample lies within one level of the
// model, and the greens so show that the two green terms are where they
// belong.
TEST(matrices, bt709_is_within_a_level_of_the_standard) {
    const double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
    for (int r = 0; r < 256; r += 3) {
        for (int g = 0; g < 256; g += 3) {
            for (int b = 0; b < 256; b += 3) {
                const double y = kr * r + kg * g + kb * b;
                const int Y = static_cast<int>(std::lround(16 + 219 * y / 255));
                const int Cb = static_cast<int>(std::lround(128 + 224 * (b - y) / (2 * (1 - kb)) / 255));
                const int Cr = static_cast<int>(std::lround(128 + 224 * (r - y) / (2 * (1 - kr)) / 255));
                // The model's picture of the codes, exactly.
                const double yy = (Y - 16) * 255.0 / 219, pb = (Cb - 128) * 255.0 / 224, pr = (Cr - 128) * 255.0 / 224;
                const double model[3] = {yy + 2 * (1 - kr) * pr, yy - 2 * (1 - kb) * kb / kg * pb - 2 * (1 - kr) * kr / kg * pr,
                                         yy + 2 * (1 - kb) * pb};
                const uint8_t pair[4] = {static_cast<uint8_t>(Cb), static_cast<uint8_t>(Y), static_cast<uint8_t>(Cr),
                                         static_cast<uint8_t>(Y)};
                pixel got[2];
                convert_yuv_row_c(pair, 2, got, bt709_matrix);
                const int samples[3] = {got[0].r, got[0].g, got[0].b};
                for (int c = 0; c < 3; ++c) {
                    const double want = std::min(std::max(model[c], 0.0), 255.0);
                    // Fractions are dropped, so the sample lies at or below
                    // the model, by less than a level; the four decimals of
                    // the coefficients add a hundredth at most.
                    ASSERT_TRUE(samples[c] <= want + 0.01 && samples[c] > want - 1.01)
                        << samples[c] << " against " << want << ": channel " << c << " of R'G'B' " << r << " " << g << " " << b << " (Y " << Y << " Cb "
                        << Cb << " Cr " << Cr << ")";
                }
            }
        }
    }
}

// Grey, Cb and Cr at 128, converts the same under either matrix.
TEST(matrices, grey_is_the_same_under_both) {
    for (int y = 0; y < 256; ++y) {
        const uint8_t pair[4] = {128, static_cast<uint8_t>(y), 128, static_cast<uint8_t>(y)};
        pixel a[2], b[2];
        convert_yuv_row_c(pair, 2, a, bt601_matrix);
        convert_yuv_row_c(pair, 2, b, bt709_matrix);
        ASSERT_EQ(as_rgb(a[0]), as_rgb(b[0])) << "Y " << y;
    }
}

TEST(matrices, are_named_as_the_options_name_them) {
    EXPECT_EQ(matrix_named("601"), &bt601_matrix);
    EXPECT_EQ(matrix_named("709"), &bt709_matrix);
    EXPECT_EQ(matrix_named("BT709"), &bt709_matrix);
    EXPECT_EQ(matrix_named("bt601"), &bt601_matrix);
    EXPECT_EQ(matrix_named("2020"), nullptr);
    EXPECT_EQ(matrix_named(""), nullptr);
    EXPECT_EQ(matrix_named("70"), nullptr);
}

// Every width from 2 to 130, so that every tail length of every kernel is
// met, with the input and the pixel row each at four alignments and against
// an inaccessible page before them and after them. Each pixel must be what
// its own pair converted alone gives: nothing comes from a neighbouring
// pair, and nothing before or after the row is read or written.
TEST_P(each_kernel, converts_each_pair_alone_at_every_width_and_alignment) {
    const named_function& function = GetParam();
    SKIP_UNLESS_THIS_CPU_RUNS(function);
    const size_t most_shift = 3, pixel_bytes = sizeof(pixel);
    std::mt19937 random(7);
    for (int width = 2; width <= 130; width += 2) {
        for (guard_side side : {guard_side::before, guard_side::after}) {
            for (size_t shift = 0; shift <= most_shift; ++shift) {
                SCOPED_TRACE("width " + std::to_string(width) + " shift " + std::to_string(shift) + " guard " +
                             (side == guard_side::before ? "before" : "after"));
                const size_t in_bytes = static_cast<size_t>(2 * width),
                             out_bytes = pixel_bytes * static_cast<size_t>(width);
                // Each block has room for the largest shift; the row starts
                // `shift` bytes (input) or pixels (output) into it, so its
                // address changes with the shift, and it touches the guard
                // before at no shift, the one after at the largest.
                guarded_block in_block(in_bytes + most_shift, side),
                    out_block(out_bytes + most_shift * pixel_bytes, side);
                uint8_t* in = in_block.data() + shift;
                pixel* out = reinterpret_cast<pixel*>(out_block.data()) + shift;
                for (size_t i = 0; i < in_bytes; ++i) in[i] = static_cast<uint8_t>(random());
                memset(out_block.data(), 0x7f, out_bytes + most_shift * pixel_bytes);
                function.convert(in, width, out, bt709_matrix);

                for (size_t b = 0; b < shift * pixel_bytes; ++b)
                    ASSERT_EQ(out_block.data()[b], 0x7f) << "written before the row";
                for (size_t b = (shift * pixel_bytes) + out_bytes; b < out_bytes + most_shift * pixel_bytes; ++b)
                    ASSERT_EQ(out_block.data()[b], 0x7f) << "written after the row";
                for (int k = 0; k < width / 2; ++k) {
                    pixel alone[2];
                    convert_yuv_row_c(in + 4 * k, 2, alone, bt709_matrix);
                    ASSERT_EQ(as_rgb(out[2 * k]), as_rgb(alone[0])) << "pair " << k;
                    ASSERT_EQ(as_rgb(out[2 * k + 1]), as_rgb(alone[1])) << "pair " << k;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(kernels, each_kernel, ::testing::ValuesIn(kernels()),
                         [](const auto& test_info) { return test_info.param.name; });

// The 16-bit rows' kernels, each held to the plain one.
struct named_kernel16 {
    std::string name;
    yuv16_row_kernel convert;
    bool runs;
};
void PrintTo(const named_kernel16& k, std::ostream* out) { *out << k.name; }
std::vector<named_kernel16> kernels16() {
    std::vector<named_kernel16> all;
    for (int i = 0; i < pm_kernel_count; ++i)
        all.push_back({pm_kernel_names[i], yuv16_row_kernels[i], pm_cpu_has(pm_kernel_isas[i])});
    return all;
}

class each_kernel16 : public ::testing::TestWithParam<named_kernel16> {};

// Every input of 8-bit samples scaled to 10 bits (4 s), under both
// matrices, as the 8-bit test lays them out; then at depth 8 itself.
TEST_P(each_kernel16, gives_the_plain_rows_for_every_scaled_input) {
    const named_kernel16& function = GetParam();
    SKIP_UNLESS_THIS_CPU_RUNS(function);
    std::vector<uint16_t> y(512), cb(256), cr(256);
    std::vector<pixel> expected(512), got(512);
    for (const int depth : {10, 8}) {
        const int scale = depth == 10 ? 4 : 1;
        for (const yuv_matrix* m : {&bt601_matrix, &bt709_matrix}) {
            for (int chroma = 0; chroma < 65536; ++chroma) {
                for (size_t k = 0; k < 256; ++k) {
                    cb[k] = static_cast<uint16_t>(scale * (chroma & 0xFF));
                    cr[k] = static_cast<uint16_t>(scale * (chroma >> 8));
                    y[2 * k] = static_cast<uint16_t>(scale * static_cast<int>(k));
                    y[2 * k + 1] = static_cast<uint16_t>(scale * ((static_cast<int>(k) + 128) & 0xFF));
                }
                convert_yuv16_row_c(y.data(), cb.data(), cr.data(), 512, depth, expected.data(), *m);
                function.convert(y.data(), cb.data(), cr.data(), 512, depth, got.data(), *m);
                if (memcmp(expected.data(), got.data(), 512 * sizeof(pixel)) == 0) continue;
                for (size_t i = 0; i < 512; ++i)
                    ASSERT_EQ(as_rgb(got[i]), as_rgb(expected[i])) << "depth " << depth << " BT." << m->name << " Cb "
                                                                   << cb[i / 2] << " Cr " << cr[i / 2] << " Y " << y[i];
            }
        }
    }
}

// Random 10-bit samples, 0, 3, 1020 and 1023 among them, at every width
// from 2 to 130 and four alignments against inaccessible pages.
TEST_P(each_kernel16, gives_the_plain_rows_for_random_samples_at_every_width_and_alignment) {
    const named_kernel16& function = GetParam();
    SKIP_UNLESS_THIS_CPU_RUNS(function);
    std::mt19937 random(13);
    const uint16_t extremes[4] = {0, 3, 1020, 1023};
    for (int width = 2; width <= 130; width += 2) {
        for (size_t shift = 0; shift <= 3; ++shift) {
            const size_t w = static_cast<size_t>(width);
            guarded_block y_block(2 * (w + 3)), cb_block(w + 6, guard_side::before), cr_block(w + 6),
                out_block(sizeof(pixel) * (w + 3));
            uint16_t* y = reinterpret_cast<uint16_t*>(y_block.data()) + shift;
            uint16_t* cb = reinterpret_cast<uint16_t*>(cb_block.data()) + shift;
            uint16_t* cr = reinterpret_cast<uint16_t*>(cr_block.data()) + shift;
            for (size_t i = 0; i < w; ++i) y[i] = i < 4 ? extremes[i] : static_cast<uint16_t>(random() & 1023);
            for (size_t i = 0; i < w / 2; ++i) {
                cb[i] = i < 4 ? extremes[3 - i] : static_cast<uint16_t>(random() & 1023);
                cr[i] = i < 4 ? extremes[i] : static_cast<uint16_t>(random() & 1023);
            }
            for (const yuv_matrix* m : {&bt601_matrix, &bt709_matrix}) {
                std::vector<pixel> expected(w);
                convert_yuv16_row_c(y, cb, cr, width, 10, expected.data(), *m);
                pixel* out = reinterpret_cast<pixel*>(out_block.data()) + shift;
                function.convert(y, cb, cr, width, 10, out, *m);
                for (size_t i = 0; i < w; ++i)
                    ASSERT_EQ(as_rgb(out[i]), as_rgb(expected[i])) << "width " << width << " pixel " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(kernels16, each_kernel16, ::testing::ValuesIn(kernels16()),
                         [](const auto& test_info) { return test_info.param.name; });

// The 4:4:4 rows' kernels, each held to the plain one.
std::vector<named_kernel16> kernels444() {
    std::vector<named_kernel16> all;
    for (int i = 0; i < pm_kernel_count; ++i)
        all.push_back({pm_kernel_names[i], yuv444_row_kernels[i], pm_cpu_has(pm_kernel_isas[i])});
    return all;
}

class each_kernel444 : public ::testing::TestWithParam<named_kernel16> {};

// Every (Y, Cb, Cr) of 8-bit samples, scaled to 10 bits (4 s) and at depth
// 8, under both matrices: each pixel's Cb moving along the row, so that
// every pixel has chroma of its own.
TEST_P(each_kernel444, gives_the_plain_rows_for_every_scaled_input) {
    const named_kernel16& function = GetParam();
    SKIP_UNLESS_THIS_CPU_RUNS(function);
    std::vector<uint16_t> y(512), cb(512), cr(512);
    std::vector<pixel> expected(512), got(512);
    for (const int depth : {10, 8}) {
        const int scale = depth == 10 ? 4 : 1;
        for (const yuv_matrix* m : {&bt601_matrix, &bt709_matrix}) {
            for (int chroma = 0; chroma < 65536; ++chroma) {
                for (size_t x = 0; x < 512; ++x) {
                    cb[x] = static_cast<uint16_t>(scale * ((chroma + static_cast<int>(x)) & 0xFF));
                    cr[x] = static_cast<uint16_t>(scale * (chroma >> 8));
                    y[x] = static_cast<uint16_t>(scale * static_cast<int>((x / 2 + (x % 2) * 128) & 0xFF));
                }
                convert_yuv444_row_c(y.data(), cb.data(), cr.data(), 512, depth, expected.data(), *m);
                function.convert(y.data(), cb.data(), cr.data(), 512, depth, got.data(), *m);
                if (memcmp(expected.data(), got.data(), 512 * sizeof(pixel)) == 0) continue;
                for (size_t i = 0; i < 512; ++i)
                    ASSERT_EQ(as_rgb(got[i]), as_rgb(expected[i])) << "depth " << depth << " BT." << m->name << " Cb "
                                                                   << cb[i] << " Cr " << cr[i] << " Y " << y[i];
            }
        }
    }
}

// Random 10-bit samples, 0, 3, 1020 and 1023 among them, at every width
// from 1 to 130 (odd ones too) and four alignments against inaccessible
// pages.
TEST_P(each_kernel444, gives_the_plain_rows_for_random_samples_at_every_width_and_alignment) {
    const named_kernel16& function = GetParam();
    SKIP_UNLESS_THIS_CPU_RUNS(function);
    std::mt19937 random(17);
    const uint16_t extremes[4] = {0, 3, 1020, 1023};
    for (int width = 1; width <= 130; ++width) {
        for (size_t shift = 0; shift <= 3; ++shift) {
            const size_t w = static_cast<size_t>(width);
            guarded_block y_block(2 * (w + 3)), cb_block(2 * (w + 3), guard_side::before), cr_block(2 * (w + 3)),
                out_block(sizeof(pixel) * (w + 3));
            uint16_t* y = reinterpret_cast<uint16_t*>(y_block.data()) + shift;
            uint16_t* cb = reinterpret_cast<uint16_t*>(cb_block.data()) + shift;
            uint16_t* cr = reinterpret_cast<uint16_t*>(cr_block.data()) + shift;
            for (size_t i = 0; i < w; ++i) {
                y[i] = i < 4 ? extremes[i] : static_cast<uint16_t>(random() & 1023);
                cb[i] = i < 4 ? extremes[3 - i] : static_cast<uint16_t>(random() & 1023);
                cr[i] = i < 4 ? extremes[i] : static_cast<uint16_t>(random() & 1023);
            }
            for (const yuv_matrix* m : {&bt601_matrix, &bt709_matrix}) {
                std::vector<pixel> expected(w);
                convert_yuv444_row_c(y, cb, cr, width, 10, expected.data(), *m);
                pixel* out = reinterpret_cast<pixel*>(out_block.data()) + shift;
                function.convert(y, cb, cr, width, 10, out, *m);
                for (size_t i = 0; i < w; ++i)
                    ASSERT_EQ(as_rgb(out[i]), as_rgb(expected[i])) << "width " << width << " pixel " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(kernels444, each_kernel444, ::testing::ValuesIn(kernels444()),
                         [](const auto& test_info) { return test_info.param.name; });

// A 4:4:4 row whose chroma comes in equal pairs is a 4:2:2 row: the plain
// conversions agree on it, at 8 and 16 bits, at both depths.
TEST(yuv444_rows, of_chroma_in_equal_pairs_are_the_pairs_rows) {
    std::mt19937 random(5);
    const size_t w = 4096;
    std::vector<uint16_t> y(w), cb(w / 2), cr(w / 2), cb_full(w), cr_full(w);
    for (const int depth : {8, 10}) {
        const unsigned top = (1u << depth) - 1;
        for (uint16_t& s : y) s = static_cast<uint16_t>(random() & top);
        for (size_t k = 0; k < w / 2; ++k) {
            cb[k] = cb_full[2 * k] = cb_full[2 * k + 1] = static_cast<uint16_t>(random() & top);
            cr[k] = cr_full[2 * k] = cr_full[2 * k + 1] = static_cast<uint16_t>(random() & top);
        }
        for (const yuv_matrix* m : {&bt601_matrix, &bt709_matrix}) {
            std::vector<pixel> pairs(w), full(w);
            convert_yuv16_row_c(y.data(), cb.data(), cr.data(), static_cast<int>(w), depth, pairs.data(), *m);
            convert_yuv444_row_c(y.data(), cb_full.data(), cr_full.data(), static_cast<int>(w), depth, full.data(), *m);
            ASSERT_EQ(memcmp(pairs.data(), full.data(), w * sizeof(pixel)), 0) << "depth " << depth;
            std::vector<uint16_t> deep_pairs(3 * w), deep_full(3 * w);
            convert_yuv16_row_deep(y.data(), cb.data(), cr.data(), static_cast<int>(w), depth, deep_pairs.data(), *m);
            convert_yuv444_row_deep(y.data(), cb_full.data(), cr_full.data(), static_cast<int>(w), depth,
                                    deep_full.data(), *m);
            ASSERT_EQ(deep_pairs, deep_full) << "depth " << depth;
        }
    }
}

// Grey is full range: R = G = B, Y >> (depth - 8) at 8 bits and
// Y * 65535 / (2^depth - 1) at 16, whatever the matrix.
TEST(grey_rows, are_full_range) {
    const struct {
        int depth;
        uint16_t y;
        int eight, sixteen;
    } cases[] = {{8, 0, 0, 0}, {8, 16, 16, 16 * 257}, {8, 128, 128, 128 * 257}, {8, 255, 255, 65535},
                 {10, 0, 0, 0}, {10, 3, 0, 192}, {10, 512, 128, 32799}, {10, 1020, 255, 65342}, {10, 1023, 255, 65535}};
    for (const auto& c : cases) {
        pixel p;
        uint16_t deep[3];
        convert_grey_row(&c.y, 1, c.depth, &p);
        convert_grey_row_deep(&c.y, 1, c.depth, deep);
        EXPECT_EQ(as_rgb(p), (rgb{c.eight, c.eight, c.eight})) << c.depth << " " << c.y;
        EXPECT_EQ(deep[0], c.sixteen) << c.depth << " " << c.y;
        EXPECT_EQ(deep[1], c.sixteen);
        EXPECT_EQ(deep[2], c.sixteen);
    }
}

}  // namespace
