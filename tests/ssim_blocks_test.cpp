// The SSIM block kernels against the plain one: every width in pairs from
// 0 to 40 at four alignments, rows apart by more than a row, random bytes
// and the largest sums (every sample 255).
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cpu_features.h"
#include "kernels/figure_kernels.h"
#include "kernels/ssim_blocks.h"

namespace {

struct named_kernel {
    std::string name;
    ssim_blocks_kernel blocks;
};
void PrintTo(const named_kernel& kernel, std::ostream* out) { *out << kernel.name; }

std::vector<named_kernel> kernels() {
    std::vector<named_kernel> all = {
#if defined(PM_ARCH_WASM_SIMD128)
        {"wasm_simd128", ssim_blocks_wasm_simd128},
#endif
        {"table", figure_kernels_of_cpu().ssim_blocks}};
#if defined(PM_ARCH_X86_64)
    if (pm_cpu_has(pm_isa::avx2)) all.push_back({"avx2", ssim_blocks_avx2});
#elif defined(PM_ARCH_AARCH64)
    if (pm_cpu_has(pm_isa::neon)) all.push_back({"neon", ssim_blocks_neon});
#endif
    return all;
}

class blocks_kernel : public ::testing::TestWithParam<named_kernel> {};

void expect_same(const std::vector<ssim_block>& got, const std::vector<ssim_block>& want, const char* plane) {
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[k].a, want[k].a) << plane << " block " << k;
        EXPECT_EQ(got[k].b, want[k].b) << plane << " block " << k;
        EXPECT_EQ(got[k].squares, want[k].squares) << plane << " block " << k;
        EXPECT_EQ(got[k].product, want[k].product) << plane << " block " << k;
    }
}

TEST_P(blocks_kernel, gives_the_plain_sums_at_every_width_and_alignment) {
    std::mt19937 rng(5);
    // A's rows and B's lie apart by strides of their own.
    const size_t stride = 4 * 40 + 24, b_stride = stride + 36;
    for (const bool white : {false, true}) {
        std::vector<uint8_t> a(4 * stride + 8), b(4 * b_stride + 8);
        for (size_t i = 0; i < a.size(); ++i) {
            a[i] = white ? 255 : static_cast<uint8_t>(rng());
            b[i] = white ? 255 : static_cast<uint8_t>(rng());
        }
        for (int pairs = 0; pairs <= 40; ++pairs)
            for (size_t shift = 0; shift < 4; ++shift) {
                SCOPED_TRACE("pairs " + std::to_string(pairs) + " shift " + std::to_string(shift) +
                             (white ? " white" : ""));
                const size_t ny = static_cast<size_t>(pairs / 2), nc = static_cast<size_t>(pairs / 4);
                // One more block than asked for in each: a kernel must not write it.
                std::vector<ssim_block> y(ny + 1, {7, 7, 7, 7}), cb(nc + 1, {7, 7, 7, 7}), cr(nc + 1, {7, 7, 7, 7});
                std::vector<ssim_block> wy = y, wcb = cb, wcr = cr;
                GetParam().blocks(a.data() + shift, stride, b.data() + 3 - shift, b_stride, pairs, y.data(), cb.data(),
                                  cr.data());
                ssim_blocks_c(a.data() + shift, stride, b.data() + 3 - shift, b_stride, pairs, wy.data(), wcb.data(),
                              wcr.data());
                expect_same(y, wy, "Y");
                expect_same(cb, wcb, "Cb");
                expect_same(cr, wcr, "Cr");
            }
    }
}

// The plain sums themselves, for one block of each plane, B's rows at a
// stride of their own.
TEST(ssim_blocks_c, sums_each_planes_samples_of_four_rows) {
    std::vector<uint8_t> a(4 * 16), b(4 * 20);
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(2 * i + 1);
    ssim_block y[2], cb[1], cr[1];
    ssim_blocks_c(a.data(), 16, b.data(), 20, 4, y, cb, cr);
    uint32_t sa = 0, sb = 0, ss = 0, sp = 0;
    for (size_t r = 0; r < 4; ++r)
        for (size_t i : {size_t{1}, size_t{3}, size_t{5}, size_t{7}}) {  // the first block of Y
            const uint32_t p = a[16 * r + i], q = b[20 * r + i];
            sa += p;
            sb += q;
            ss += p * p + q * q;
            sp += p * q;
        }
    EXPECT_EQ(y[0].a, sa);
    EXPECT_EQ(y[0].b, sb);
    EXPECT_EQ(y[0].squares, ss);
    EXPECT_EQ(y[0].product, sp);
    EXPECT_EQ(cb[0].a, 0u + 4 + 8 + 12 + 16 + 20 + 24 + 28 + 32 + 36 + 40 + 44 + 48 + 52 + 56 + 60);
    EXPECT_EQ(cr[0].a, cb[0].a + 32);
}

// The 16-bit blocks: of 8-bit samples widened, the 8-bit blocks; every
// kernel the plain one's, for random 10-bit samples and the largest ones,
// at every width from 0 to 40 pairs, rows further apart than they are long.
TEST(ssim_blocks16, are_the_eight_bit_blocks_of_widened_samples_and_every_kernel_the_plain_ones) {
    std::mt19937 rng(15);
    const size_t most = 40, y_stride = 2 * most + 8, c_stride = most + 4;
    std::vector<uint8_t> a8(4 * 4 * most), b8(4 * 4 * most);
    for (uint8_t& v : a8) v = static_cast<uint8_t>(rng());
    for (uint8_t& v : b8) v = static_cast<uint8_t>(rng());
    std::vector<uint16_t> ay(4 * y_stride), by(ay), acb(4 * c_stride), bcb(acb), acr(acb), bcr(acb);
    for (size_t r = 0; r < 4; ++r)
        for (size_t k = 0; k < most; ++k) {
            const size_t p = 4 * (r * most + k);
            acb[r * c_stride + k] = a8[p], ay[r * y_stride + 2 * k] = a8[p + 1], acr[r * c_stride + k] = a8[p + 2],
                                ay[r * y_stride + 2 * k + 1] = a8[p + 3];
            bcb[r * c_stride + k] = b8[p], by[r * y_stride + 2 * k] = b8[p + 1], bcr[r * c_stride + k] = b8[p + 2],
                                by[r * y_stride + 2 * k + 1] = b8[p + 3];
        }
    std::vector<ssim_blocks16_kernel> kernels16 = {ssim_blocks16_c, figure_kernels_of_cpu().ssim_blocks16};
#if defined(PM_ARCH_X86_64)
    if (pm_cpu_has(pm_isa::avx2)) kernels16.push_back(ssim_blocks16_avx2);
#endif
    for (const bool ten_bits : {false, true}) {
        if (ten_bits) {
            for (auto* plane : {&ay, &by, &acb, &bcb, &acr, &bcr})
                for (uint16_t& v : *plane) v = static_cast<uint16_t>(rng() % 5 == 0 ? 1023 : rng() & 1023);
        }
        for (int pairs = 0; pairs <= static_cast<int>(most); ++pairs) {
            const size_t ny = static_cast<size_t>(pairs / 2), nc = static_cast<size_t>(pairs / 4);
            std::vector<ssim_block> wy(ny + 1, {7, 7, 7, 7}), wcb(nc + 1, {7, 7, 7, 7}), wcr(wcb);
            if (ten_bits) {
                ssim_blocks16_c({ay.data(), acb.data(), acr.data()}, {by.data(), bcb.data(), bcr.data()}, y_stride,
                                c_stride, pairs, wy.data(), wcb.data(), wcr.data());
            } else {
                ssim_blocks_c(a8.data(), 4 * most, b8.data(), 4 * most, pairs, wy.data(), wcb.data(), wcr.data());
            }
            for (const ssim_blocks16_kernel k : kernels16) {
                SCOPED_TRACE("pairs " + std::to_string(pairs) + (ten_bits ? " 10-bit" : " 8-bit"));
                std::vector<ssim_block> y(ny + 1, {7, 7, 7, 7}), cb(nc + 1, {7, 7, 7, 7}), cr(cb);
                k({ay.data(), acb.data(), acr.data()}, {by.data(), bcb.data(), bcr.data()}, y_stride, c_stride, pairs,
                  y.data(), cb.data(), cr.data());
                expect_same(y, wy, "Y");
                expect_same(cb, wcb, "Cb");
                expect_same(cr, wcr, "Cr");
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ssim_blocks, blocks_kernel, ::testing::ValuesIn(kernels()),
                         [](const auto& test_info) { return test_info.param.name; });

}  // namespace
