// The plain RGBA row and the choice of kernel.
#include "kernels/uyvy_to_rgba.h"

#include <atomic>

#include "convert_yuv_row.h"

namespace {

// A row through one of the converter's rows, a piece at a time, each sample
// then one byte: the samples lie in 0..255 already.
template <void (*convert)(const uint8_t*, int, pixel*)>
void through_pixel_records(const uint8_t* yuv, int width, uint8_t* rgba) {
    enum { piece = 64 };  // pixels, even
    pixel pixels[piece];
    for (int x = 0; x < width; x += piece) {
        const int n = width - x < piece ? width - x : piece;
        convert(yuv + 2 * x, n, pixels);
        uint8_t* out = rgba + 4 * x;
        for (int i = 0; i < n; ++i) {
            out[4 * i] = static_cast<uint8_t>(pixels[i].r);
            out[4 * i + 1] = static_cast<uint8_t>(pixels[i].g);
            out[4 * i + 2] = static_cast<uint8_t>(pixels[i].b);
            out[4 * i + 3] = 255;
        }
    }
}

void reference_row(const uint8_t* yuv, int width, pixel* row) { convert_yuv_row_c(yuv, width, row, bt601_matrix); }

}  // namespace

// The converter's reference row.
void uyvy_to_rgba_c(const uint8_t* yuv, int width, uint8_t* rgba) {
    through_pixel_records<reference_row>(yuv, width, rgba);
}

// The row kernel the converter chooses for this CPU (AVX2, AVX-512, NEON).
void uyvy_to_rgba_rows(const uint8_t* yuv, int width, uint8_t* rgba) {
    through_pixel_records<convert_yuv_row>(yuv, width, rgba);
}

// The SIMD128 kernel where the module has it (the module's kernel choice,
// which a test build lets UYVY2PPM_KERNEL set); natively AVX2 where the CPU
// has it, else the converter's own choice of row kernel.
// Chosen at first use; threads that race to choose choose the same.
static std::atomic<rgba_row_kernel> chosen{nullptr};

void uyvy_to_rgba(const uint8_t* yuv, int width, uint8_t* rgba) {
    rgba_row_kernel k = chosen.load(std::memory_order_relaxed);
    if (k == nullptr) {
#if defined(PM_ARCH_WASM_SIMD128)
        k = uyvy_to_rgba_c;
        if (pm_kernel_isas[pm_choose_kernel("UYVY2PPM_KERNEL")] == pm_isa::wasm_simd128)
            k = uyvy_to_rgba_wasm_simd128;
#else
        k = uyvy_to_rgba_rows;
#if defined(PM_ARCH_X86_64)
        // Any kernel the converter would choose but the plain one means AVX2
        // at least (a test build may ask for the plain one).
        if (pm_kernel_isas[pm_choose_kernel("UYVY2PPM_KERNEL")] != pm_isa::c) k = uyvy_to_rgba_avx2;
#endif
#endif
        chosen.store(k, std::memory_order_relaxed);
    }
    k(yuv, width, rgba);
}
