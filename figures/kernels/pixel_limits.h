// The inspector's counts of the pixels whose R, G or B the conversion
// limits, and of those outside EBU R 103's preferred range, over a run of a
// row of the canonical form: its Y samples and the Cb and Cr that cover
// them, at depth 8 or 10.
#ifndef PIXEL_LIMITS_H
#define PIXEL_LIMITS_H

#include <cstddef>
#include <cstdint>

#include "unpack_rows.h"
#include "yuv_matrix.h"

struct pixel_limits {
    // R, G, B: the sum below 0, above 0xFFFFFF; at 10 bits, the sum / 4.
    uint64_t low[3], high[3];
    uint64_t clipped;  // pixels with a channel limited
    // Outside EBU R 103's preferred range, -5 % to 105 % of 0..255: the sum
    // below gamut_low_sum or above gamut_high_sum. Such a sum is limited too.
    uint64_t gamut_low[3], gamut_high[3];
    uint64_t out_of_gamut;  // pixels with a channel outside it
};

const int32_t gamut_low_sum = -835584;     // -0.05 * 255 levels of 65536
const int32_t gamut_high_sum = 17547264;  // 1.05 * 255 levels of 65536

// Adds counts made apart to `to`.
void add_limits(pixel_limits& to, const pixel_limits& from);

// Adds `pairs` pixel pairs of a 16-bit row of depth 8 or 10 whose pairs
// share a Cb and a Cr (4:2:2, 4:2:0), under the matrix m, each accumulator
// a taken as a / 2^(depth - 8) against the 8-bit thresholds. The kernels:
// the plain one, which the others are tested against, AVX2 on x86-64, and
// the SIMD128 one where the module is built with it.
using pair_limits16_kernel = void (*)(const yuv16_row& in, size_t pairs, int depth, const yuv_matrix& m,
                                      pixel_limits& f);
void add_pair_limits16_c(const yuv16_row& in, size_t pairs, int depth, const yuv_matrix& m, pixel_limits& f);
void add_pair_limits16_avx2(const yuv16_row& in, size_t pairs, int depth, const yuv_matrix& m, pixel_limits& f);
void add_pair_limits16_wasm_simd128(const yuv16_row& in, size_t pairs, int depth, const yuv_matrix& m,
                                    pixel_limits& f);

// The same of `pairs` pairs of an 8-bit row's planes: y holds 2 * pairs
// samples, cb and cr pairs each. The plain kernel, and AVX2, which packs
// the planes into the converter's UYVY lanes and sums them as its kernel
// does. Where none is built, the 16-bit kernel takes the samples widened.
using pair_limits8_kernel = void (*)(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t pairs,
                                     const yuv_matrix& m, pixel_limits& f);
void add_pair_limits8_c(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t pairs, const yuv_matrix& m,
                        pixel_limits& f);
void add_pair_limits8_avx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t pairs, const yuv_matrix& m,
                           pixel_limits& f);

// The same of `count` pixels of a 4:4:4 row, each with its own Cb and Cr.
using pixel_limits444_kernel = void (*)(const yuv16_row& in, size_t count, int depth, const yuv_matrix& m,
                                        pixel_limits& f);
void add_pixel_limits444_c(const yuv16_row& in, size_t count, int depth, const yuv_matrix& m, pixel_limits& f);
void add_pixel_limits444_avx2(const yuv16_row& in, size_t count, int depth, const yuv_matrix& m, pixel_limits& f);

#endif
