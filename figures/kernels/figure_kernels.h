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
#include "kernels/pair_figures.h"
#include "kernels/rgba_rows.h"
#include "kernels/ssim_blocks.h"
#include "unpack_rows.h"

struct figure_kernels {
    // Each format's rows into the canonical forms.
    unpack8_kernel unpack8[pixel_format_count];  // null for the 10-bit formats
    unpack16_kernel unpack16[pixel_format_count];
    // The canonical rows converted: to the converter's pixel records, and
    // to RGBA bytes.
    yuv_row_kernel convert_row;
    yuv16_row_kernel convert_row16;
    rgba_row_kernel uyvy_to_rgba;
    rgba16_row_kernel yuv16_to_rgba;
    // The comparison, the statistics and the SSIM.
    difference_sums_kernel difference_sums;
    yuv16_differences_kernel yuv16_differences;
    pair_figures_kernel pair_figures;
    pair_figures16_kernel pair_figures16;
    ssim_blocks_kernel ssim_blocks;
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
