// Differences of two runs of samples, sample by sample, for the comparison
// of two frames: a plane's row of bytes (all four places of a group one
// kind of sample), or the RGBA pixels of a row (byte i is sample i % 4 of
// a pixel); and a plane's row of 16-bit samples.
#ifndef DIFFERENCE_SUMS_H
#define DIFFERENCE_SUMS_H

#include <cstddef>
#include <cstdint>


struct difference_sums {
    uint64_t squared[4];       // sums of squared differences, by place in the group
    uint32_t largest[4];       // largest absolute differences, by place in the group
    uint64_t differing_groups; // groups of four with any difference
};

// Adds the differences of `bytes` bytes of a and b (a multiple of 4) to
// `sums`. The kernels: the plain one, which the others are tested against,
// AVX2 and AVX-512BW on x86-64, NEON on AArch64, and the SIMD128 one where
// the module is built with it.
using difference_sums_kernel = void (*)(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums);
void add_difference_sums_c(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums);
void add_difference_sums_avx2(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums);
void add_difference_sums_avx512bw(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums);
void add_difference_sums_neon(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums);
void add_difference_sums_wasm_simd128(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums);

// The same of two runs of `count` 16-bit samples of one plane (at most 10
// bits): the sum of squared differences and the largest.
struct sample_difference_sums {
    uint64_t squared;
    uint32_t largest;
};
using sample16_differences_kernel = void (*)(const uint16_t* a, const uint16_t* b, size_t count,
                                             sample_difference_sums& sums);
void add_sample16_differences_c(const uint16_t* a, const uint16_t* b, size_t count, sample_difference_sums& sums);
void add_sample16_differences_avx2(const uint16_t* a, const uint16_t* b, size_t count, sample_difference_sums& sums);
void add_sample16_differences_wasm_simd128(const uint16_t* a, const uint16_t* b, size_t count,
                                           sample_difference_sums& sums);

#endif
