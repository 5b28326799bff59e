// AVX-512BW kernel (Skylake-SP, Cascade Lake): 32 pixels (16 pairs) a step,
// with the arithmetic of convert_yuv_row_avx512.h, but without the byte
// permutes of the VBMI kernel: each output
// vector gathers the 32-bit words that hold its samples into the right
// 128-bit lanes, then an in-lane byte shuffle picks each sample and zeroes
// the rest of its lane. The high words of two sums are joined with a shift
// and a bitwise select, which Intel cores run on more ports than a word
// permute. The tail goes to the reference.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "convert_yuv_row.h"
#include "convert_yuv_row_avx512.h"

namespace {

// After the packs, for 16 pairs with pair 4L + m in 128-bit lane L, the
// 32-bit words of p1 (0 to 15) and p2 (16 to 31) hold:
//   p1 lane L: R0 G0 of pairs 4L, 4L+1 | of 4L+2, 4L+3 | B0 R1 of 4L, 4L+1 | of 4L+2, 4L+3
//   p2 lane L: G1 B1 of pairs 4L, 4L+1 | of 4L+2, 4L+3 | (copies)
// The 32-bit word and the byte within it of each sample:
struct place {
    int word, byte;
};
constexpr place source_of(int sample) {
    const int pair = sample / 6, lane = pair / 4, m = pair % 4;
    const int in_word = 2 * (m % 2), word = 4 * lane + m / 2;
    switch (sample % 6) {
        case 0:
            return {word, in_word};  // R0
        case 1:
            return {word, in_word + 1};  // G0
        case 2:
            return {word + 2, in_word};  // B0
        case 3:
            return {word + 2, in_word + 1};  // R1
        case 4:
            return {16 + word, in_word};  // G1
        default:
            return {16 + word, in_word + 1};  // B1
    }
}

// For output vector j (samples 16j to 16j + 15): which source words go to
// the four 32-bit slots of each 128-bit lane, and the byte shuffle that then
// puts each sample in the low byte of its 32-bit lane with zeros above.
struct output_tables {
    alignas(64) int words[6][16];
    alignas(64) signed char bytes[6][64];
};
constexpr output_tables make_output_tables() {
    output_tables t{};
    for (int j = 0; j < 6; ++j) {
        for (int lane = 0; lane < 4; ++lane) {
            int slots = 0;
            for (int q = 0; q < 4; ++q) {
                const place p = source_of(16 * j + 4 * lane + q);
                int slot = 0;
                while (slot < slots && t.words[j][4 * lane + slot] != p.word) ++slot;
                if (slot == slots) t.words[j][4 * lane + slots++] = p.word;
                for (int b = 0; b < 4; ++b)
                    t.bytes[j][16 * lane + 4 * q + b] = static_cast<signed char>(b == 0 ? 4 * slot + p.byte : -1);
            }
        }
    }
    return t;
}
constexpr output_tables to_pixels = make_output_tables();

}  // namespace

void convert_yuv_row_avx512bw(const uint8_t* yuv, int width, pixel* row, const yuv_matrix& m) {
    const int pairs = width / 2;
    const avx512_constants c = make_avx512_constants(m);

    int k = 0;
    for (; k + 16 <= pairs; k += 16) {
        const avx512_terms t = avx512_pair_terms(yuv + 4 * k, c);

        // The high word of a beside the high word of b: (a >> 16) where the
        // mask is clear, b where it is set.
        const auto high_words = [&](__m512i a, __m512i b) {
            return _mm512_ternarylogic_epi32(_mm512_srli_epi32(a, 16), b, c.high_word, 0xD8);
        };
        const __m512i red0_green0 = high_words(_mm512_add_epi32(t.luma0, t.red), _mm512_add_epi32(t.luma0, t.green));
        const __m512i blue0_red1 = high_words(_mm512_add_epi32(t.luma0, t.blue), _mm512_add_epi32(t.luma1, t.red));
        const __m512i green1_blue1 = high_words(_mm512_add_epi32(t.luma1, t.green), _mm512_add_epi32(t.luma1, t.blue));
        const __m512i p1 = _mm512_packus_epi16(red0_green0, blue0_red1);
        const __m512i p2 = _mm512_packus_epi16(green1_blue1, green1_blue1);

        __m512i* out = reinterpret_cast<__m512i*>(row + 2 * k);
        for (int j = 0; j < 6; ++j) {
            const __m512i words = _mm512_permutex2var_epi32(p1, _mm512_load_si512(to_pixels.words[j]), p2);
            _mm512_storeu_si512(out + j, _mm512_shuffle_epi8(words, _mm512_load_si512(to_pixels.bytes[j])));
        }
    }
    if (k < pairs) convert_yuv_row_c(yuv + 4 * k, 2 * (pairs - k), row + 2 * k, m);
}

#endif
