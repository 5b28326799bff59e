// The x86-64 kernels of the figures' table: AVX2 (Haswell, Zen and later),
// then AVX-512BW (Skylake-SP and later, Zen 4 and later), then AVX-512
// VBMI, each set over the one before.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include "kernels/figure_kernels.h"

void init_figure_kernels_x86(figure_kernels& k, pm_isa most) {
    if (most < pm_isa::avx2) return;
    const auto unpacker8 = [&](pixel_format f, unpack8_kernel u) { k.unpack8[static_cast<int>(f)] = u; };
    unpacker8(pixel_format::uyvy, unpack8_uyvy_avx2);
    unpacker8(pixel_format::yuy2, unpack8_yuy2_avx2);
    unpacker8(pixel_format::nv12, unpack8_nv12_avx2);
    unpacker8(pixel_format::nv16, unpack8_nv12_avx2);
    unpacker8(pixel_format::nv21, unpack8_nv21_avx2);
    unpacker8(pixel_format::nv24, unpack8_nv24_avx2);
    k.unpack16[static_cast<int>(pixel_format::v210)] = unpack16_v210_avx2;
    k.pack_uyvy = pack_uyvy_avx2;
    k.convert_row = convert_yuv_row_avx2;
    k.convert_row16 = convert_yuv16_row_avx2;
    k.convert_row444 = convert_yuv444_row_avx2;
    k.yuv16_to_rgba = yuv16_to_rgba_avx2;
    k.yuv444_to_rgba = yuv444_to_rgba_avx2;
    k.uyvy_to_rgba = uyvy_to_rgba_avx2;
    k.uyvy_to_rgb = uyvy_to_rgb_avx2;
    k.difference_sums = add_difference_sums_avx2;
    k.rgb_differences8 = add_rgb_differences8_avx2;
    k.sample16_differences = add_sample16_differences_avx2;
    k.levels8 = add_levels8_avx2;
    k.levels16 = add_levels16_avx2;
    k.pair_limits16 = add_pair_limits16_avx2;
    k.pair_limits8 = add_pair_limits8_avx2;
    k.pixel_limits444 = add_pixel_limits444_avx2;
    k.ssim_blocks8 = ssim_blocks8_avx2;
    k.ssim_blocks16 = ssim_blocks16_avx2;
    if (most < pm_isa::avx512bw) return;
    k.convert_row = convert_yuv_row_avx512bw;
    k.uyvy_to_rgb = uyvy_to_rgb_rows;  // through the AVX-512 row kernels, which pack 32 pixels a step
    k.convert_row16 = convert_yuv16_row_avx512bw;
    k.difference_sums = add_difference_sums_avx512bw;
    if (most < pm_isa::avx512vbmi) return;
    k.convert_row = convert_yuv_row_avx512vbmi;
}

#endif
