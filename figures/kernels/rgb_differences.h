// The differences of the converter's R, G and B of two 8-bit rows whose
// pixel pairs share their chroma (4:2:2, 4:2:0), for the comparison of two
// frames: as the RGBA rows of both and their difference sums give them,
// without the rows being stored.
#ifndef RGB_DIFFERENCES_H
#define RGB_DIFFERENCES_H

#include <cstdint>

#include "kernels/difference_sums.h"
#include "yuv_matrix.h"

// A row's planes: `pixels` Y samples, and a Cb and a Cr a pair.
struct pair_planes8 {
    const uint8_t *y, *cb, *cr;
};

// Adds the differences of `pixels` pixels (even) of a and b to `sums`:
// places 0, 1 and 2 are R, G and B; differing_groups counts the pixels that
// differ. The kernels: the plain one, which the others are tested against,
// the one through the RGBA and difference kernels the figures' table
// chose, and AVX2 on x86-64.
using rgb_differences8_kernel = void (*)(const pair_planes8& a, const pair_planes8& b, int pixels,
                                         const yuv_matrix& m, difference_sums& sums);
void add_rgb_differences8_c(const pair_planes8& a, const pair_planes8& b, int pixels, const yuv_matrix& m,
                            difference_sums& sums);
void add_rgb_differences8_rows(const pair_planes8& a, const pair_planes8& b, int pixels, const yuv_matrix& m,
                               difference_sums& sums);
void add_rgb_differences8_avx2(const pair_planes8& a, const pair_planes8& b, int pixels, const yuv_matrix& m,
                               difference_sums& sums);

#endif
