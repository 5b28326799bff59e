// Packing 32-bit samples into the bytes of the binary PPM form, with a
// kernel for each instruction set, chosen at first use by what the CPU has.
#ifndef TOLVEX_PACK_BYTES_H
#define TOLVEX_PACK_BYTES_H

#include <cstddef>
#include <cstdint>

#include "cpu_features.h"

// out[i] = samples[i] limited to 0..255, for i < count.
void pm_pack_bytes(const int32_t* samples, size_t count, uint8_t* out);

// The kernels: the plain one and one for each SIMD instruction set of the
// architecture, in the order of pm_kernel_names.
// VBMI adds nothing that packing uses: its entry is the AVX-512BW kernel.
#define pm_pack_bytes_avx512vbmi pm_pack_bytes_avx512bw

using pm_pack_kernel = void (*)(const int32_t* samples, size_t count, uint8_t* out);
void pm_pack_bytes_c(const int32_t* samples, size_t count, uint8_t* out);
#define PM_PACK_BYTES_DECLARE(isa) void pm_pack_bytes_##isa(const int32_t* samples, size_t count, uint8_t* out);
PM_SIMD_ISAS(PM_PACK_BYTES_DECLARE)
#undef PM_PACK_BYTES_DECLARE

extern const pm_pack_kernel pm_pack_kernels[];

#endif
