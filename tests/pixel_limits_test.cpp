// The inspector's kernels: the limits of each pixel's R, G and B, and the
// levels of a plane's samples. Every kernel against the plain one, at every
// length, on samples that limit each channel both ways, and over runs long
// enough to wrap the SIMD kernels' counters.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cpu_features.h"
#include "kernels/figure_kernels.h"
#include "kernels/pixel_limits.h"
#include "kernels/plane_levels.h"

namespace {

void expect_equal(const pixel_limits& got, const pixel_limits& want) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(got.low[c], want.low[c]) << "channel " << c;
        EXPECT_EQ(got.high[c], want.high[c]) << "channel " << c;
        EXPECT_EQ(got.gamut_low[c], want.gamut_low[c]) << "channel " << c;
        EXPECT_EQ(got.gamut_high[c], want.gamut_high[c]) << "channel " << c;
    }
    EXPECT_EQ(got.clipped, want.clipped);
    EXPECT_EQ(got.out_of_gamut, want.out_of_gamut);
}

// A row of random codes of the depth, with codes that limit every channel
// both ways and sit on either side of the gamut's limits planted, chroma a
// sample a pair or a pixel.
struct test_row {
    std::vector<uint16_t> y, cb, cr;
};
test_row random_row(size_t pixels, size_t chroma, int depth, unsigned seed) {
    std::mt19937 rng(seed);
    const unsigned top = (1u << depth) - 1, shift = static_cast<unsigned>(depth - 8);
    test_row r{std::vector<uint16_t>(pixels), std::vector<uint16_t>(chroma), std::vector<uint16_t>(chroma)};
    for (uint16_t& v : r.y) v = static_cast<uint16_t>(rng() & top);
    for (uint16_t& v : r.cb) v = static_cast<uint16_t>(rng() & top);
    for (uint16_t& v : r.cr) v = static_cast<uint16_t>(rng() & top);
    // (Cb, Y, Cr): black, white, saturated, the edges, and limited but within
    // -5 %..105 %, then beyond it.
    const uint16_t planted[][3] = {{0, 16, 0},    {255, 255, 255}, {255, 16, 255}, {0, 255, 0},    {128, 235, 128},
                                   {15, 236, 241}, {16, 15, 240},   {128, 16, 127}, {128, 16, 119}, {128, 235, 138}};
    for (size_t k = 0; k < chroma; k += 3) {
        const uint16_t* p = planted[(k / 3) % 10];
        r.cb[k] = static_cast<uint16_t>(p[0] << shift);
        r.cr[k] = static_cast<uint16_t>(p[2] << shift);
        r.y[k * pixels / chroma] = static_cast<uint16_t>(p[1] << shift);
    }
    return r;
}

struct named_limits {
    std::string name;
    pair_limits16_kernel pairs;
    pixel_limits444_kernel pixels;
    pair_limits8_kernel bytes;
};
void PrintTo(const named_limits& k, std::ostream* out) { *out << k.name; }

std::vector<named_limits> limits_kernels() {
    const figure_kernels& table = figure_kernels_of_cpu();
    std::vector<named_limits> all = {
        {"table", table.pair_limits16, table.pixel_limits444, table.pair_limits8 ? table.pair_limits8 : add_pair_limits8_c}};
#if defined(PM_ARCH_X86_64)
    if (pm_cpu_has(pm_isa::avx2))
        all.push_back({"avx2", add_pair_limits16_avx2, add_pixel_limits444_avx2, add_pair_limits8_avx2});
#elif defined(PM_ARCH_WASM_SIMD128)
    all.push_back({"wasm_simd128", add_pair_limits16_wasm_simd128, add_pixel_limits444_c, add_pair_limits8_c});
#endif
    return all;
}

class limits_kernel : public ::testing::TestWithParam<named_limits> {};

// Every length from 0 to 70 pixels (past a step of every kernel, with
// every tail), and 40000, at both depths and under both matrices; rows of
// bytes against the plain counts of the same samples in 16-bit words.
TEST_P(limits_kernel, give_the_plain_counts_at_every_length) {
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 70; ++n) lengths.push_back(n);
    lengths.push_back(40000);
    for (const size_t n : lengths) {
        for (const int depth : {8, 10}) {
            for (const yuv_matrix* m : {&bt601_matrix, &bt709_matrix}) {
                SCOPED_TRACE(std::to_string(n) + " pixels, depth " + std::to_string(depth) + ", BT." + m->name);
                const test_row pairs = random_row(2 * n, n, depth, static_cast<unsigned>(n));
                pixel_limits got = {}, want = {};
                GetParam().pairs({pairs.y.data(), pairs.cb.data(), pairs.cr.data()}, n, depth, *m, got);
                add_pair_limits16_c({pairs.y.data(), pairs.cb.data(), pairs.cr.data()}, n, depth, *m, want);
                expect_equal(got, want);
                if (depth == 8) {
                    const std::vector<uint8_t> y(pairs.y.begin(), pairs.y.end()), cb(pairs.cb.begin(), pairs.cb.end()),
                        cr(pairs.cr.begin(), pairs.cr.end());
                    got = {};
                    GetParam().bytes(y.data(), cb.data(), cr.data(), n, *m, got);
                    expect_equal(got, want);
                }
                const test_row full = random_row(n, n, depth, static_cast<unsigned>(n) + 1);
                got = {};
                want = {};
                GetParam().pixels({full.y.data(), full.cb.data(), full.cr.data()}, n, depth, *m, got);
                add_pixel_limits444_c({full.y.data(), full.cb.data(), full.cr.data()}, n, depth, *m, want);
                expect_equal(got, want);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(pixel_limits, limits_kernel, ::testing::ValuesIn(limits_kernels()),
                         [](const auto& test_info) { return test_info.param.name; });

// The counts themselves, from the accumulators: saturated magenta limited
// above in R and B, and below in G at a middle luma. A 4:4:4 row whose
// chroma comes in equal pairs counts as the pairs' row.
TEST(pixel_limits, count_the_accumulators_outside_each_range) {
    const uint16_t y[2] = {128, 235}, cb[1] = {255}, cr[1] = {255};
    pixel_limits f = {};
    add_pair_limits16_c({y, cb, cr}, 1, 8, bt601_matrix, f);
    // Both: R and B above 255; Y 128's G below 0 too.
    EXPECT_EQ(f.low[1], 1u);
    EXPECT_EQ(f.high[0], 2u);
    EXPECT_EQ(f.high[2], 2u);
    EXPECT_EQ(f.clipped, 2u);
    EXPECT_EQ(f.out_of_gamut, 2u);
    const test_row pairs = random_row(2000, 1000, 10, 3);
    std::vector<uint16_t> cb_full(2000), cr_full(2000);
    for (size_t x = 0; x < 2000; ++x) cb_full[x] = pairs.cb[x / 2], cr_full[x] = pairs.cr[x / 2];
    pixel_limits of_pairs = {}, of_pixels = {};
    add_pair_limits16_c({pairs.y.data(), pairs.cb.data(), pairs.cr.data()}, 1000, 10, bt709_matrix, of_pairs);
    add_pixel_limits444_c({pairs.y.data(), cb_full.data(), cr_full.data()}, 2000, 10, bt709_matrix, of_pixels);
    expect_equal(of_pixels, of_pairs);
}

struct named_levels {
    std::string name;
    levels8_kernel eight;
    levels16_kernel sixteen;
};
void PrintTo(const named_levels& k, std::ostream* out) { *out << k.name; }

std::vector<named_levels> levels_kernels() {
    const figure_kernels& table = figure_kernels_of_cpu();
    std::vector<named_levels> all = {{"table", table.levels8, table.levels16}};
#if defined(PM_ARCH_X86_64)
    if (pm_cpu_has(pm_isa::avx2)) all.push_back({"avx2", add_levels8_avx2, add_levels16_avx2});
#elif defined(PM_ARCH_WASM_SIMD128)
    all.push_back({"wasm_simd128", add_levels8_wasm_simd128, add_levels16_wasm_simd128});
#endif
    return all;
}

void expect_equal(const level_sums& got, const level_sums& want) {
    EXPECT_EQ(got.least, want.least);
    EXPECT_EQ(got.most, want.most);
    EXPECT_EQ(got.sum, want.sum);
    EXPECT_EQ(got.below, want.below);
    EXPECT_EQ(got.above, want.above);
    EXPECT_EQ(got.count, want.count);
}

class levels_kernel : public ::testing::TestWithParam<named_levels> {};

// Every length from 0 to 70 at four alignments, and runs of one level past
// what the kernels' 8-bit and 16-bit counters hold, added to levels that
// already hold some; Y's limits and chroma's.
TEST_P(levels_kernel, give_the_plain_levels_at_every_length_and_alignment) {
    std::mt19937 rng(41);
    std::vector<uint8_t> bytes(80);
    std::vector<uint16_t> words(80);
    for (size_t n = 0; n <= 70; ++n) {
        for (size_t at = 0; at < 4; ++at) {
            SCOPED_TRACE(std::to_string(n) + " samples from " + std::to_string(at));
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
            for (uint16_t& w : words) w = static_cast<uint16_t>(rng() & 1023);
            for (const int top : {235, 240}) {
                level_sums got = no_levels(), want = no_levels();
                GetParam().eight(bytes.data() + at, n, 16, top, got);
                add_levels8_c(bytes.data() + at, n, 16, top, want);
                expect_equal(got, want);
                got = want = no_levels();
                GetParam().sixteen(words.data() + at, n, 64, 4 * top, got);
                add_levels16_c(words.data() + at, n, 64, 4 * top, want);
                expect_equal(got, want);
            }
        }
    }
    for (const int level : {0, 255, 16, 241}) {
        std::vector<uint8_t> run(20000, static_cast<uint8_t>(level));
        std::vector<uint16_t> run16(200000, static_cast<uint16_t>(4 * level));
        level_sums got = no_levels(), want = no_levels();
        add_levels8_c(bytes.data(), 3, 16, 240, got);
        add_levels8_c(bytes.data(), 3, 16, 240, want);
        GetParam().eight(run.data(), run.size(), 16, 240, got);
        add_levels8_c(run.data(), run.size(), 16, 240, want);
        expect_equal(got, want);
        got = want = no_levels();
        GetParam().sixteen(run16.data(), run16.size(), 64, 960, got);
        add_levels16_c(run16.data(), run16.size(), 64, 960, want);
        expect_equal(got, want);
    }
}

INSTANTIATE_TEST_SUITE_P(plane_levels, levels_kernel, ::testing::ValuesIn(levels_kernels()),
                         [](const auto& test_info) { return test_info.param.name; });

// Codes on each side of the limits: under black, over the top.
TEST(plane_levels, count_the_samples_outside_video_range) {
    const uint16_t codes[5] = {63, 64, 940, 941, 1023};
    level_sums l = no_levels();
    add_levels16_c(codes, 5, 64, 940, l);
    EXPECT_EQ(l.below, 1u);
    EXPECT_EQ(l.above, 2u);
    EXPECT_EQ(l.least, 63u);
    EXPECT_EQ(l.most, 1023u);
    EXPECT_EQ(l.sum, 63u + 64 + 940 + 941 + 1023);
    EXPECT_EQ(l.count, 5u);
}

}  // namespace
