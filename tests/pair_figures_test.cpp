// The inspector's pair figures: every kernel of the module against the
// plain one, at every length and alignment, on pairs that limit each
// channel both ways, and over runs long enough to wrap 8-bit counters.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cpu_features.h"
#include "kernels/figure_kernels.h"
#include "kernels/pair_figures.h"

namespace {

struct named_kernel {
    std::string name;
    pair_figures_kernel add;
};
void PrintTo(const named_kernel& kernel, std::ostream* out) { *out << kernel.name; }

std::vector<named_kernel> kernels() {
    std::vector<named_kernel> all = {{"c", add_pair_figures_c},
#if defined(PM_ARCH_WASM_SIMD128)
                                     {"wasm_simd128", add_pair_figures_wasm_simd128},
#endif
                                     {"table", figure_kernels_of_cpu().pair_figures}};
#if defined(PM_ARCH_X86_64)
    if (pm_cpu_has(pm_isa::avx2)) all.push_back({"avx2", add_pair_figures_avx2});
    if (pm_cpu_has(pm_isa::avx512bw)) all.push_back({"avx512bw", add_pair_figures_avx512bw});
#elif defined(PM_ARCH_AARCH64)
    if (pm_cpu_has(pm_isa::neon)) all.push_back({"neon", add_pair_figures_neon});
#endif
    return all;
}

void expect_equal(const pair_figures& got, const pair_figures& want) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got.min[i], want.min[i]) << "place " << i;
        EXPECT_EQ(got.max[i], want.max[i]) << "place " << i;
        EXPECT_EQ(got.sum[i], want.sum[i]) << "place " << i;
        EXPECT_EQ(got.below[i], want.below[i]) << "place " << i;
        EXPECT_EQ(got.above[i], want.above[i]) << "place " << i;
    }
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(got.low[c], want.low[c]) << "channel " << c;
        EXPECT_EQ(got.high[c], want.high[c]) << "channel " << c;
        EXPECT_EQ(got.gamut_low[c], want.gamut_low[c]) << "channel " << c;
        EXPECT_EQ(got.gamut_high[c], want.gamut_high[c]) << "channel " << c;
    }
    EXPECT_EQ(got.clipped, want.clipped);
    EXPECT_EQ(got.out_of_gamut, want.out_of_gamut);
}

class pair_kernel : public ::testing::TestWithParam<named_kernel> {};

// 0 to 40 pairs at four alignments: random bytes with pairs that limit
// every channel both ways, black and white, the edges of the ranges, and
// sums on either side of the gamut's limits.
TEST_P(pair_kernel, gives_the_plain_figures_at_every_length_and_alignment) {
    std::mt19937 rng(43);
    std::vector<uint8_t> bytes(4 * 40 + 3);
    const uint8_t planted[][4] = {{0, 16, 0, 16},   {255, 255, 255, 255}, {255, 16, 255, 16}, {0, 255, 0, 255},
                                  {128, 16, 128, 235}, {15, 236, 241, 235}, {16, 15, 240, 0},
                                  // limited but within -5 %..105 %, then beyond it
                                  {128, 16, 127, 16},  {128, 16, 119, 16},  {128, 235, 138, 235}};
    for (size_t count = 0; count <= 40; ++count) {
        for (size_t shift = 0; shift < 4; ++shift) {
            SCOPED_TRACE("pairs " + std::to_string(count) + " shift " + std::to_string(shift));
            uint8_t* pairs = bytes.data() + shift;
            for (size_t i = 0; i < 4 * count; ++i) pairs[i] = static_cast<uint8_t>(rng());
            for (size_t k = 0; k < count; k += 3) memcpy(pairs + 4 * k, planted[(k / 3 + count) % 10], 4);
            for (const yuv_matrix* m : {&bt601_matrix, &bt709_matrix}) {
                pair_figures got = no_pair_figures(), want = no_pair_figures();
                GetParam().add(pairs, count, *m, got);
                add_pair_figures_c(pairs, count, *m, want);
                expect_equal(got, want);
            }
        }
    }
}

// 5000 pairs of each kind, past what 8-bit counters hold and past a chunk
// of every kernel, added to figures that already hold some.
TEST_P(pair_kernel, counts_long_runs_exactly) {
    for (int level : {0, 255, 16, 128}) {
        SCOPED_TRACE(level);
        std::vector<uint8_t> pairs(4 * 5000, static_cast<uint8_t>(level));
        pair_figures got = no_pair_figures(), want = no_pair_figures();
        const uint8_t first[4] = {100, 50, 200, 250};
        add_pair_figures_c(first, 1, bt601_matrix, got);
        add_pair_figures_c(first, 1, bt601_matrix, want);
        GetParam().add(pairs.data(), 5000, bt601_matrix, got);
        add_pair_figures_c(pairs.data(), 5000, bt601_matrix, want);
        expect_equal(got, want);
    }
    std::vector<uint8_t> zeros(4 * 2000, 0);
    pair_figures got = no_pair_figures();
    GetParam().add(zeros.data(), 2000, bt601_matrix, got);
    EXPECT_EQ(got.below[0], 2000u);  // 500 steps of 16 bytes: past what an 8-bit counter holds
}

// The 16-bit figures of a 10-bit row whose samples are 4 s are the 8-bit
// figures of s, the levels four times as large: the limits of video range
// and the accumulators scale with the depth. At 8 bits they are the 8-bit
// figures themselves.
TEST(pair_figures16, are_the_eight_bit_figures_at_every_depth) {
    std::mt19937 rng(47);
    const size_t count = 3000;
    std::vector<uint8_t> pairs(4 * count);
    for (uint8_t& b : pairs) b = static_cast<uint8_t>(rng());
    const uint8_t planted[4] = {255, 255, 0, 16};
    memcpy(pairs.data() + 40, planted, 4);
    for (const int depth : {8, 10}) {
        std::vector<uint16_t> y(2 * count), cb(count), cr(count);
        const int shift = depth - 8;
        for (size_t k = 0; k < count; ++k) {
            cb[k] = static_cast<uint16_t>(pairs[4 * k] << shift);
            y[2 * k] = static_cast<uint16_t>(pairs[4 * k + 1] << shift);
            cr[k] = static_cast<uint16_t>(pairs[4 * k + 2] << shift);
            y[2 * k + 1] = static_cast<uint16_t>(pairs[4 * k + 3] << shift);
        }
        for (const yuv_matrix* m : {&bt601_matrix, &bt709_matrix}) {
            std::vector<pair_figures16_kernel> kernels16 = {add_pair_figures16_c, figure_kernels_of_cpu().pair_figures16};
#if defined(PM_ARCH_X86_64)
            if (pm_cpu_has(pm_isa::avx2)) kernels16.push_back(add_pair_figures16_avx2);
#elif defined(PM_ARCH_WASM_SIMD128)
            kernels16.push_back(add_pair_figures16_wasm_simd128);
#endif
            for (const pair_figures16_kernel k : kernels16) {
                SCOPED_TRACE("depth " + std::to_string(depth) + " BT." + m->name);
                pair_figures got = no_pair_figures(), want = no_pair_figures();
                k({y.data(), cb.data(), cr.data()}, count, depth, *m, got);
                add_pair_figures_c(pairs.data(), count, *m, want);
                for (int i = 0; i < 4; ++i) {
                    want.min[i] = static_cast<uint16_t>(want.min[i] << shift);
                    want.max[i] = static_cast<uint16_t>(want.max[i] << shift);
                    want.sum[i] <<= shift;
                }
                expect_equal(got, want);
            }
        }
    }
}

// Random 10-bit codes, extremes among them: every kernel gives the plain
// one's figures at every length from 0 to 40 pairs, and over 40000.
TEST(pair_figures16, every_kernel_gives_the_plain_figures_of_random_codes) {
    std::mt19937 rng(53);
    std::vector<pair_figures16_kernel> kernels16 = {figure_kernels_of_cpu().pair_figures16};
#if defined(PM_ARCH_X86_64)
    if (pm_cpu_has(pm_isa::avx2)) kernels16.push_back(add_pair_figures16_avx2);
#elif defined(PM_ARCH_WASM_SIMD128)
    kernels16.push_back(add_pair_figures16_wasm_simd128);
#endif
    for (const size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{16}, size_t{23}, size_t{40}, size_t{40000}}) {
        std::vector<uint16_t> y(2 * count), cb(count), cr(count);
        for (uint16_t& v : y) v = static_cast<uint16_t>(rng() & 1023);
        for (uint16_t& v : cb) v = static_cast<uint16_t>(rng() & 1023);
        for (uint16_t& v : cr) v = static_cast<uint16_t>(rng() & 1023);
        const uint16_t extremes[4] = {0, 3, 1020, 1023};
        for (size_t i = 0; i < 4 && i < count; ++i) y[i] = cb[i] = cr[count - 1 - i] = extremes[i];
        for (const pair_figures16_kernel k : kernels16) {
            pair_figures got = no_pair_figures(), want = no_pair_figures();
            k({y.data(), cb.data(), cr.data()}, count, 10, bt709_matrix, got);
            add_pair_figures16_c({y.data(), cb.data(), cr.data()}, count, 10, bt709_matrix, want);
            SCOPED_TRACE(count);
            expect_equal(got, want);
        }
    }
}

// Codes that no 8-bit code scales to: the limits fall between them.
TEST(pair_figures16, counts_ten_bit_codes_against_the_scaled_limits) {
    const uint16_t y[4] = {63, 64, 940, 941}, cb[2] = {960, 961}, cr[2] = {512, 63};
    pair_figures f = no_pair_figures();
    add_pair_figures16_c({y, cb, cr}, 2, 10, bt601_matrix, f);
    EXPECT_EQ(f.below[1] + f.below[3], 1u);  // Y 63
    EXPECT_EQ(f.above[1] + f.above[3], 1u);  // Y 941
    EXPECT_EQ(f.above[0], 1u);               // Cb 961
    EXPECT_EQ(f.below[2], 1u);               // Cr 63
    EXPECT_EQ(f.min[1], 63);
    EXPECT_EQ(f.max[3], 941);
}

INSTANTIATE_TEST_SUITE_P(pair_figures, pair_kernel, ::testing::ValuesIn(kernels()),
                         [](const auto& test_info) { return test_info.param.name; });

}  // namespace
