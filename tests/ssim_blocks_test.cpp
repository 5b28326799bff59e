// The SSIM block kernels against the plain ones, a plane at a time: every
// width in samples from 0 to 80 at four alignments, rows apart by more than
// a row, random samples and the largest sums (every sample at the top).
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
    ssim_blocks8_kernel blocks8;
    ssim_blocks16_kernel blocks16;
};
void PrintTo(const named_kernel& kernel, std::ostream* out) { *out << kernel.name; }

std::vector<named_kernel> kernels() {
    const figure_kernels& table = figure_kernels_of_cpu();
    std::vector<named_kernel> all = {{"table", table.ssim_blocks8, table.ssim_blocks16}};
#if defined(PM_ARCH_X86_64)
    if (pm_cpu_has(pm_isa::avx2)) all.push_back({"avx2", ssim_blocks8_avx2, ssim_blocks16_avx2});
#elif defined(PM_ARCH_AARCH64)
    if (pm_cpu_has(pm_isa::neon)) all.push_back({"neon", ssim_blocks8_neon, ssim_blocks16_c});
#elif defined(PM_ARCH_WASM_SIMD128)
    all.push_back({"wasm_simd128", ssim_blocks8_wasm_simd128, ssim_blocks16_c});
#endif
    return all;
}

class blocks_kernel : public ::testing::TestWithParam<named_kernel> {};

void expect_same(const std::vector<ssim_block>& got, const std::vector<ssim_block>& want) {
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[k].a, want[k].a) << "block " << k;
        EXPECT_EQ(got[k].b, want[k].b) << "block " << k;
        EXPECT_EQ(got[k].squares, want[k].squares) << "block " << k;
        EXPECT_EQ(got[k].product, want[k].product) << "block " << k;
    }
}

TEST_P(blocks_kernel, gives_the_plain_sums_at_every_width_and_alignment) {
    std::mt19937 rng(5);
    // A's rows and B's lie apart by strides of their own.
    const size_t stride = 80 + 24, b_stride = stride + 36;
    for (const bool top : {false, true}) {
        std::vector<uint8_t> a(4 * stride + 8), b(4 * b_stride + 8);
        std::vector<uint16_t> a16(a.size()), b16(b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            a[i] = top ? 255 : static_cast<uint8_t>(rng());
            a16[i] = top ? 1023 : static_cast<uint16_t>(rng() & 1023);
        }
        for (size_t i = 0; i < b.size(); ++i) {
            b[i] = top ? 255 : static_cast<uint8_t>(rng());
            b16[i] = top ? 1023 : static_cast<uint16_t>(rng() & 1023);
        }
        for (int samples = 0; samples <= 80; ++samples)
            for (size_t shift = 0; shift < 4; ++shift) {
                SCOPED_TRACE("samples " + std::to_string(samples) + " shift " + std::to_string(shift) +
                             (top ? " top" : ""));
                // One more block than asked for: a kernel must not write it.
                std::vector<ssim_block> got(static_cast<size_t>(samples / 4) + 1, {7, 7, 7, 7}), want = got;
                GetParam().blocks8(a.data() + shift, stride, b.data() + 3 - shift, b_stride, samples, got.data());
                ssim_blocks8_c(a.data() + shift, stride, b.data() + 3 - shift, b_stride, samples, want.data());
                expect_same(got, want);
                std::vector<ssim_block> got16(got.size(), {7, 7, 7, 7}), want16 = got16;
                GetParam().blocks16(a16.data() + shift, stride, b16.data() + 3 - shift, b_stride, samples, got16.data());
                ssim_blocks16_c(a16.data() + shift, stride, b16.data() + 3 - shift, b_stride, samples, want16.data());
                expect_same(got16, want16);
            }
    }
}

// The plain sums themselves, of one block, B's rows at a stride of their
// own; and of bytes widened, the same as of the bytes.
TEST(ssim_blocks_c, sums_four_samples_of_four_rows) {
    std::vector<uint8_t> a(4 * 16), b(4 * 20);
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(2 * i + 1);
    ssim_block blocks[2];
    ssim_blocks8_c(a.data() + 4, 16, b.data() + 4, 20, 8, blocks);
    uint32_t sa = 0, sb = 0, ss = 0, sp = 0;
    for (size_t r = 0; r < 4; ++r)
        for (size_t i = 4; i < 8; ++i) {
            const uint32_t p = a[16 * r + i], q = b[20 * r + i];
            sa += p;
            sb += q;
            ss += p * p + q * q;
            sp += p * q;
        }
    EXPECT_EQ(blocks[0].a, sa);
    EXPECT_EQ(blocks[0].b, sb);
    EXPECT_EQ(blocks[0].squares, ss);
    EXPECT_EQ(blocks[0].product, sp);
    const std::vector<uint16_t> a16(a.begin(), a.end()), b16(b.begin(), b.end());
    ssim_block widened[2];
    ssim_blocks16_c(a16.data() + 4, 16, b16.data() + 4, 20, 8, widened);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(widened[k].a, blocks[k].a);
        EXPECT_EQ(widened[k].product, blocks[k].product);
    }
}

INSTANTIATE_TEST_SUITE_P(ssim_blocks, blocks_kernel, ::testing::ValuesIn(kernels()),
                         [](const auto& test_info) { return test_info.param.name; });

}  // namespace
