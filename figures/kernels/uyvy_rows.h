// Canonical 8-bit rows whose pixel pairs share a Cb and a Cr (4:2:2, 4:2:0)
// packed as the converter's UYVY bytes (Cb Y0 Cr Y1 a pair), which its row
// kernels take.
#ifndef UYVY_ROWS_H
#define UYVY_ROWS_H

#include <cstddef>
#include <cstdint>

// Packs `pairs` pairs: y holds 2 * pairs samples, cb and cr pairs each,
// into 4 * pairs bytes of out. The kernels: the plain one, which the others
// are tested against, AVX2 on x86-64, NEON on AArch64, and the SIMD128 one
// where the module is built with it.
using pack_uyvy_kernel = void (*)(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t pairs, uint8_t* out);
void pack_uyvy_c(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t pairs, uint8_t* out);
void pack_uyvy_avx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t pairs, uint8_t* out);
void pack_uyvy_neon(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t pairs, uint8_t* out);
void pack_uyvy_wasm_simd128(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t pairs, uint8_t* out);

#endif
