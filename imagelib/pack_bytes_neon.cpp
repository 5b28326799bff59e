// NEON packing (AArch64): 48 samples (16 pixels) a step.
//
// Each 16 samples take four saturating narrows to unsigned 16 bits, then
// one more narrow to bytes for each eight. Saturating narrows run on one
// pipe only on Cortex-A72 and Neoverse N1; a limit of 255 and a plain
// narrow take two operations but run on either. So the first 16 samples of
// a step narrow with saturation throughout and the others mix the two ways,
// which balances both pipes against the cores' three-wide dispatch in
// LLVM's models of the two. The mix also keeps GCC from joining two plain
// narrows into one uzp1, which costs three micro-operations on the A72.
// Three groups a step leave the dispatch fewer loop and pointer operations
// to pass.
#include "cpu_features.h"
#if defined(PM_ARCH_AARCH64)

#include <arm_neon.h>

#include "pack_bytes.h"

// Sixteen samples limited to 0..65535, as two vectors of eight.
static inline uint16x8x2_t narrow_sixteen(int32x4x4_t in) {
    return {{vqmovun_high_s32(vqmovun_s32(in.val[0]), in.val[1]), vqmovun_high_s32(vqmovun_s32(in.val[2]), in.val[3])}};
}

// Sixteen samples, every narrow saturating.
static inline uint8x16_t pack_sixteen_saturating(int32x4x4_t in) {
    const uint16x8x2_t wide = narrow_sixteen(in);
    return vqmovn_high_u16(vqmovn_u16(wide.val[0]), wide.val[1]);
}

// Sixteen samples, the last eight limited to 255 and narrowed plainly.
static inline uint8x16_t pack_sixteen_mixed(int32x4x4_t in) {
    const uint16x8x2_t wide = narrow_sixteen(in);
    return vmovn_high_u16(vqmovn_u16(wide.val[0]), vminq_u16(wide.val[1], vdupq_n_u16(255)));
}

void pm_pack_bytes_neon(const int32_t* samples, size_t count, uint8_t* out) {
    const int32_t* const end = samples + count / 48 * 48;
    while (samples != end) {
        const int32x4x4_t a = vld1q_s32_x4(samples);
        const int32x4x4_t b = vld1q_s32_x4(samples + 16);
        const int32x4x4_t c = vld1q_s32_x4(samples + 32);
        samples += 48;
        uint8x16x3_t bytes;
        bytes.val[0] = pack_sixteen_saturating(a);
        bytes.val[1] = pack_sixteen_mixed(b);
        bytes.val[2] = pack_sixteen_mixed(c);
        vst1q_u8_x3(out, bytes);
        out += 48;
    }
    pm_pack_bytes_c(samples, count % 48, out);
}

#endif
