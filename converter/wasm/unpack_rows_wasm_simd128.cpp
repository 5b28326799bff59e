// WebAssembly SIMD128 unpacker of UYVY into 8-bit rows: 16 pixels (32
// bytes) a step, Y, Cb and Cr each gathered from both vectors by one
// shuffle.
#include "cpu_features.h"
#if defined(PM_ARCH_WASM_SIMD128)

#include <wasm_simd128.h>

#include "unpack_rows.h"

void unpack8_uyvy_wasm_simd128(const uint8_t* const planes[], int width, uint8_t* y, uint8_t* cb, uint8_t* cr) {
    const uint8_t* in = planes[0];
    int x = 0;
    for (; x + 16 <= width; x += 16, in += 32) {
        const v128_t a = wasm_v128_load(in), b = wasm_v128_load(in + 16);
        wasm_v128_store(y + x, wasm_i8x16_shuffle(a, b, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31));
        if (cb == nullptr) continue;
        const v128_t chroma = wasm_i8x16_shuffle(a, b, 0, 4, 8, 12, 16, 20, 24, 28, 2, 6, 10, 14, 18, 22, 26, 30);
        wasm_v128_store64_lane(cb + x / 2, chroma, 0);
        wasm_v128_store64_lane(cr + x / 2, chroma, 1);
    }
    if (x < width) {
        const uint8_t* rest[most_planes] = {in, nullptr, nullptr};
        plain_unpack8(pixel_format::uyvy)(rest, width - x, y + x, cb == nullptr ? nullptr : cb + x / 2,
                                          cb == nullptr ? nullptr : cr + x / 2);
    }
}

#endif
