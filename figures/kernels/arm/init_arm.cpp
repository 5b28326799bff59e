// The AArch64 kernels of the figures' table: NEON, which every AArch64
// processor has.
#include "cpu_features.h"
#if defined(PM_ARCH_AARCH64)

#include "kernels/figure_kernels.h"

void init_figure_kernels_arm(figure_kernels& k, pm_isa most) {
    if (most < pm_isa::neon) return;
    k.pack_uyvy = pack_uyvy_neon;
    k.convert_row = convert_yuv_row_neon;
    k.convert_row16 = convert_yuv16_row_neon;
    k.convert_row444 = convert_yuv444_row_neon;
    k.yuv16_to_rgba = yuv16_to_rgba_rows;
    k.yuv444_to_rgba = yuv444_to_rgba_rows;
    k.uyvy_to_rgba = uyvy_to_rgba_rows;
    k.difference_sums = add_difference_sums_neon;
    k.ssim_blocks8 = ssim_blocks8_neon;
}

#endif
