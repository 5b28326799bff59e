// The one kernel table of the figures: every kernel they run, filled once
// a process from the image library's CPU features. The plain kernels fill
// it first; then the init of the architecture the build targets (as dav1d
// does it) puts in the SIMD kernels that the CPU runs, each architecture
// naming only the kernels it builds. Test builds let UYVY2PPM_KERNEL name
// an instruction set to stop at (`c`: the plain kernels only).
#ifndef FIGURE_KERNELS_H
#define FIGURE_KERNELS_H

#include "convert_yuv16_row.h"
#include "convert_yuv_row.h"
#include "cpu_features.h"
#include "frame_layout.h"
#include "kernels/difference_sums.h"
#include "kernels/pixel_limits.h"
#include "kernels/plane_levels.h"
#include "kernels/rgb_differences.h"
#include "kernels/rgba_rows.h"
#include "kernels/ssim_blocks.h"
#include "kernels/uyvy_rows.h"
#include "unpack_rows.h"

struct figure_kernels {
    // Each format's rows into the canonical form.
    unpack8_kernel unpack8[pixel_format_count];  // null for the 10-bit formats
    unpack16_kernel unpack16[pixel_format_count];
    // Canonical rows converted: 8-bit rows whose pairs share chroma as the
    // converter's UYVY bytes, which convert_row and uyvy_to_rgba take; 16-bit
    // rows whose pairs share chroma; 4:4:4 rows. To the converter's pixel
    // records, to RGBA bytes, and (8-bit pairs) to RGB bytes.
    pack_uyvy_kernel pack_uyvy;
    yuv_row_kernel convert_row;
    yuv16_row_kernel convert_row16;
    yuv444_row_kernel convert_row444;
    rgba_row_kernel uyvy_to_rgba;
    rgba_row_kernel uyvy_to_rgb;  // three bytes a pixel
    rgba16_row_kernel yuv16_to_rgba;
    rgba16_row_kernel yuv444_to_rgba;
    // The comparison, the statistics and the SSIM, a plane at a time, but
    // for the limits of R, G and B, which take the pixels' Y and chroma.
    difference_sums_kernel difference_sums;
    rgb_differences8_kernel rgb_differences8;
    sample16_differences_kernel sample16_differences;
    levels8_kernel levels8;
    levels16_kernel levels16;
    pair_limits16_kernel pair_limits16;
    pair_limits8_kernel pair_limits8;  // null where pair_limits16 takes widened bytes
    pixel_limits444_kernel pixel_limits444;
    ssim_blocks8_kernel ssim_blocks8;
    ssim_blocks16_kernel ssim_blocks16;
};

// The table, filled at the first call; the same for every thread.
const figure_kernels& figure_kernels_of_cpu();

// The instruction set the table was filled for.
pm_isa figure_kernels_isa();

// The SIMD kernels of each architecture, put in over the plain ones for
// the instruction sets up to `most` (see kernels/<architecture>/).
void init_figure_kernels_x86(figure_kernels& k, pm_isa most);
void init_figure_kernels_arm(figure_kernels& k, pm_isa most);
void init_figure_kernels_wasm(figure_kernels& k, pm_isa most);

#endif
