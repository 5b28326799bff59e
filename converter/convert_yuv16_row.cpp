// The plain 16-bit rows (see convert_yuv16_row.h).
#include "convert_yuv16_row.h"

#include "convert_yuv_row.h"

// Converts planar rows of 16-bit samples in plain scalar code, to 8-bit pixel records or to
// interleaved 16-bit RGB. Colour rows add a luma term to three chroma terms and only then shift
// and limit the sum, so both output depths start from the same accumulators; grey rows bypass the
// matrix. The NEON kernels pass their leftover pixels to the 8-bit colour rows here.
void convert_yuv16_row_c(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                         pixel* row, const yuv_matrix& m) {
    // Width must be even: a width of 5 gives two pairs and leaves pixel 4 unwritten.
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
            // Three values a pixel: the right pixel of pair 1 is pixel 3, starting at rgb[9].
            uint16_t* p = rgb + 3 * (2 * k + i);
            p[0] = static_cast<uint16_t>(deep_sample(luma + chroma.red, depth));
            p[1] = static_cast<uint16_t>(deep_sample(luma + chroma.green, depth));
            p[2] = static_cast<uint16_t>(deep_sample(luma + chroma.blue, depth));
        }
    }
}

void convert_yuv444_row_c(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                          pixel* row, const yuv_matrix& m) {
    // Chroma is indexed by pixel, not by pair, so odd widths convert completely.
    for (int x = 0; x < width; ++x) {
        const yuv_chroma_terms chroma = yuv_chroma(cb[x], cr[x], depth, m);
        const int32_t luma = yuv_luma_term(y[x], depth, m);
        pixel& p = row[x];
        p.r = depth_sample(luma + chroma.red, depth);
        p.g = depth_sample(luma + chroma.green, depth);
        p.b = depth_sample(luma + chroma.blue, depth);
    }
}

void convert_yuv444_row_deep(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                             uint16_t* rgb, const yuv_matrix& m) {
    for (int x = 0; x < width; ++x) {
        const yuv_chroma_terms chroma = yuv_chroma(cb[x], cr[x], depth, m);
        const int32_t luma = yuv_luma_term(y[x], depth, m);
        uint16_t* p = rgb + 3 * x;
        p[0] = static_cast<uint16_t>(deep_sample(luma + chroma.red, depth));
        p[1] = static_cast<uint16_t>(deep_sample(luma + chroma.green, depth));
        p[2] = static_cast<uint16_t>(deep_sample(luma + chroma.blue, depth));
    }
}

void convert_grey_row(const uint16_t* y, int width, int depth, pixel* row) {
    // Nothing limits the result, so y must stay below 2^depth: at depth 10, 1023 >> 2 gives 255.
    for (int x = 0; x < width; ++x) row[x].r = row[x].g = row[x].b = grey_sample(y[x], depth);
}

void convert_grey_row_deep(const uint16_t* y, int width, int depth, uint16_t* rgb) {
    // At depth 8 this is exactly 257 y; at depth 10, 512 gives 32799.
    for (int x = 0; x < width; ++x)
        rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = static_cast<uint16_t>(grey_deep_sample(y[x], depth));
}

#define CONVERT_YUV16_ROW_ENTRY(isa) convert_yuv16_row_##isa,
// The plain kernel takes index 0. Pasted names are rescanned for macros, so the header's aliases
// apply to these entries.
const yuv16_row_kernel yuv16_row_kernels[] = {convert_yuv16_row_c, PM_SIMD_ISAS(CONVERT_YUV16_ROW_ENTRY)};
#define CONVERT_YUV444_ROW_ENTRY(isa) convert_yuv444_row_##isa,
const yuv444_row_kernel yuv444_row_kernels[] = {convert_yuv444_row_c, PM_SIMD_ISAS(CONVERT_YUV444_ROW_ENTRY)};
