// WebAssembly SIMD128 SSIM blocks: the AVX2 kernel's arithmetic (see
// ssim_blocks_avx2.cpp) on 128-bit vectors, 8 bytes of each of the four
// rows a step, widened to 16-bit lanes, giving 2 blocks; the dot product of
// 16-bit lanes is the multiply-add, and shuffles of 32-bit lanes gather the
// blocks' sums in the order of the record.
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

void ssim_blocks8_wasm_simd128(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int samples,
                               ssim_block* out) {
    const v128_t ones = wasm_i16x8_splat(1);
    const int steps = samples / 8;
    for (int k = 0; k < steps; ++k) {
        const v128_t zero = wasm_i32x4_splat(0);
        sums s = {zero, zero, zero, zero};
        const size_t at = 8 * static_cast<size_t>(k);
        for (size_t r = 0; r < 4; ++r)
            add(s, wasm_u16x8_load8x8(a + r * a_stride + at), wasm_u16x8_load8x8(b + r * b_stride + at), ones);
        // Lanes 0 and 1 make block 0, lanes 2 and 3 block 1.
        const v128_t ab = wasm_i32x4_add(wasm_i32x4_shuffle(s.a, s.b, 0, 2, 4, 6),
                                         wasm_i32x4_shuffle(s.a, s.b, 1, 3, 5, 7));  // a0 a1 b0 b1
        const v128_t sp = wasm_i32x4_add(wasm_i32x4_shuffle(s.squares, s.product, 0, 2, 4, 6),
                                         wasm_i32x4_shuffle(s.squares, s.product, 1, 3, 5, 7));
        wasm_v128_store(out + 2 * k, wasm_i32x4_shuffle(ab, sp, 0, 2, 4, 6));
        wasm_v128_store(out + 2 * k + 1, wasm_i32x4_shuffle(ab, sp, 1, 3, 5, 7));
    }
    const int done = 8 * steps;
    if (done < samples) ssim_blocks8_c(a + done, a_stride, b + done, b_stride, samples - done, out + done / 4);
}

#endif
