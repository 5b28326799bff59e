// AVX2 kernel: the arithmetic of the AVX-512 kernels (see
// convert_yuv_row_avx512.h) on 256-bit vectors, 16 pixels (8 pairs) a step
// with one pair to each 32-bit lane. Saturating packs of the whole sums
// clamp each sample into an odd byte; shifts move them to even bytes, and
// packs join them into three vectors that each hold four kinds of sample
// of four pairs in each 128-bit half: R0 G0 B0 R1, G1 B1 R0 G0 and
// B0 R1 G1 B1 (0, 1: the left and right pixel), one kind to a 32-bit lane
// and one pair to a byte of it. A quarter of an output vector (four samples
// in pixel order) is then one byte of every lane of one half: a shift and a
// mask widen it to the 32-bit samples of the pixel record, for the pairs of
// both halves at once, on any vector ALU port. One quarter in six is taken
// by a byte shuffle instead, which keeps Intel's single shuffle port and the
// ALU ports equally busy. Moves across halves, a shuffle-port operation on
// Intel, join two output vectors of each four pairs; the third is stored a
// half at a time, which shares the work with the store port.
//
// One step alone is a long chain of dependent operations, so the loop is
// software-pipelined: the sums and joins of the next step come before the
// widening and stores of the current one, and an out-of-order core works
// on both at once. Two steps a loop iteration keep the joined vectors in
// place instead of copying them each step. The tail goes to the
// reference.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "convert_yuv_row.h"
#include "convert_yuv_row_avx2.h"

void convert_yuv_row_avx2(const uint8_t* yuv, int width, pixel* row, const yuv_matrix& m) {
    const int pairs = width / 2;
    const avx2_pair_constants c = avx2_pair_constants_of(m);
    // The eight pairs of step k, clamped and joined.
    const auto join_step = [&](int k, __m256i joined[3]) {
        const avx2_pair_sums s = avx2_pair_sums_of(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(yuv + 32 * k)), c);
        avx2_join_sums(s.red0, s.green0, s.blue0, s.red1, s.green1, s.blue1, joined);
    };
    const int whole = pairs > 0 ? pairs - pairs % 8 : 0;
    avx2_pipelined(whole / 8, row, join_step);
    if (pairs > whole) convert_yuv_row_c(yuv + 4 * whole, 2 * (pairs - whole), row + 2 * whole, m);
}

#endif
