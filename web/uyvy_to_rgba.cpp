// The plain RGBA row and the choice of kernel.
#include "uyvy_to_rgba.h"

#include "convert_yuv_row.h"

// The converter's reference row, a piece at a time, each sample then one
// byte: the samples lie in 0..255 already.
void uyvy_to_rgba_c(const uint8_t* yuv, int width, uint8_t* rgba) {
    enum { piece = 64 };  // pixels, even
    pixel pixels[piece];
    for (int x = 0; x < width; x += piece) {
        const int n = width - x < piece ? width - x : piece;
        convert_yuv_row_c(yuv + 2 * x, n, pixels);
        uint8_t* out = rgba + 4 * x;
        for (int i = 0; i < n; ++i) {
            out[4 * i] = static_cast<uint8_t>(pixels[i].r);
            out[4 * i + 1] = static_cast<uint8_t>(pixels[i].g);
            out[4 * i + 2] = static_cast<uint8_t>(pixels[i].b);
            out[4 * i + 3] = 255;
        }
    }
}

// The SIMD128 kernel where the module has it (the module's kernel choice,
// which a test build lets UYVY2PPM_KERNEL set), the plain one elsewhere.
static rgba_row_kernel chosen = nullptr;

void uyvy_to_rgba(const uint8_t* yuv, int width, uint8_t* rgba) {
    if (chosen == nullptr) {
        chosen = uyvy_to_rgba_c;
#if defined(PM_ARCH_WASM_SIMD128)
        if (pm_kernel_isas[pm_choose_kernel("UYVY2PPM_KERNEL")] == pm_isa::wasm_simd128)
            chosen = uyvy_to_rgba_wasm_simd128;
#endif
    }
    chosen(yuv, width, rgba);
}
