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

}  // namespace

#endif
