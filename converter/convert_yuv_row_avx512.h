// The arithmetic of the AVX-512 kernels, 16 pairs (64 input bytes) a step,
// one pair to each 32-bit lane, so that the chroma terms are computed once a
// pair. The multipliers do not fit 16 bits, so each is a multiple of 65536
// (added as a shift or a mask) plus what vpmaddwd multiplies exactly:
//   104635 v = 131072 v - 26437 v      -53294 v = -65536 v + 12242 v
//   132278 u = 131072 u + 1206 u       (76310 y by vpmulld)
// A pixel's sum for a channel is its luma plus the pair's chroma term, and
// its sample is the sum's high word, clamped to 0..255.
//
// Everything here has internal linkage: each file that includes it is
// compiled for its own instruction set, and a shared (weak) copy could be
// the one the linker keeps for a file compiled for an older processor.
#ifndef CONVERT_YUV_ROW_AVX512_H
#define CONVERT_YUV_ROW_AVX512_H

#include <immintrin.h>

#include <cstdint>

namespace {

struct avx512_constants {
    __m512i black, chroma_bytes, centre, high_word, low_word, red_v, green_uv, blue_u, luma;
};

inline avx512_constants make_avx512_constants() {
    avx512_constants c;
    c.black = _mm512_set1_epi32(0x10001000);  // 16 under each Y byte, 0 under Cb and Cr
    c.chroma_bytes = _mm512_set1_epi32(0x00FF00FF);
    c.centre = _mm512_set1_epi16(128);
    c.high_word = _mm512_set1_epi32(static_cast<int>(0xFFFF0000u));
    c.low_word = _mm512_set1_epi32(0xFFFF);
    // vpmaddwd multipliers for the (u, v) words of each lane.
    c.red_v = _mm512_set1_epi32(static_cast<int>((0x10000u - 26437u) << 16));
    c.green_uv = _mm512_set1_epi32(static_cast<int>((12242u << 16) | (0x10000u - 25690u)));
    c.blue_u = _mm512_set1_epi32(1206);
    c.luma = _mm512_set1_epi32(76310);
    return c;
}

// For each pair: 76310 y of its left and right pixel, and its three chroma
// terms.
struct avx512_terms {
    __m512i luma0, luma1, red, green, blue;
};

inline avx512_terms avx512_pair_terms(const uint8_t* pairs, const avx512_constants& c) {
    // Y below 16 counts as 16: y = max(Y - 16, 0) in one saturating step.
    const __m512i src = _mm512_subs_epu8(_mm512_loadu_si512(pairs), c.black);
    // Words (u, v) = (Cb - 128, Cr - 128); 65536 v; words (y0, y1).
    const __m512i uv = _mm512_sub_epi16(_mm512_and_si512(src, c.chroma_bytes), c.centre);
    const __m512i v_high = _mm512_and_si512(uv, c.high_word);
    const __m512i yy = _mm512_srli_epi16(src, 8);
    avx512_terms t;
    t.red = _mm512_add_epi32(_mm512_add_epi32(_mm512_madd_epi16(uv, c.red_v), v_high), v_high);
    t.green = _mm512_sub_epi32(_mm512_madd_epi16(uv, c.green_uv), v_high);
    t.blue = _mm512_add_epi32(_mm512_madd_epi16(uv, c.blue_u), _mm512_slli_epi32(uv, 17));
    t.luma0 = _mm512_mullo_epi32(_mm512_and_si512(yy, c.low_word), c.luma);
    t.luma1 = _mm512_mullo_epi32(_mm512_srli_epi32(yy, 16), c.luma);
    return t;
}

}  // namespace

#endif
