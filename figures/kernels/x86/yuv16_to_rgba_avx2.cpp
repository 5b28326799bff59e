// AVX2 RGBA row of 16-bit samples: the sums of the 16-bit conversion
// kernel (convert_yuv16_row_avx2.h) stored as the 8-bit RGBA kernel's are
// (rgba_store_avx2.h), 16 pixels a step. The tail goes to the
// plain kernel. The 4:4:4 row likewise, two pixels with their own chroma
// to a lane.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "x86/convert_yuv16_row_avx2.h"
#include "kernels/rgba_rows.h"
#include "kernels/x86/rgba_store_avx2.h"

void yuv16_to_rgba_avx2(const yuv16_row& in, int width, int depth, uint8_t* rgba, const yuv_matrix& m) {
    const int pairs = width / 2;
    const avx2_yuv16_constants c = avx2_yuv16_constants_of(depth, m);
    int k = 0;
    for (; k + 8 <= pairs; k += 8) {
        const avx2_yuv16_sums s = avx2_yuv16_sums_of(in.y + 2 * k, in.cb + k, in.cr + k, c);
        store_rgba_avx2(s.red0, s.red1, s.green0, s.green1, s.blue0, s.blue1, rgba + 8 * k);
    }
    if (k < pairs)
        yuv16_to_rgba_c({in.y + 2 * k, in.cb + k, in.cr + k}, 2 * (pairs - k), depth, rgba + 8 * k, m);
}

void yuv444_to_rgba_avx2(const yuv16_row& in, int width, int depth, uint8_t* rgba, const yuv_matrix& m) {
    const avx2_yuv16_constants c = avx2_yuv16_constants_of(depth, m);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const avx2_yuv16_sums s = avx2_yuv444_sums_of(in.y + x, in.cb + x, in.cr + x, c);
        store_rgba_avx2(s.red0, s.red1, s.green0, s.green1, s.blue0, s.blue1, rgba + 4 * x);
    }
    if (x < width) yuv444_to_rgba_c({in.y + x, in.cb + x, in.cr + x}, width - x, depth, rgba + 4 * x, m);
}

#endif
