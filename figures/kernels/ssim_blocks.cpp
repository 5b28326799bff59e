// The plain SSIM blocks and the choice of kernel.
#include "kernels/ssim_blocks.h"

#include <atomic>

#include "cpu_features.h"

void ssim_blocks_c(const uint8_t* a, const uint8_t* b, size_t stride, int pairs, ssim_block* y, ssim_block* cb,
                   ssim_block* cr) {
    const auto add = [](ssim_block& k, uint32_t p, uint32_t q) {
        k.a += p;
        k.b += q;
        k.squares += p * p + q * q;
        k.product += p * q;
    };
    for (int k = 0; k < pairs / 2; ++k) y[k] = {};
    for (int k = 0; k < pairs / 4; ++k) cb[k] = cr[k] = {};
    for (size_t r = 0; r < 4; ++r) {
        const uint8_t *ra = a + r * stride, *rb = b + r * stride;
        for (int i = 0; i < pairs / 4 * 4; ++i) {  // the pairs of whole chroma blocks
            const size_t at = 4 * static_cast<size_t>(i);
            add(cb[i / 4], ra[at], rb[at]);
            add(cr[i / 4], ra[at + 2], rb[at + 2]);
        }
        for (int i = 0; i < pairs / 2 * 2; ++i) {  // the pairs of whole luma blocks
            const size_t at = 4 * static_cast<size_t>(i);
            add(y[i / 2], ra[at + 1], rb[at + 1]);
            add(y[i / 2], ra[at + 3], rb[at + 3]);
        }
    }
}

// Chosen at first use; threads that race to choose choose the same.
static std::atomic<ssim_blocks_kernel> chosen{nullptr};

void ssim_blocks(const uint8_t* a, const uint8_t* b, size_t stride, int pairs, ssim_block* y, ssim_block* cb,
                 ssim_block* cr) {
    ssim_blocks_kernel k = chosen.load(std::memory_order_relaxed);
    if (k == nullptr) {
        k = ssim_blocks_c;
#if defined(PM_ARCH_WASM_SIMD128)
        if (pm_kernel_isas[pm_choose_kernel("UYVY2PPM_KERNEL")] == pm_isa::wasm_simd128) k = ssim_blocks_wasm_simd128;
#elif defined(PM_ARCH_X86_64)
        // Any kernel the converter would choose but the plain one means AVX2
        // at least (a test build may ask for the plain one).
        if (pm_kernel_isas[pm_choose_kernel("UYVY2PPM_KERNEL")] != pm_isa::c) k = ssim_blocks_avx2;
#elif defined(PM_ARCH_AARCH64)
        if (pm_kernel_isas[pm_choose_kernel("UYVY2PPM_KERNEL")] == pm_isa::neon) k = ssim_blocks_neon;
#endif
        chosen.store(k, std::memory_order_relaxed);
    }
    k(a, b, stride, pairs, y, cb, cr);
}
