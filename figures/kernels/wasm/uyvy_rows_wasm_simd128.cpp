// WebAssembly SIMD128 UYVY packing: 8 pairs a step, Cb and Cr shuffled into
// Cb Cr pairs of bytes and those into Y's, as the AVX2 kernel does.
#include "cpu_features.h"
#if defined(PM_ARCH_WASM_SIMD128)

#include <wasm_simd128.h>

#include "kernels/uyvy_rows.h"

void pack_uyvy_wasm_simd128(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t pairs, uint8_t* out) {
    size_t k = 0;
    for (; k + 8 <= pairs; k += 8) {
        const v128_t chroma = wasm_i8x16_shuffle(wasm_v128_load64_zero(cb + k), wasm_v128_load64_zero(cr + k), 0, 16,
                                                 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const v128_t luma = wasm_v128_load(y + 2 * k);
        wasm_v128_store(out + 4 * k, wasm_i8x16_shuffle(chroma, luma, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22,
                                                        7, 23));
        wasm_v128_store(out + 4 * k + 16, wasm_i8x16_shuffle(chroma, luma, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13,
                                                             29, 14, 30, 15, 31));
    }
    pack_uyvy_c(y + 2 * k, cb + k, cr + k, pairs - k, out + 4 * k);
}

#endif
