// The plain packing of samples into bytes, and the choice of kernel.
#include "pack_bytes.h"

void pm_pack_bytes_c(const int32_t* samples, size_t count, uint8_t* out) {
    for (size_t i = 0; i < count; ++i) {
        const int32_t s = samples[i];
        out[i] = static_cast<uint8_t>(s < 0 ? 0 : s > 255 ? 255 : s);
    }
}

static bool always() { return true; }
static bool cpu_has_avx2() { return __builtin_cpu_supports("avx2"); }
static bool cpu_has_avx512bw() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"); }

const pm_pack_kernel_info pm_pack_kernels[] = {
    {"c", pm_pack_bytes_c, always},
    {"avx2", pm_pack_bytes_avx2, cpu_has_avx2},
    {"avx512bw", pm_pack_bytes_avx512bw, cpu_has_avx512bw},
};
const int pm_pack_kernel_count = sizeof pm_pack_kernels / sizeof pm_pack_kernels[0];

static pm_pack_kernel chosen = nullptr;

void pm_pack_bytes(const int32_t* samples, size_t count, uint8_t* out) {
    if (chosen == nullptr) {
        for (const pm_pack_kernel_info& kernel : pm_pack_kernels)
            if (kernel.cpu_has()) chosen = kernel.pack;  // listed slowest first
    }
    chosen(samples, count, out);
}
