// The WebAssembly kernels of the figures' table: SIMD128, in the module
// built with it (a module with SIMD128 instructions does not load where
// the engine lacks them).
#include "cpu_features.h"
#if defined(PM_ARCH_WASM_SIMD128)

#include "kernels/figure_kernels.h"

void init_figure_kernels_wasm(figure_kernels& k, pm_isa most) {
    if (most < pm_isa::wasm_simd128) return;
    k.unpack8[static_cast<int>(pixel_format::uyvy)] = unpack8_uyvy_wasm_simd128;
    k.pack_uyvy = pack_uyvy_wasm_simd128;
    k.convert_row = convert_yuv_row_wasm_simd128;
    k.convert_row16 = convert_yuv16_row_wasm_simd128;
    k.convert_row444 = convert_yuv444_row_wasm_simd128;
    k.yuv16_to_rgba = yuv16_to_rgba_rows;
    k.yuv444_to_rgba = yuv444_to_rgba_rows;
    k.uyvy_to_rgba = uyvy_to_rgba_wasm_simd128;
    k.difference_sums = add_difference_sums_wasm_simd128;
    k.sample16_differences = add_sample16_differences_wasm_simd128;
    k.levels8 = add_levels8_wasm_simd128;
    k.levels16 = add_levels16_wasm_simd128;
    k.pair_limits16 = add_pair_limits16_wasm_simd128;
    k.ssim_blocks8 = ssim_blocks8_wasm_simd128;
}

#endif
