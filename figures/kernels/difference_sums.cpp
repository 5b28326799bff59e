// The plain difference sums and the choice of kernel.
#include "kernels/difference_sums.h"

#include <atomic>

#include "cpu_features.h"

void add_difference_sums_c(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums) {
    for (size_t i = 0; i < bytes; i += 4) {
        bool differs = false;
        for (size_t j = 0; j < 4; ++j) {
            const uint32_t d = a[i + j] > b[i + j] ? a[i + j] - b[i + j] : b[i + j] - a[i + j];
            sums.squared[j] += d * d;
            if (d > sums.largest[j]) sums.largest[j] = d;
            differs = differs || d != 0;
        }
        sums.differing_groups += differs;
    }
}

// Chosen at first use; threads that race to choose choose the same.
static std::atomic<difference_sums_kernel> chosen{nullptr};

void add_difference_sums(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums) {
    difference_sums_kernel k = chosen.load(std::memory_order_relaxed);
    if (k == nullptr) {
        k = add_difference_sums_c;
#if defined(PM_ARCH_WASM_SIMD128)
        if (pm_kernel_isas[pm_choose_kernel("UYVY2PPM_KERNEL")] == pm_isa::wasm_simd128)
            k = add_difference_sums_wasm_simd128;
#elif defined(PM_ARCH_X86_64)
        // Any kernel the converter would choose but the plain one means AVX2
        // at least, and its AVX-512 kernels AVX-512BW (a test build may ask
        // for another).
        const pm_isa isa = pm_kernel_isas[pm_choose_kernel("UYVY2PPM_KERNEL")];
        if (isa == pm_isa::avx2) k = add_difference_sums_avx2;
        if (isa == pm_isa::avx512bw || isa == pm_isa::avx512vbmi) k = add_difference_sums_avx512bw;
#elif defined(PM_ARCH_AARCH64)
        if (pm_kernel_isas[pm_choose_kernel("UYVY2PPM_KERNEL")] == pm_isa::neon) k = add_difference_sums_neon;
#endif
        chosen.store(k, std::memory_order_relaxed);
    }
    k(a, b, bytes, sums);
}
