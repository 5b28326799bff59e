// The inspector's counts over a run of whole pixel pairs (Cb Y0 Cr Y1, as
// bytes or as 16-bit samples): the levels of each sample, those outside
// video range, and the pixels whose R, G or B the conversion limits.
#ifndef PAIR_FIGURES_H
#define PAIR_FIGURES_H

#include <cstddef>
#include <cstdint>

#include "unpack_rows.h"
#include "yuv_matrix.h"

struct pair_figures {
    uint16_t min[4], max[4];  // by place in the pair: Cb, Y0, Cr, Y1; start at 65535 and 0
    uint64_t sum[4];
    uint64_t below[4];       // under 16 (64 at 10 bits)
    uint64_t above[4];       // Cb and Cr over 240, Y over 235 (960, 940 at 10 bits)
    // R, G, B: the sum below 0, above 0xFFFFFF; at 10 bits, the sum / 4.
    uint64_t low[3], high[3];
    uint64_t clipped;          // pixels with a channel limited
    // Outside EBU R 103's preferred range, -5 % to 105 % of 0..255: the sum
    // below gamut_low_sum or above gamut_high_sum. Such a sum is limited too.
    uint64_t gamut_low[3], gamut_high[3];
    uint64_t out_of_gamut;     // pixels with a channel outside it
};

const int32_t gamut_low_sum = -835584;     // -0.05 * 255 levels of 65536
const int32_t gamut_high_sum = 17547264;  // 1.05 * 255 levels of 65536

// Figures with nothing counted yet.
pair_figures no_pair_figures();

// Adds the figures of other pairs, counted apart, to `to`.
void add_figures(pair_figures& to, const pair_figures& from);

// Adds `count` pairs (4 * count bytes) to the figures, their R, G and B
// under the matrix m. The kernels: the plain one, which the others are
// tested against, AVX2 and AVX-512BW on x86-64, NEON on AArch64, and the
// SIMD128 one where the module is built with it.
using pair_figures_kernel = void (*)(const uint8_t* pairs, size_t count, const yuv_matrix& m, pair_figures& f);
void add_pair_figures_c(const uint8_t* pairs, size_t count, const yuv_matrix& m, pair_figures& f);
void add_pair_figures_avx2(const uint8_t* pairs, size_t count, const yuv_matrix& m, pair_figures& f);
void add_pair_figures_avx512bw(const uint8_t* pairs, size_t count, const yuv_matrix& m, pair_figures& f);
void add_pair_figures_neon(const uint8_t* pairs, size_t count, const yuv_matrix& m, pair_figures& f);
void add_pair_figures_wasm_simd128(const uint8_t* pairs, size_t count, const yuv_matrix& m, pair_figures& f);

// The same of `count` pairs of a 16-bit row of depth 8 or 10: the levels in
// the row's codes, the limits of video range scaled to the depth (64, 940
// and 960 at 10 bits), and each accumulator a taken as a / 2^(depth - 8)
// against the 8-bit thresholds.
using pair_figures16_kernel = void (*)(const yuv16_row& in, size_t count, int depth, const yuv_matrix& m,
                                       pair_figures& f);
void add_pair_figures16_c(const yuv16_row& in, size_t count, int depth, const yuv_matrix& m, pair_figures& f);
void add_pair_figures16_avx2(const yuv16_row& in, size_t count, int depth, const yuv_matrix& m, pair_figures& f);
void add_pair_figures16_wasm_simd128(const yuv16_row& in, size_t count, int depth, const yuv_matrix& m,
                                     pair_figures& f);

#endif
