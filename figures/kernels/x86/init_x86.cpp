// The x86-64 kernels of the figures' table: AVX2 (Haswell, Zen and later),
// then AVX-512BW (Skylake-SP and later, Zen 4 and later), then AVX-512
// VBMI, each set over the one before.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include "kernels/figure_kernels.h"

void init_figure_kernels_x86(figure_kernels& k, pm_isa most) {
    if (most < pm_isa::avx2) return;
    k.convert_row = convert_yuv_row_avx2;
    k.convert_row16 = convert_yuv16_row_avx2;
    k.unpack16[static_cast<int>(pixel_format::v210)] = unpack16_v210_avx2;
    k.yuv16_to_rgba = yuv16_to_rgba_avx2;
    k.uyvy_to_rgba = uyvy_to_rgba_avx2;
    k.difference_sums = add_difference_sums_avx2;
    k.yuv16_differences = add_yuv16_differences_avx2;
    k.pair_figures = add_pair_figures_avx2;
    k.pair_figures16 = add_pair_figures16_avx2;
    k.ssim_blocks = ssim_blocks_avx2;
    k.ssim_blocks16 = ssim_blocks16_avx2;
    if (most < pm_isa::avx512bw) return;
    k.convert_row = convert_yuv_row_avx512bw;
    k.convert_row16 = convert_yuv16_row_avx512bw;
    k.difference_sums = add_difference_sums_avx512bw;
    k.pair_figures = add_pair_figures_avx512bw;
    if (most < pm_isa::avx512vbmi) return;
    k.convert_row = convert_yuv_row_avx512vbmi;
}

#endif
