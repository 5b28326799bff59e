// The plain reference row (the arithmetic is in convert_yuv_row.h), one
// pixel pair at a time, and the choice of kernel.
#include "convert_yuv_row.h"

#include <atomic>

void convert_yuv_row_c(const uint8_t* yuv, int width, pixel* row, const yuv_matrix& m) {
    for (int k = 0; k < width / 2; ++k) {
        const uint8_t* pair = yuv + 4 * k;
        const yuv_chroma_terms chroma = yuv_chroma(pair[0], pair[2], 8, m);
        for (int i = 0; i < 2; ++i) {
            const int32_t luma = yuv_luma_term(pair[1 + 2 * i], 8, m);
            pixel& p = row[2 * k + i];
            p.r = limited_sample(luma + chroma.red);
            p.g = limited_sample(luma + chroma.green);
            p.b = limited_sample(luma + chroma.blue);
        }
    }
}

#define CONVERT_YUV_ROW_ENTRY(isa) convert_yuv_row_##isa,
const yuv_row_kernel yuv_row_kernels[] = {convert_yuv_row_c, PM_SIMD_ISAS(CONVERT_YUV_ROW_ENTRY)};

// Set at first use: an atomic pointer rather than a guarded static, which
// would bring in the C++ runtime's guards. Threads that race to choose
// (the figures' workers) choose the same.
static std::atomic<yuv_row_kernel> chosen{nullptr};

void convert_yuv_row(const uint8_t* yuv, int width, pixel* row) {
    yuv_row_kernel k = chosen.load(std::memory_order_relaxed);
    if (k == nullptr) chosen.store(k = yuv_row_kernels[pm_choose_kernel("UYVY2PPM_KERNEL")], std::memory_order_relaxed);
    k(yuv, width, row, bt601_matrix);
}
