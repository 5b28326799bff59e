// AVX-512 VBMI kernel (Ice Lake and later, Zen 4 and later): 32 pixels (16
// pairs) a step, with the arithmetic of convert_yuv_row_avx512.h. A word
// permute puts the high words of two sums side by side, saturating packs
// clamp them to bytes, and two-source byte permutes put the samples of the
// six sums in pixel order and widen them to 32 bits in one step each. The
// tail goes to the reference.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "convert_yuv_row.h"
#include "convert_yuv_row_avx512.h"

namespace {

// After the packs and the join (see the loop), source byte b of (p1, p2)
// holds, for 16 pairs with pair 4L + m in 128-bit lane L:
//   p1 lane L: B0 R0 of pair m in bytes 2m, 2m + 1; R1 G0 in 8 + 2m, 9 + 2m
//   p2 lane L: G1 of pair m in byte 2m + 1, B1 in 9 + 2m
// (R0: red of the pair's left pixel, R1: of its right pixel.)
constexpr int source_byte(int sample) {
    const int pair = sample / 6, lane = pair / 4, m = pair % 4;
    switch (sample % 6) {
        case 0:
            return 16 * lane + 2 * m + 1;  // R0
        case 1:
            return 16 * lane + 9 + 2 * m;  // G0
        case 2:
            return 16 * lane + 2 * m;  // B0
        case 3:
            return 16 * lane + 8 + 2 * m;  // R1
        case 4:
            return 64 + 16 * lane + 2 * m + 1;  // G1
        default:
            return 64 + 16 * lane + 9 + 2 * m;  // B1
    }
}

// Output vector j takes samples 16j to 16j + 15 into the low bytes of its
// 32-bit lanes; the other bytes are zeroed by the permute's mask.
struct output_indices {
    alignas(64) unsigned char bytes[6][64];
};
constexpr output_indices make_output_indices() {
    output_indices t{};
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 16; ++i) t.bytes[j][4 * i] = static_cast<unsigned char>(source_byte(16 * j + i));
    return t;
}
constexpr output_indices to_pixels = make_output_indices();

}  // namespace

void convert_yuv_row_avx512vbmi(const uint8_t* yuv, int width, pixel* row, const yuv_matrix& m) {
    const int pairs = width / 2;
    const avx512_constants c = make_avx512_constants(m);
    __m512i order[6];
    for (int j = 0; j < 6; ++j) order[j] = _mm512_load_si512(to_pixels.bytes[j]);
    const __mmask64 low_bytes = 0x1111111111111111ull;

    int k = 0;
#pragma GCC unroll 2
    for (; k + 16 <= pairs; k += 16) {
        const avx512_terms t = avx512_pair_terms(yuv + 4 * k, c);

        // Saturating packs of the whole sums clamp each sample, the sum's
        // high word, into the odd bytes; the odd bytes of two packs are then
        // joined into one vector, with a shift and a bitwise select.
        const __m512i red0_green0 =
            _mm512_packus_epi16(_mm512_add_epi32(t.luma0, t.red), _mm512_add_epi32(t.luma0, t.green));
        const __m512i blue0_red1 =
            _mm512_packus_epi16(_mm512_add_epi32(t.luma0, t.blue), _mm512_add_epi32(t.luma1, t.red));
        const __m512i p1 = _mm512_ternarylogic_epi32(red0_green0, _mm512_srli_epi16(blue0_red1, 8), c.high_byte, 0xE4);
        const __m512i p2 = _mm512_packus_epi16(_mm512_add_epi32(t.luma1, t.green), _mm512_add_epi32(t.luma1, t.blue));

        __m512i* out = reinterpret_cast<__m512i*>(row + 2 * k);
        for (int j = 0; j < 6; ++j)
            _mm512_storeu_si512(out + j, _mm512_maskz_permutex2var_epi8(low_bytes, p1, order[j], p2));
    }
    if (k < pairs) convert_yuv_row_c(yuv + 4 * k, 2 * (pairs - k), row + 2 * k, m);
}

#endif
