// The RGBA and RGB rows: every kernel against the converter's reference
// row, over every input under both matrices and at every width and
// alignment; the 16-bit rows through the table's kernel against the
// reference.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert_yuv_row.h"
#include "guarded_block.h"
#include "cpu_features.h"
#include "convert_yuv16_row.h"
#include "kernels/figure_kernels.h"
#include "kernels/rgba_rows.h"

namespace {

struct named_kernel {
    std::string name;
    rgba_row_kernel convert;
    size_t channels;  // 4 RGBA, 3 RGB
};
void PrintTo(const named_kernel& kernel, std::ostream* out) { *out << kernel.name; }

std::vector<named_kernel> kernels() {
    std::vector<named_kernel> all = {{"c", uyvy_to_rgba_c, 4}, {"rows", uyvy_to_rgba_rows, 4},
#if defined(PM_ARCH_WASM_SIMD128)
                                     {"wasm_simd128", uyvy_to_rgba_wasm_simd128, 4},
#endif
                                     {"table", figure_kernels_of_cpu().uyvy_to_rgba, 4},
                                     {"rgb_c", uyvy_to_rgb_c, 3}, {"rgb_rows", uyvy_to_rgb_rows, 3},
                                     {"rgb_table", figure_kernels_of_cpu().uyvy_to_rgb, 3}};
#if defined(PM_ARCH_X86_64)
    if (pm_cpu_has(pm_isa::avx2)) {
        all.push_back({"avx2", uyvy_to_rgba_avx2, 4});
        all.push_back({"rgb_avx2", uyvy_to_rgb_avx2, 3});
    }
#endif
    return all;
}

// What the converter's reference row gives for the row, as RGBA or RGB.
std::vector<uint8_t> reference_rgba(const uint8_t* yuv, int width, const yuv_matrix& m, size_t channels = 4) {
    std::vector<pixel> pixels(static_cast<size_t>(width));
    convert_yuv_row_c(yuv, width, pixels.data(), m);
    std::vector<uint8_t> rgba;
    for (const pixel& p : pixels) {
        for (int sample : {p.r, p.g, p.b}) rgba.push_back(static_cast<uint8_t>(sample));
        if (channels == 4) rgba.push_back(255);
    }
    return rgba;
}

class rgba_kernel : public ::testing::TestWithParam<named_kernel> {};

// All 2^24 combinations of (Y, Cb, Cr) for each pixel of a pair, as 65536
// rows that each hold every Y under one Cb and Cr on the left and on the
// right of a pair (the right one 128 further on).
TEST_P(rgba_kernel, gives_the_reference_for_every_input) {
    const named_kernel& kernel = GetParam();
    const size_t channels = kernel.channels;
    std::vector<uint8_t> yuv(1024), got(512 * channels);
    for (const yuv_matrix* m : {&bt601_matrix, &bt709_matrix})
    for (int chroma = 0; chroma < 65536; ++chroma) {
        for (size_t k = 0; k < 256; ++k) {
            yuv[4 * k] = static_cast<uint8_t>(chroma & 0xFF);
            yuv[4 * k + 1] = static_cast<uint8_t>(k);
            yuv[4 * k + 2] = static_cast<uint8_t>(chroma >> 8);
            yuv[4 * k + 3] = static_cast<uint8_t>(k + 128);
        }
        kernel.convert(yuv.data(), 512, got.data(), *m);
        const std::vector<uint8_t> expected = reference_rgba(yuv.data(), 512, *m, channels);
        if (memcmp(expected.data(), got.data(), got.size()) == 0) continue;
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(int(got[i]), int(expected[i]))
                << "sample " << i % channels << " of pixel " << i / channels << ": Cb " << (chroma & 0xFF) << " Cr "
                << (chroma >> 8) << " Y " << int(yuv[2 * (i / channels) + 1]) << " BT." << m->name;
    }
}

// Every width from 2 to 130, so that every tail length is met, with the
// input and the output each at four alignments and against an inaccessible
// page before them and after them. Each pixel must be what its own pair
// converted alone gives, and nothing outside the row is read or written.
TEST_P(rgba_kernel, converts_each_pair_alone_at_every_width_and_alignment) {
    const named_kernel& kernel = GetParam();
    const size_t most_shift = 3;
    std::mt19937 random(11);
    for (int width = 2; width <= 130; width += 2) {
        for (guard_side side : {guard_side::before, guard_side::after}) {
            for (size_t shift = 0; shift <= most_shift; ++shift) {
                SCOPED_TRACE("width " + std::to_string(width) + " shift " + std::to_string(shift) + " guard " +
                             (side == guard_side::before ? "before" : "after"));
                const size_t in_bytes = 2 * static_cast<size_t>(width);
                const size_t out_bytes = kernel.channels * static_cast<size_t>(width);
                guarded_block in_block(in_bytes + most_shift, side), out_block(out_bytes + most_shift, side);
                uint8_t* in = in_block.data() + shift;
                uint8_t* out = out_block.data() + shift;
                for (size_t i = 0; i < in_bytes; ++i) in[i] = static_cast<uint8_t>(random());
                memset(out_block.data(), 0x7f, out_bytes + most_shift);
                kernel.convert(in, width, out, bt709_matrix);

                for (size_t b = 0; b < shift; ++b) ASSERT_EQ(out_block.data()[b], 0x7f) << "written before the row";
                for (size_t b = shift + out_bytes; b < out_bytes + most_shift; ++b)
                    ASSERT_EQ(out_block.data()[b], 0x7f) << "written after the row";
                for (int k = 0; k < width / 2; ++k) {
                    const std::vector<uint8_t> alone = reference_rgba(in + 4 * k, 2, bt709_matrix, kernel.channels);
                    ASSERT_EQ(0, memcmp(out + 2 * kernel.channels * static_cast<size_t>(k), alone.data(), alone.size()))
                        << "pair " << k;
                }
            }
        }
    }
}

// 16-bit rows, through the kernels the table chose, are the reference's
// samples at 10 bits and at 8, at widths past every kernel's step.
TEST(rgba16_rows, give_the_reference_rows) {
    std::mt19937 random(5);
    for (const int width : {2, 30, 64, 66, 130, 4098}) {
        const size_t w = static_cast<size_t>(width);
        std::vector<uint16_t> y(w), cb(w / 2), cr(w / 2);
        for (const int depth : {8, 10}) {
            for (uint16_t& s : y) s = static_cast<uint16_t>(random() % (1u << depth));
            for (uint16_t& s : cb) s = static_cast<uint16_t>(random() % (1u << depth));
            for (uint16_t& s : cr) s = static_cast<uint16_t>(random() % (1u << depth));
            std::vector<pixel> pixels(w);
            convert_yuv16_row_c(y.data(), cb.data(), cr.data(), width, depth, pixels.data(), bt709_matrix);
            std::vector<uint8_t> want, got(4 * w);
            for (const pixel& p : pixels)
                for (int sample : {p.r, p.g, p.b, 255}) want.push_back(static_cast<uint8_t>(sample));
            std::vector<rgba16_row_kernel> kernels16 = {yuv16_to_rgba_c, yuv16_to_rgba_rows,
                                                        figure_kernels_of_cpu().yuv16_to_rgba};
#if defined(PM_ARCH_X86_64)
            if (pm_cpu_has(pm_isa::avx2)) kernels16.push_back(yuv16_to_rgba_avx2);
#endif
            for (const rgba16_row_kernel k : kernels16) {
                std::fill(got.begin(), got.end(), 0);
                k({y.data(), cb.data(), cr.data()}, width, depth, got.data(), bt709_matrix);
                ASSERT_EQ(got, want) << "width " << width << " depth " << depth;
            }
        }
    }
}

// 4:4:4 rows likewise, at odd widths too.
TEST(rgba444_rows, give_the_reference_rows) {
    std::mt19937 random(6);
    for (const int width : {1, 15, 16, 17, 63, 130, 4097}) {
        const size_t w = static_cast<size_t>(width);
        std::vector<uint16_t> y(w), cb(w), cr(w);
        for (const int depth : {8, 10}) {
            for (auto* plane : {&y, &cb, &cr})
                for (uint16_t& s : *plane) s = static_cast<uint16_t>(random() % (1u << depth));
            std::vector<pixel> pixels(w);
            convert_yuv444_row_c(y.data(), cb.data(), cr.data(), width, depth, pixels.data(), bt601_matrix);
            std::vector<uint8_t> want, got(4 * w);
            for (const pixel& p : pixels)
                for (int sample : {p.r, p.g, p.b, 255}) want.push_back(static_cast<uint8_t>(sample));
            std::vector<rgba16_row_kernel> kernels444 = {yuv444_to_rgba_c, yuv444_to_rgba_rows,
                                                         figure_kernels_of_cpu().yuv444_to_rgba};
#if defined(PM_ARCH_X86_64)
            if (pm_cpu_has(pm_isa::avx2)) kernels444.push_back(yuv444_to_rgba_avx2);
#endif
            for (const rgba16_row_kernel k : kernels444) {
                std::fill(got.begin(), got.end(), 0);
                k({y.data(), cb.data(), cr.data()}, width, depth, got.data(), bt601_matrix);
                ASSERT_EQ(got, want) << "width " << width << " depth " << depth;
            }
        }
    }
}

// Canonical 8-bit rows packed as UYVY bytes: every kernel the plain one's,
// at every width in pairs from 0 to 80.
TEST(uyvy_rows, every_packing_kernel_gives_the_plain_bytes) {
    std::mt19937 random(7);
    std::vector<pack_uyvy_kernel> kernels = {figure_kernels_of_cpu().pack_uyvy};
#if defined(PM_ARCH_X86_64)
    if (pm_cpu_has(pm_isa::avx2)) kernels.push_back(pack_uyvy_avx2);
#elif defined(PM_ARCH_AARCH64)
    kernels.push_back(pack_uyvy_neon);
#elif defined(PM_ARCH_WASM_SIMD128)
    kernels.push_back(pack_uyvy_wasm_simd128);
#endif
    for (size_t pairs = 0; pairs <= 80; ++pairs) {
        std::vector<uint8_t> y(2 * pairs), cb(pairs), cr(pairs);
        for (auto* plane : {&y, &cb, &cr})
            for (uint8_t& s : *plane) s = static_cast<uint8_t>(random());
        std::vector<uint8_t> want(4 * pairs + 1, 7);
        pack_uyvy_c(y.data(), cb.data(), cr.data(), pairs, want.data());
        for (size_t k = 0; k < pairs; ++k) {
            ASSERT_EQ(want[4 * k], cb[k]);
            ASSERT_EQ(want[4 * k + 1], y[2 * k]);
            ASSERT_EQ(want[4 * k + 2], cr[k]);
            ASSERT_EQ(want[4 * k + 3], y[2 * k + 1]);
        }
        for (const pack_uyvy_kernel k : kernels) {
            std::vector<uint8_t> got(4 * pairs + 1, 7);  // one byte past the end, which none may write
            k(y.data(), cb.data(), cr.data(), pairs, got.data());
            ASSERT_EQ(got, want) << pairs << " pairs";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(rgba_rows, rgba_kernel, ::testing::ValuesIn(kernels()),
                         [](const auto& test_info) { return test_info.param.name; });

}  // namespace
