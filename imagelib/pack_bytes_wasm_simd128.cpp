// WebAssembly SIMD128 packing: 16 samples a step.
#include "cpu_features.h"
#if defined(PM_ARCH_WASM_SIMD128)

#include <wasm_simd128.h>

#include "pack_bytes.h"

void pm_pack_bytes_wasm_simd128(const int32_t* samples, size_t count, uint8_t* out) {
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const int32_t* in = samples + i;
        // Signed saturation to 16 bits, then unsigned to 8: limits to 0..255.
        const v128_t low = wasm_i16x8_narrow_i32x4(wasm_v128_load(in), wasm_v128_load(in + 4));
        const v128_t high = wasm_i16x8_narrow_i32x4(wasm_v128_load(in + 8), wasm_v128_load(in + 12));
        wasm_v128_store(out + i, wasm_u8x16_narrow_i16x8(low, high));
    }
    pm_pack_bytes_c(samples + i, count - i, out + i);
}

#endif
