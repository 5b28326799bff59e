// The plain 16-bit rows (see convert_yuv16_row.h).
#include "convert_yuv16_row.h"

#include "convert_yuv_row.h"

void convert_yuv16_row_c(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                         pixel* row, const yuv_matrix& m) {
    for (int k = 0; k < width / 2; ++k) {
        const yuv_chroma_terms chroma = yuv_chroma(cb[k], cr[k], depth, m);
        for (int i = 0; i < 2; ++i) {
            const int32_t luma = yuv_luma_term(y[2 * k + i], depth, m);
            pixel& p = row[2 * k + i];
            p.r = depth_sample(luma + chroma.red, depth);
            p.g = depth_sample(luma + chroma.green, depth);
            p.b = depth_sample(luma + chroma.blue, depth);
        }
    }
}

void convert_yuv16_row_deep(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                            uint16_t* rgb, const yuv_matrix& m) {
    for (int k = 0; k < width / 2; ++k) {
        const yuv_chroma_terms chroma = yuv_chroma(cb[k], cr[k], depth, m);
        for (int i = 0; i < 2; ++i) {
            const int32_t luma = yuv_luma_term(y[2 * k + i], depth, m);
            uint16_t* p = rgb + 3 * (2 * k + i);
            p[0] = static_cast<uint16_t>(deep_sample(luma + chroma.red, depth));
            p[1] = static_cast<uint16_t>(deep_sample(luma + chroma.green, depth));
            p[2] = static_cast<uint16_t>(deep_sample(luma + chroma.blue, depth));
        }
    }
}

#define CONVERT_YUV16_ROW_ENTRY(isa) convert_yuv16_row_##isa,
const yuv16_row_kernel yuv16_row_kernels[] = {convert_yuv16_row_c, PM_SIMD_ISAS(CONVERT_YUV16_ROW_ENTRY)};
