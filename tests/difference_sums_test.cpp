// The difference sums of a comparison: every kernel of the module against a
// plain count, at every tail length and alignment, and over runs long
// enough to pass what 32 bits hold; and the RGB differences of two rows
// against those of the converter's own pixels.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cpu_features.h"
#include "kernels/difference_sums.h"
#include "convert_yuv_row.h"
#include "kernels/figure_kernels.h"
#include "kernels/rgb_differences.h"

namespace {

struct named_kernel {
    std::string name;
    difference_sums_kernel add;
};
void PrintTo(const named_kernel& kernel, std::ostream* out) { *out << kernel.name; }

std::vector<named_kernel> kernels() {
    std::vector<named_kernel> all = {{"c", add_difference_sums_c},
#if defined(PM_ARCH_WASM_SIMD128)
                                     {"wasm_simd128", add_difference_sums_wasm_simd128},
#endif
                                     {"table", figure_kernels_of_cpu().difference_sums}};
#if defined(PM_ARCH_X86_64)
    if (pm_cpu_has(pm_isa::avx2)) all.push_back({"avx2", add_difference_sums_avx2});
    if (pm_cpu_has(pm_isa::avx512bw)) all.push_back({"avx512bw", add_difference_sums_avx512bw});
#elif defined(PM_ARCH_AARCH64)
    if (pm_cpu_has(pm_isa::neon)) all.push_back({"neon", add_difference_sums_neon});
#endif
    return all;
}

difference_sums counted(const uint8_t* a, const uint8_t* b, size_t bytes) {
    difference_sums sums = {};
    for (size_t i = 0; i < bytes; ++i) {
        const int d = std::abs(a[i] - b[i]);
        sums.squared[i % 4] += static_cast<uint64_t>(d * d);
        if (static_cast<uint32_t>(d) > sums.largest[i % 4]) sums.largest[i % 4] = static_cast<uint32_t>(d);
    }
    for (size_t i = 0; i < bytes; i += 4)
        sums.differing_groups += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3];
    return sums;
}

void expect_equal(const difference_sums& got, const difference_sums& expected) {
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(got.squared[j], expected.squared[j]) << "squared, place " << j;
        EXPECT_EQ(got.largest[j], expected.largest[j]) << "largest, place " << j;
    }
    EXPECT_EQ(got.differing_groups, expected.differing_groups);
}

class sums_kernel : public ::testing::TestWithParam<named_kernel> {};

// Every length from 0 to 260 bytes, at four alignments of each run: random
// bytes, and runs that differ in one byte only, at each place of the last
// group and of the first.
TEST_P(sums_kernel, gives_the_plain_count_at_every_length_and_alignment) {
    std::mt19937 random(3);
    std::vector<uint8_t> a(264 + 3), b(264 + 3);
    for (size_t bytes = 0; bytes <= 260; bytes += 4) {
        for (size_t shift = 0; shift < 4; ++shift) {
            SCOPED_TRACE("bytes " + std::to_string(bytes) + " shift " + std::to_string(shift));
            uint8_t *x = a.data() + shift, *y = b.data() + 3 - shift;
            for (size_t i = 0; i < bytes; ++i) x[i] = y[i] = static_cast<uint8_t>(random());
            for (size_t at : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, bytes - 4, bytes - 3, bytes - 2, bytes - 1}) {
                if (bytes == 0) break;
                y[at] = static_cast<uint8_t>(x[at] + 1 + random() % 255);
                difference_sums got = {};
                GetParam().add(x, y, bytes, got);
                expect_equal(got, counted(x, y, bytes));
                y[at] = x[at];
            }
            for (size_t i = 0; i < bytes; ++i) y[i] = static_cast<uint8_t>(random());
            difference_sums got = {};
            GetParam().add(x, y, bytes, got);
            expect_equal(got, counted(x, y, bytes));
        }
    }
}

// The largest differences everywhere, over 2^20 + 2^16 bytes: more than the
// 66051 squares of 255 that 32 bits hold, in every place of 16 bytes (and
// of 4); and added to what the sums held before.
TEST_P(sums_kernel, sums_long_runs_of_the_largest_differences_exactly) {
    // Past the chunks of 65536 steps too: of 32 bytes (AVX2), of 64
    // (AVX-512BW), and 16384 of 16 (NEON).
    const size_t bytes = (size_t{1} << 22) + (size_t{1} << 16), groups = bytes / 4;
    std::vector<uint8_t> black(bytes, 0), white(bytes, 255);
    difference_sums got = {{1, 2, 3, 4}, {0, 0, 0, 0}, 5};
    GetParam().add(black.data(), white.data(), bytes, got);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(got.squared[j], uint64_t{65025} * groups + static_cast<uint64_t>(j + 1)) << "place " << j;
        EXPECT_EQ(got.largest[j], 255u);
    }
    EXPECT_EQ(got.differing_groups, groups + 5);
}

// A plane's 16-bit differences: every kernel against a count made here, at
// every length from 0 to 80 samples, on random 10-bit samples and on runs
// that differ in one sample only; and over a run of the largest
// differences long enough to pass what a chunk's 32-bit sums hold.
struct named_kernel16 {
    std::string name;
    sample16_differences_kernel add;
};
std::vector<named_kernel16> kernels16() {
    std::vector<named_kernel16> all = {{"c", add_sample16_differences_c},
                                       {"table", figure_kernels_of_cpu().sample16_differences}};
#if defined(PM_ARCH_X86_64)
    if (pm_cpu_has(pm_isa::avx2)) all.push_back({"avx2", add_sample16_differences_avx2});
#elif defined(PM_ARCH_WASM_SIMD128)
    all.push_back({"wasm_simd128", add_sample16_differences_wasm_simd128});
#endif
    return all;
}

sample_difference_sums counted16(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    sample_difference_sums s = {};
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(a[i] - b[i]);
        s.squared += static_cast<uint64_t>(d * d);
        s.largest = std::max(s.largest, static_cast<uint32_t>(d));
    }
    return s;
}

TEST(sample16_differences, every_kernel_gives_the_plain_count) {
    std::mt19937 rng(17);
    for (const named_kernel16& k : kernels16()) {
        for (size_t n = 0; n <= 80; ++n) {
            std::vector<uint16_t> a(n), b(n);
            for (uint16_t& v : a) v = static_cast<uint16_t>(rng() & 1023);
            for (uint16_t& v : b) v = static_cast<uint16_t>(rng() & 1023);
            const auto check = [&](const std::vector<uint16_t>& x, const std::vector<uint16_t>& y) {
                sample_difference_sums got = {};
                k.add(x.data(), y.data(), n, got);
                const sample_difference_sums want = counted16(x, y);
                ASSERT_EQ(got.squared, want.squared) << k.name << " samples " << n;
                ASSERT_EQ(got.largest, want.largest) << k.name << " samples " << n;
            };
            check(a, b);
            if (n == 0) continue;
            std::vector<uint16_t> one = a;  // one sample differs: the last
            one.back() = static_cast<uint16_t>(one.back() ^ 0x200);
            check(a, one);
        }
        // The largest differences, over more steps than a chunk.
        const size_t n = 16 * 3000;
        const std::vector<uint16_t> low(n, 0), high(n, 1023);
        sample_difference_sums got = {};
        k.add(low.data(), high.data(), n, got);
        EXPECT_EQ(got.squared, uint64_t{n} * 1023 * 1023) << k.name;
        EXPECT_EQ(got.largest, 1023u) << k.name;
    }
}

// The RGB differences of two 8-bit rows whose pairs share chroma: every
// kernel against the differences of the converter's reference pixels, at
// every even length to 70 pixels, on random rows and on rows alike but for
// one pixel (the first, the last); and over the largest differences, past
// a chunk of the AVX2 kernel's 32-bit sums.
struct planes_row {
    std::vector<uint8_t> y, cb, cr;
    pair_planes8 planes() const { return {y.data(), cb.data(), cr.data()}; }
};
planes_row random_planes(int pixels, std::mt19937& rng) {
    planes_row r{std::vector<uint8_t>(static_cast<size_t>(pixels)), std::vector<uint8_t>(static_cast<size_t>(pixels / 2)),
                 std::vector<uint8_t>(static_cast<size_t>(pixels / 2))};
    for (auto* plane : {&r.y, &r.cb, &r.cr})
        for (uint8_t& v : *plane) v = static_cast<uint8_t>(rng());
    return r;
}

std::vector<pixel> reference_pixels(const planes_row& r) {
    std::vector<uint8_t> uyvy(2 * r.y.size());
    for (size_t k = 0; k < r.cb.size(); ++k) {
        uyvy[4 * k] = r.cb[k];
        uyvy[4 * k + 1] = r.y[2 * k];
        uyvy[4 * k + 2] = r.cr[k];
        uyvy[4 * k + 3] = r.y[2 * k + 1];
    }
    std::vector<pixel> out(r.y.size());
    if (!out.empty()) convert_yuv_row_c(uyvy.data(), static_cast<int>(out.size()), out.data(), bt709_matrix);
    return out;
}

difference_sums counted_rgb(const planes_row& a, const planes_row& b) {
    const std::vector<pixel> pa = reference_pixels(a), pb = reference_pixels(b);
    difference_sums sums = {};
    for (size_t i = 0; i < pa.size(); ++i) {
        const int d[3] = {std::abs(pa[i].r - pb[i].r), std::abs(pa[i].g - pb[i].g), std::abs(pa[i].b - pb[i].b)};
        for (int c = 0; c < 3; ++c) {
            sums.squared[c] += static_cast<uint64_t>(d[c] * d[c]);
            sums.largest[c] = std::max(sums.largest[c], static_cast<uint32_t>(d[c]));
        }
        sums.differing_groups += d[0] != 0 || d[1] != 0 || d[2] != 0;
    }
    return sums;
}

TEST(rgb_differences8, every_kernel_gives_the_differences_of_the_converters_pixels) {
    std::vector<std::pair<std::string, rgb_differences8_kernel>> all = {
        {"c", add_rgb_differences8_c}, {"rows", add_rgb_differences8_rows}, {"table", figure_kernels_of_cpu().rgb_differences8}};
#if defined(PM_ARCH_X86_64)
    if (pm_cpu_has(pm_isa::avx2)) all.push_back({"avx2", add_rgb_differences8_avx2});
#endif
    std::mt19937 rng(29);
    for (const auto& k : all) {
        for (int pixels = 0; pixels <= 70; pixels += 2) {
            SCOPED_TRACE(k.first + ", " + std::to_string(pixels) + " pixels");
            const planes_row a = random_planes(pixels, rng), b = random_planes(pixels, rng);
            difference_sums got = {};
            k.second(a.planes(), b.planes(), pixels, bt709_matrix, got);
            expect_equal(got, counted_rgb(a, b));
            for (const size_t at : {size_t{0}, static_cast<size_t>(pixels) - 1}) {
                if (pixels == 0) break;
                planes_row one = a;
                one.y[at] = static_cast<uint8_t>(one.y[at] ^ 0x80);
                got = {};
                k.second(a.planes(), one.planes(), pixels, bt709_matrix, got);
                expect_equal(got, counted_rgb(a, one));
            }
        }
        // Black against white: 255 in every channel of every pixel.
        const int pixels = 16 * 9000 + 6;
        const planes_row black{std::vector<uint8_t>(pixels, 16), std::vector<uint8_t>(pixels / 2, 128),
                               std::vector<uint8_t>(pixels / 2, 128)};
        const planes_row white{std::vector<uint8_t>(pixels, 235), std::vector<uint8_t>(pixels / 2, 128),
                               std::vector<uint8_t>(pixels / 2, 128)};
        difference_sums got = {};
        k.second(black.planes(), white.planes(), pixels, bt709_matrix, got);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(got.squared[c], uint64_t{65025} * pixels) << k.first;
            EXPECT_EQ(got.largest[c], 255u) << k.first;
        }
        EXPECT_EQ(got.differing_groups, static_cast<uint64_t>(pixels)) << k.first;
    }
}

INSTANTIATE_TEST_SUITE_P(difference_sums, sums_kernel, ::testing::ValuesIn(kernels()),
                         [](const auto& test_info) { return test_info.param.name; });

}  // namespace
