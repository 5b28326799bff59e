// The levels of a run of one plane's samples (a row of Y, Cb or Cr in the
// canonical form): the least and greatest, their sum, and how many lie under
// video range's black and over its top, for the inspector's figures.
#ifndef PLANE_LEVELS_H
#define PLANE_LEVELS_H

#include <cstddef>
#include <cstdint>

struct level_sums {
    uint32_t least, most;  // start at UINT32_MAX and 0: figures of no sample keep them
    uint64_t sum, below, above, count;
};

// Levels with nothing counted yet.
level_sums no_levels();
// Adds levels counted apart.
void add_levels(level_sums& to, const level_sums& from);

// Adds `count` samples to the levels: those under `black` to below, those
// over `top` to above. The kernels: the plain one, which the others are
// tested against, AVX2 on x86-64, and the SIMD128 one where the module is
// built with it; for bytes and for 16-bit samples (of at most 10 bits).
using levels8_kernel = void (*)(const uint8_t* samples, size_t count, int black, int top, level_sums& out);
using levels16_kernel = void (*)(const uint16_t* samples, size_t count, int black, int top, level_sums& out);
void add_levels8_c(const uint8_t* samples, size_t count, int black, int top, level_sums& out);
void add_levels16_c(const uint16_t* samples, size_t count, int black, int top, level_sums& out);
void add_levels8_avx2(const uint8_t* samples, size_t count, int black, int top, level_sums& out);
void add_levels16_avx2(const uint16_t* samples, size_t count, int black, int top, level_sums& out);
void add_levels8_wasm_simd128(const uint8_t* samples, size_t count, int black, int top, level_sums& out);
void add_levels16_wasm_simd128(const uint16_t* samples, size_t count, int black, int top, level_sums& out);

#endif
