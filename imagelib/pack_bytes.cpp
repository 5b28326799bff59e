// The plain packing of samples into bytes, and the choice of kernel.
#include "pack_bytes.h"

// Clamps one sample at a time, so -5 becomes 0 and 300 becomes 255; the SIMD kernels pass their
// leftover samples here.
void pm_pack_bytes_c(const int32_t* samples, size_t count, uint8_t* out) {
    for (size_t i = 0; i < count; ++i) {
        const int32_t s = samples[i];
        out[i] = static_cast<uint8_t>(s < 0 ? 0 : s > 255 ? 255 : s);
    }
}

#define PM_PACK_BYTES_ENTRY(isa) pm_pack_bytes_##isa,
// pm_choose_kernel returns an index into this order.
const pm_pack_kernel pm_pack_kernels[] = {pm_pack_bytes_c, PM_SIMD_ISAS(PM_PACK_BYTES_ENTRY)};

static pm_pack_kernel chosen = nullptr;

void pm_pack_bytes(const int32_t* samples, size_t count, uint8_t* out) {
    // Later calls reuse the first choice.
    if (chosen == nullptr) chosen = pm_pack_kernels[pm_choose_kernel("TOLVEX_PACK_KERNEL")];
    chosen(samples, count, out);
}
