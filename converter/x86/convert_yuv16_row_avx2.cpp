// AVX2 kernel of the 16-bit rows: 16 pixels (8 pairs) a step, one pair to
// each 32-bit lane, as the 8-bit kernel has them. Sixteen Y samples load
// as eight lanes of a pair's two; Cb and Cr, interleaved, as eight lanes of
// a pair's u and v. The matrix's split (yuv_matrix.h) keeps every product
// a multiply-add of 16-bit words, exact in 32 bits: a factor of at most 32
// times a sample of at most 10 bits fits 16. Each sum is then taken over
// 2^(depth - 8), and the 8-bit kernel's packs and stores finish the step.
// The tail goes to the reference. The 4:4:4 kernel is the same with each
// pixel's own chroma terms: 16 pixels a step, two to a lane.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "convert_yuv16_row.h"
#include "convert_yuv16_row_avx2.h"
#include "convert_yuv_row_avx2.h"

void convert_yuv16_row_avx2(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                            pixel* row, const yuv_matrix& m) {
    const int pairs = width / 2;
    const avx2_yuv16_constants c = avx2_yuv16_constants_of(depth, m);
    const auto join_step = [&](int k, __m256i joined[3]) {
        const avx2_yuv16_sums s = avx2_yuv16_sums_of(y + 16 * k, cb + 8 * k, cr + 8 * k, c);
        avx2_join_sums(s.red0, s.green0, s.blue0, s.red1, s.green1, s.blue1, joined);
    };
    const int whole = pairs > 0 ? pairs - pairs % 8 : 0;
    avx2_pipelined(whole / 8, row, join_step);
    if (pairs > whole)
        convert_yuv16_row_c(y + 2 * whole, cb + whole, cr + whole, 2 * (pairs - whole), depth, row + 2 * whole, m);
}

void convert_yuv444_row_avx2(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, int depth,
                             pixel* row, const yuv_matrix& m) {
    const avx2_yuv16_constants c = avx2_yuv16_constants_of(depth, m);
    const auto join_step = [&](int k, __m256i joined[3]) {
        const avx2_yuv16_sums s = avx2_yuv444_sums_of(y + 16 * k, cb + 16 * k, cr + 16 * k, c);
        avx2_join_sums(s.red0, s.green0, s.blue0, s.red1, s.green1, s.blue1, joined);
    };
    const int whole = width > 0 ? width - width % 16 : 0;
    avx2_pipelined(whole / 16, row, join_step);
    if (width > whole) convert_yuv444_row_c(y + whole, cb + whole, cr + whole, width - whole, depth, row + whole, m);
}

#endif
