// Video-range YCbCr to RGB in 16.16 fixed point, one pixel pair at a time,
// and the choice of kernel.
//
//   y = max(Y - 16, 0)   u = Cb - 128   v = Cr - 128
//   R = 76310 y + 104635 v
//   G = 76310 y -  53294 v - 25690 u
//   B = 76310 y + 132278 u
//
// Each sum x is turned into a sample by dropping the 16 fraction bits and
// limiting to 0..255; no rounding term is added. Above 0xFFFFFF gives 255,
// 0xFFFF and below (negatives included) gives 0: the same as clamping the
// arithmetic shift x >> 16 to 0..255, which is what the SIMD kernels do.
#include "convert_yuv_row.h"

static inline int32_t to_sample(int32_t x) {
    if (x > 0xFFFFFF) return 255;
    if (x > 0xFFFF) return x >> 16;
    return 0;
}

static inline void store_pixel(pixel* p, int32_t luma, int32_t red, int32_t green, int32_t blue) {
    p->r = to_sample(luma + red);
    p->g = to_sample(luma + green);
    p->b = to_sample(luma + blue);
}

static inline int32_t luma_term(uint8_t y) {
    const int32_t above_black = y > 16 ? y - 16 : 0;  // no upper limit: Y above 235 is used
    return 76310 * above_black;
}

void convert_yuv_row_c(const uint8_t* yuv, int width, pixel* row) {
    for (int k = 0; k < width / 2; ++k) {
        const uint8_t* pair = yuv + 4 * k;
        const int32_t u = pair[0] - 128;
        const int32_t v = pair[2] - 128;
        const int32_t red = 104635 * v;
        const int32_t green = -53294 * v - 25690 * u;
        const int32_t blue = 132278 * u;
        store_pixel(&row[2 * k], luma_term(pair[1]), red, green, blue);
        store_pixel(&row[2 * k + 1], luma_term(pair[3]), red, green, blue);
    }
}

#define CONVERT_YUV_ROW_ENTRY(isa) convert_yuv_row_##isa,
const yuv_row_kernel yuv_row_kernels[] = {convert_yuv_row_c, PM_SIMD_ISAS(CONVERT_YUV_ROW_ENTRY)};

// One thread: a plain pointer set at first use is enough, and keeps the
// program free of the C++ runtime's guarded statics.
static yuv_row_kernel chosen = nullptr;

void convert_yuv_row(const uint8_t* yuv, int width, pixel* row) {
    if (chosen == nullptr) chosen = yuv_row_kernels[pm_choose_kernel("UYVY2PPM_KERNEL")];
    chosen(yuv, width, row);
}
