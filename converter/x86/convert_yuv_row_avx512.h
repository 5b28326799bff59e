// The arithmetic of the AVX-512 kernels, 16 pairs (64 input bytes) a step,
// one pair to each 32-bit lane, so that the chroma terms are computed once a
// pair. Every term comes from multiply-adds of 16-bit words, exact in 32
// bits. The multipliers do not fit 16 bits, so each is the matrix's split
// (see yuv_matrix.h) into a small factor, applied to the input bytes as they
// are widened to words, and a word that does fit; for BT.601:
//   76310 y = 15262 (5 y)      104635 v = 20927 (5 v)
//   132278 u = 6962 (19 u)     -53294 v - 25690 u = -26647 (2 v) - 25690 u
// A pixel's sum for a channel is its luma plus the pair's chroma term, and
// its sample is the sum's high word, clamped to 0..255.
//
// Everything here has internal linkage: each file that includes it is
// compiled for its own instruction set, and a shared (weak) copy could be
// the one the linker keeps for a file compiled for an older processor.
#ifndef CONVERT_YUV_ROW_AVX512_H
#define CONVERT_YUV_ROW_AVX512_H

// GCC 12's AVX-512 intrinsics start some results from _mm512_undefined_*(),
// which its own uninitialised-use analysis then reports (GCC bug 105593).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include <cstdint>

#include "tolvex.h"
#include "yuv_matrix.h"

namespace {

struct avx512_constants {
    __m512i black, sign, luma_bytes, red_blue_bytes, green_bytes, luma0, luma1, red, green, blue, high_word, high_byte;
};

// The same 32 bits in every lane: four bytes, or two 16-bit words.
inline __m512i every_lane_bytes(int b0, int b1, int b2, int b3) {
    return _mm512_set1_epi32(static_cast<int>(static_cast<unsigned>(b0) | static_cast<unsigned>(b1) << 8 |
                                              static_cast<unsigned>(b2) << 16 | static_cast<unsigned>(b3) << 24));
}
inline __m512i every_lane_words(int low, int high) {
    return _mm512_set1_epi32(
        static_cast<int>(static_cast<unsigned>(high) << 16 | (static_cast<unsigned>(low) & 0xFFFF)));
}

inline avx512_constants make_avx512_constants(const yuv_matrix& m) {
    avx512_constants c;
    // Input bytes are Cb Y0 Cr Y1 in each lane.
    c.black = every_lane_bytes(0, 16, 0, 16);
    c.sign = every_lane_bytes(128, 0, 128, 0);
    // Byte multipliers, giving the words of factor times (y0, y1), (u, v)
    // for blue and red, and (u, v) for green.
    c.luma_bytes = every_lane_bytes(0, m.luma.factor, 0, m.luma.factor);
    c.red_blue_bytes = every_lane_bytes(m.blue_u.factor, 0, m.red_v.factor, 0);
    c.green_bytes = every_lane_bytes(m.green_u.factor, 0, m.green_v.factor, 0);
    // Word multipliers for those words.
    c.luma0 = every_lane_words(m.luma.word, 0);
    c.luma1 = every_lane_words(0, m.luma.word);
    c.red = every_lane_words(0, m.red_v.word);
    c.blue = every_lane_words(m.blue_u.word, 0);
    c.green = every_lane_words(-m.green_u.word, -m.green_v.word);
    c.high_word = every_lane_words(0, 0xFFFF);
    c.high_byte = every_lane_words(0xFF00, 0xFF00);
    return c;
}

// For each pair: 76310 y of its left and right pixel, and its three chroma
// terms.
struct avx512_terms {
    __m512i luma0, luma1, red, green, blue;
};

inline avx512_terms avx512_pair_terms(const uint8_t* pairs, const avx512_constants& c) {
    // y = max(Y - 16, 0) in one saturating step, as an unsigned byte; u and v
    // as signed bytes (Cb - 128 flips the top bit).
    const __m512i src = _mm512_xor_si512(_mm512_subs_epu8(_mm512_loadu_si512(pairs), c.black), c.sign);
    // vpmaddubsw multiplies its first operand's bytes as unsigned and its
    // second's as signed, and adds neighbours: the zero multipliers drop
    // the bytes of the other kind.
    const __m512i luma_words = _mm512_maddubs_epi16(src, c.luma_bytes);
    const __m512i red_blue_words = _mm512_maddubs_epi16(c.red_blue_bytes, src);
    const __m512i green_words = _mm512_maddubs_epi16(c.green_bytes, src);
    avx512_terms t;
    t.luma0 = _mm512_madd_epi16(luma_words, c.luma0);
    t.luma1 = _mm512_madd_epi16(luma_words, c.luma1);
    t.red = _mm512_madd_epi16(red_blue_words, c.red);
    t.green = _mm512_madd_epi16(green_words, c.green);
    t.blue = _mm512_madd_epi16(red_blue_words, c.blue);
    return t;
}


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
constexpr output_tables bw_to_pixels = make_output_tables();



// The sums of 16 pairs (0, 1: the left and right pixel) as the pixel
// records of 32 pixels, without byte permutes (AVX-512BW): each output
// vector gathers the 32-bit words that hold its samples into the right
// 128-bit lanes, then an in-lane byte shuffle picks each sample and zeroes
// the rest of its lane. The high words of two sums are joined with a shift
// and a bitwise select, which Intel cores run on more ports than a word
// permute.
inline void avx512bw_store_sums(__m512i red0, __m512i green0, __m512i blue0, __m512i red1, __m512i green1,
                                __m512i blue1, pixel* out_row) {
    const __m512i high_word = every_lane_words(0, 0xFFFF);
    // The high word of a beside the high word of b: (a >> 16) where the
    // mask is clear, b where it is set.
    const auto high_words = [&](__m512i a, __m512i b) {
        return _mm512_ternarylogic_epi32(_mm512_srli_epi32(a, 16), b, high_word, 0xD8);
    };
    const __m512i p1 = _mm512_packus_epi16(high_words(red0, green0), high_words(blue0, red1));
    const __m512i green1_blue1 = high_words(green1, blue1);
    const __m512i p2 = _mm512_packus_epi16(green1_blue1, green1_blue1);
    __m512i* out = reinterpret_cast<__m512i*>(out_row);
    for (int j = 0; j < 6; ++j) {
        const __m512i words = _mm512_permutex2var_epi32(p1, _mm512_load_si512(bw_to_pixels.words[j]), p2);
        _mm512_storeu_si512(out + j, _mm512_shuffle_epi8(words, _mm512_load_si512(bw_to_pixels.bytes[j])));
    }
}

}  // namespace

#endif
