// Packing 32-bit samples into the bytes of the binary PPM form, with a
// kernel for each instruction set, chosen at first use by what the CPU has.
#ifndef TOLVEX_PACK_BYTES_H
#define TOLVEX_PACK_BYTES_H

#include <cstddef>
#include <cstdint>

// out[i] = samples[i] limited to 0..255, for i < count.
void pm_pack_bytes(const int32_t* samples, size_t count, uint8_t* out);

using pm_pack_kernel = void (*)(const int32_t* samples, size_t count, uint8_t* out);
void pm_pack_bytes_c(const int32_t* samples, size_t count, uint8_t* out);
void pm_pack_bytes_avx2(const int32_t* samples, size_t count, uint8_t* out);
void pm_pack_bytes_avx512bw(const int32_t* samples, size_t count, uint8_t* out);

struct pm_pack_kernel_info {
    const char* name;
    pm_pack_kernel pack;
    bool (*cpu_has)();
};
extern const pm_pack_kernel_info pm_pack_kernels[];
extern const int pm_pack_kernel_count;

#endif
