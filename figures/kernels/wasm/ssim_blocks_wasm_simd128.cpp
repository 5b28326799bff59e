// WebAssembly SIMD128 SSIM blocks: the AVX2 kernel's arithmetic (see
// ssim_blocks_avx2.cpp) on 128-bit vectors, 4 pixel pairs (16 bytes) of
// each of the four rows a step, giving 2 blocks of Y and one each of Cb and
// Cr; the dot product of 16-bit lanes is the multiply-add, and shuffles of
// 32-bit lanes gather the blocks' sums in the order of the record.
#include "cpu_features.h"
#if defined(PM_ARCH_WASM_SIMD128)

#include <wasm_simd128.h>

#include "kernels/ssim_blocks.h"

static_assert(sizeof(ssim_block) == 16, "a block's four sums are stored as one vector");

namespace {

struct sums {
    v128_t a, b, squares, product;
};

inline void add(sums& s, v128_t pa, v128_t pb, v128_t one) {
    s.a = wasm_i32x4_add(s.a, wasm_i32x4_dot_i16x8(pa, one));
    s.b = wasm_i32x4_add(s.b, wasm_i32x4_dot_i16x8(pb, one));
    s.squares = wasm_i32x4_add(s.squares, wasm_i32x4_add(wasm_i32x4_dot_i16x8(pa, pa), wasm_i32x4_dot_i16x8(pb, pb)));
    s.product = wasm_i32x4_add(s.product, wasm_i32x4_dot_i16x8(pa, pb));
}

}  // namespace

void ssim_blocks_wasm_simd128(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int pairs,
                              ssim_block* y, ssim_block* cb, ssim_block* cr) {
    const v128_t low_byte = wasm_i16x8_splat(0xFF), low_half = wasm_i32x4_splat(0xFFFF), ones = wasm_i16x8_splat(1);
    const int steps = pairs / 4;
    for (int k = 0; k < steps; ++k) {
        const v128_t zero = wasm_i32x4_splat(0);
        sums luma = {zero, zero, zero, zero}, blue = luma, red = luma;
        for (size_t r = 0; r < 4; ++r) {
            const v128_t x = wasm_v128_load(a + r * a_stride + 16 * static_cast<size_t>(k));
            const v128_t z = wasm_v128_load(b + r * b_stride + 16 * static_cast<size_t>(k));
            add(luma, wasm_u16x8_shr(x, 8), wasm_u16x8_shr(z, 8), ones);
            const v128_t cx = wasm_v128_and(x, low_byte), cz = wasm_v128_and(z, low_byte);
            add(blue, wasm_v128_and(cx, low_half), wasm_v128_and(cz, low_half), ones);
            add(red, wasm_u32x4_shr(cx, 16), wasm_u32x4_shr(cz, 16), ones);
        }
        // Y: lanes 0 and 1 make block 0, lanes 2 and 3 block 1.
        const v128_t ab = wasm_i32x4_add(wasm_i32x4_shuffle(luma.a, luma.b, 0, 2, 4, 6),
                                         wasm_i32x4_shuffle(luma.a, luma.b, 1, 3, 5, 7));  // a0 a1 b0 b1
        const v128_t sp = wasm_i32x4_add(wasm_i32x4_shuffle(luma.squares, luma.product, 0, 2, 4, 6),
                                         wasm_i32x4_shuffle(luma.squares, luma.product, 1, 3, 5, 7));
        wasm_v128_store(y + 2 * k, wasm_i32x4_shuffle(ab, sp, 0, 2, 4, 6));
        wasm_v128_store(y + 2 * k + 1, wasm_i32x4_shuffle(ab, sp, 1, 3, 5, 7));
        // Cb and Cr: all four lanes make the block.
        const sums* chroma[2] = {&blue, &red};
        ssim_block* outs[2] = {cb + k, cr + k};
        for (int c = 0; c < 2; ++c) {
            const sums& s = *chroma[c];
            const v128_t t = wasm_i32x4_add(wasm_i32x4_shuffle(s.a, s.b, 0, 4, 1, 5),
                                            wasm_i32x4_shuffle(s.a, s.b, 2, 6, 3, 7));  // a b a b
            const v128_t u = wasm_i32x4_add(wasm_i32x4_shuffle(s.squares, s.product, 0, 4, 1, 5),
                                            wasm_i32x4_shuffle(s.squares, s.product, 2, 6, 3, 7));
            wasm_v128_store(outs[c], wasm_i32x4_add(wasm_i32x4_shuffle(t, u, 0, 1, 4, 5),
                                                    wasm_i32x4_shuffle(t, u, 2, 3, 6, 7)));
        }
    }
    if (4 * steps < pairs)
        ssim_blocks_c(a + 16 * steps, a_stride, b + 16 * steps, b_stride, pairs - 4 * steps, y + 2 * steps, cb + steps,
                      cr + steps);
}

#endif
