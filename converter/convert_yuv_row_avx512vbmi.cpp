// AVX-512 VBMI kernel (Ice Lake and later, Zen 4 and later): 32 pixels (16
// pairs) a step, with the arithmetic of convert_yuv_row_avx512.h. A word
// permute puts the high words of two sums side by side, saturating packs
// clamp them to bytes, and two-source byte permutes put the samples of the
// six sums in pixel order and widen them to 32 bits in one step each. The
// tail goes to the reference.
// GCC 12's AVX-512 intrinsics start some results from _mm512_undefined_*(),
// which its own uninitialised-use analysis then reports (GCC bug 105593).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "convert_yuv_row.h"
#include "convert_yuv_row_avx512.h"

namespace {

// After the packs, source byte b of (p1, p2) holds, for 16 pairs with pair
// 4L + m in 128-bit lane L:
//   p1 lane L: R0 G0 of pairs 4L..4L+3, then B0 R1 of them
//   p2 lane L: G1 B1 of them, twice
// (R0: red of the pair's left pixel, R1: of its right pixel.)
constexpr int source_byte(int sample) {
    const int pair = sample / 6, lane = pair / 4, m = pair % 4;
    switch (sample % 6) {
        case 0:
            return 16 * lane + 2 * m;  // R0
        case 1:
            return 16 * lane + 2 * m + 1;  // G0
        case 2:
            return 16 * lane + 8 + 2 * m;  // B0
        case 3:
            return 16 * lane + 8 + 2 * m + 1;  // R1
        case 4:
            return 64 + 16 * lane + 2 * m;  // G1
        default:
            return 64 + 16 * lane + 2 * m + 1;  // B1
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

void convert_yuv_row_avx512vbmi(const uint8_t* yuv, int width, pixel* row) {
    const int pairs = width / 2;
    const avx512_constants c = make_avx512_constants();
    // Word 2i of the result is the high word of lane i of a, word 2i + 1 that of b.
    const __m512i high_words = _mm512_set_epi16(63, 31, 61, 29, 59, 27, 57, 25, 55, 23, 53, 21, 51, 19, 49, 17, 47, 15,
                                                45, 13, 43, 11, 41, 9, 39, 7, 37, 5, 35, 3, 33, 1);
    __m512i order[6];
    for (int j = 0; j < 6; ++j) order[j] = _mm512_load_si512(to_pixels.bytes[j]);
    const __mmask64 low_bytes = 0x1111111111111111ull;

    int k = 0;
#pragma GCC unroll 2
    for (; k + 16 <= pairs; k += 16) {
        const avx512_terms t = avx512_pair_terms(yuv + 4 * k, c);

        // x >> 16 of each sum is its high word: two sums' high words side by
        // side, then saturating packs limit them to 0..255.
        const __m512i red0_green0 =
            _mm512_permutex2var_epi16(_mm512_add_epi32(t.luma0, t.red), high_words, _mm512_add_epi32(t.luma0, t.green));
        const __m512i blue0_red1 =
            _mm512_permutex2var_epi16(_mm512_add_epi32(t.luma0, t.blue), high_words, _mm512_add_epi32(t.luma1, t.red));
        const __m512i green1_blue1 = _mm512_permutex2var_epi16(_mm512_add_epi32(t.luma1, t.green), high_words,
                                                               _mm512_add_epi32(t.luma1, t.blue));
        const __m512i p1 = _mm512_packus_epi16(red0_green0, blue0_red1);
        const __m512i p2 = _mm512_packus_epi16(green1_blue1, green1_blue1);

        __m512i* out = reinterpret_cast<__m512i*>(row + 2 * k);
        for (int j = 0; j < 6; ++j)
            _mm512_storeu_si512(out + j, _mm512_maskz_permutex2var_epi8(low_bytes, p1, order[j], p2));
    }
    if (k < pairs) convert_yuv_row_c(yuv + 4 * k, 2 * (pairs - k), row + 2 * k);
}
