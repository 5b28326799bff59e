// The figures' kernel table (see figure_kernels.h).
#include "kernels/figure_kernels.h"

namespace {

pm_isa chosen_isa() { return pm_kernel_isas[pm_choose_kernel("UYVY2PPM_KERNEL")]; }

figure_kernels plain_kernels() {
    // Value-initialised, so a kernel not set below stays null. pair_limits8 is one:
    // add_span_limits tests it and otherwise takes pair_limits16.
    figure_kernels k = {};
    for (int f = 0; f < pixel_format_count; ++f) {
        k.unpack8[f] = plain_unpack8(static_cast<pixel_format>(f));
        k.unpack16[f] = plain_unpack16(static_cast<pixel_format>(f));
    }
    k.pack_uyvy = pack_uyvy_c;
    k.convert_row = convert_yuv_row_c;
    k.convert_row16 = convert_yuv16_row_c;
    k.convert_row444 = convert_yuv444_row_c;
    k.uyvy_to_rgba = uyvy_to_rgba_c;
    k.uyvy_to_rgb = uyvy_to_rgb_rows;  // the converter's row kernel the architecture's init chose
    k.yuv16_to_rgba = yuv16_to_rgba_c;
    k.yuv444_to_rgba = yuv444_to_rgba_c;
    k.difference_sums = add_difference_sums_c;
    k.rgb_differences8 = add_rgb_differences8_rows;
    k.sample16_differences = add_sample16_differences_c;
    k.levels8 = add_levels8_c;
    k.levels16 = add_levels16_c;
    k.pair_limits16 = add_pair_limits16_c;
    k.pixel_limits444 = add_pixel_limits444_c;
    k.ssim_blocks8 = ssim_blocks8_c;
    k.ssim_blocks16 = ssim_blocks16_c;
    return k;
}

figure_kernels filled() {
    // The plain kernels go in first, so an entry that the init leaves alone keeps a working
    // kernel; in the reverse order they would overwrite the SIMD ones.
    figure_kernels k = plain_kernels();
    const pm_isa most = chosen_isa();
#if defined(PM_ARCH_X86_64)
    init_figure_kernels_x86(k, most);
#elif defined(PM_ARCH_AARCH64)
    init_figure_kernels_arm(k, most);
#elif defined(PM_ARCH_WASM_SIMD128)
    init_figure_kernels_wasm(k, most);
#else
    (void)most;
#endif
    return k;
}

}  // namespace

const figure_kernels& figure_kernels_of_cpu() {
    // A local static is initialised once even if several threads make the first call together, and
    // the reference stays good until the process ends.
    static const figure_kernels table = filled();
    return table;
}

pm_isa figure_kernels_isa() {
    // Makes the choice again rather than reading it from the table, so it agrees with the table
    // only while pm_choose_kernel keeps giving the same answer.
    static const pm_isa isa = chosen_isa();
    return isa;
}
