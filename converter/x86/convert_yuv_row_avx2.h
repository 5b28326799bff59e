// The back half of the AVX2 kernels (see convert_yuv_row_avx2.cpp): eight
// pairs' six sums, one pair to each 32-bit lane, clamped and joined into
// three vectors, then widened into the pixel records of 16 pixels. The
// 8-bit kernel makes its sums from the bytes, the 16-bit one from samples
// of any depth, each sum already the integer part of the accumulator over
// 2^(depth - 8).
//
// Everything here has internal linkage: each file that includes it is
// compiled for its own instruction set.
#ifndef CONVERT_YUV_ROW_AVX2_H
#define CONVERT_YUV_ROW_AVX2_H

#include <immintrin.h>

#include "tolvex.h"
#include "yuv_matrix.h"

namespace {

// The 8-bit kernel's constants (see convert_yuv_row_avx512.h): input bytes
// Cb Y0 Cr Y1 in each lane, byte multipliers, then word multipliers.
struct avx2_pair_constants {
    __m256i black, sign, luma_bytes, red_blue_bytes, green_bytes;
    __m256i luma0_words, luma1_words, red_words, blue_words, green_words;
};

inline __m256i avx2_lane_bytes(int b0, int b1, int b2, int b3) {
    return _mm256_set1_epi32(static_cast<int>(static_cast<unsigned>(b0) | static_cast<unsigned>(b1) << 8 |
                                              static_cast<unsigned>(b2) << 16 | static_cast<unsigned>(b3) << 24));
}
inline __m256i avx2_lane_words(int low, int high) {
    return _mm256_set1_epi32(static_cast<int>(static_cast<unsigned>(high) << 16 | (static_cast<unsigned>(low) & 0xFFFF)));
}

inline avx2_pair_constants avx2_pair_constants_of(const yuv_matrix& m) {
    return {avx2_lane_bytes(0, 16, 0, 16),
            avx2_lane_bytes(128, 0, 128, 0),
            avx2_lane_bytes(0, m.luma.factor, 0, m.luma.factor),
            avx2_lane_bytes(m.blue_u.factor, 0, m.red_v.factor, 0),
            avx2_lane_bytes(m.green_u.factor, 0, m.green_v.factor, 0),
            avx2_lane_words(m.luma.word, 0),
            avx2_lane_words(0, m.luma.word),
            avx2_lane_words(0, m.red_v.word),
            avx2_lane_words(m.blue_u.word, 0),
            avx2_lane_words(-m.green_u.word, -m.green_v.word)};
}

// The sums of eight pairs, one to each lane of `uyvy` (Cb Y0 Cr Y1), each
// the accumulator: Y limited below at 16 by a saturating subtraction, the
// chroma centred by flipping its top bit; the byte products widened by
// multiply-adds, exact in 32 bits.
struct avx2_pair_sums {
    __m256i red0, green0, blue0, red1, green1, blue1;
};
inline avx2_pair_sums avx2_pair_sums_of(__m256i uyvy, const avx2_pair_constants& c) {
    const __m256i src = _mm256_xor_si256(_mm256_subs_epu8(uyvy, c.black), c.sign);
    const __m256i luma_terms = _mm256_maddubs_epi16(src, c.luma_bytes);
    const __m256i red_blue_terms = _mm256_maddubs_epi16(c.red_blue_bytes, src);
    const __m256i luma0 = _mm256_madd_epi16(luma_terms, c.luma0_words);
    const __m256i luma1 = _mm256_madd_epi16(luma_terms, c.luma1_words);
    const __m256i red = _mm256_madd_epi16(red_blue_terms, c.red_words);
    const __m256i green = _mm256_madd_epi16(_mm256_maddubs_epi16(c.green_bytes, src), c.green_words);
    const __m256i blue = _mm256_madd_epi16(red_blue_terms, c.blue_words);
    return {_mm256_add_epi32(luma0, red),  _mm256_add_epi32(luma0, green), _mm256_add_epi32(luma0, blue),
            _mm256_add_epi32(luma1, red),  _mm256_add_epi32(luma1, green), _mm256_add_epi32(luma1, blue)};
}

// The sums of eight pairs (0, 1: the left and right pixel), clamped and
// joined into the vectors R0 G0 B0 R1, G1 B1 R0 G0 and B0 R1 G1 B1. The
// saturating packs of the whole sums clamp each sample, the sum's high
// word, into the odd bytes: two kinds to a pack. Shifted down, each sample
// is a 16-bit word: the four pairs' first kind, then their second, in each
// half.
inline void avx2_join_sums(__m256i red0, __m256i green0, __m256i blue0, __m256i red1, __m256i green1, __m256i blue1,
                           __m256i joined[3]) {
    const __m256i r0g0 = _mm256_srli_epi16(_mm256_packus_epi16(red0, green0), 8);
    const __m256i b0r1 = _mm256_srli_epi16(_mm256_packus_epi16(blue0, red1), 8);
    const __m256i g1b1 = _mm256_srli_epi16(_mm256_packus_epi16(green1, blue1), 8);
    // In each half: lane j holds kind j of the four pairs, pair p in byte p.
    joined[0] = _mm256_packus_epi16(r0g0, b0r1);
    joined[1] = _mm256_packus_epi16(g1b1, r0g0);
    joined[2] = _mm256_packus_epi16(b0r1, g1b1);
}

// The 16 pixels of one step's joined vectors, widened and stored.
inline void avx2_widen_store(const __m256i joined[3], pixel* out_row) {
    const __m256i low_byte = _mm256_set1_epi32(0xFF);
    // Byte shuffle for the quarter G1 B1 R0 G0 (pairs 0 and 1 of a half);
    // -1 gives a zero byte.
    const __m256i first_mixed_quarter =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, -1, -1, -1, 4, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1));
    // Shifts for the quarter G1 B1 R0 G0 of pairs 2 and 3.
    const __m256i second_mixed_quarter = _mm256_setr_epi32(16, 16, 24, 24, 16, 16, 24, 24);
    const __m256i rgbr = joined[0], gbrg = joined[1], brgb = joined[2];
    // The six quarters of the three output vectors of each four pairs,
    // widened: those of pairs 0-3 in the low half, of pairs 4-7 in the
    // high half. In pixel order: R0 G0 B0 R1 of pair 0 (q0); G1 B1 of
    // pair 0 with R0 G0 of pair 1 (q1); B0 R1 G1 B1 of pair 1 (q2); then
    // the same of pairs 2 and 3 (q3, q4, q5).
    const __m256i q0 = _mm256_and_si256(rgbr, low_byte);
    const __m256i q1 = _mm256_shuffle_epi8(gbrg, first_mixed_quarter);
    const __m256i q2 = _mm256_and_si256(_mm256_srli_epi32(brgb, 8), low_byte);
    const __m256i q3 = _mm256_and_si256(_mm256_srli_epi32(rgbr, 16), low_byte);
    const __m256i q4 = _mm256_and_si256(_mm256_srlv_epi32(gbrg, second_mixed_quarter), low_byte);
    const __m256i q5 = _mm256_srli_epi32(brgb, 24);
    // The first two output vectors of each four pairs joined across
    // halves (a shuffle-port operation each); the third stored a half at
    // a time (two stores).
    __m256i* out = reinterpret_cast<__m256i*>(out_row);
    _mm256_storeu_si256(out, _mm256_permute2x128_si256(q0, q1, 0x20));
    _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(q0, q1, 0x31));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(q2, q3, 0x20));
    _mm256_storeu_si256(out + 4, _mm256_permute2x128_si256(q2, q3, 0x31));
    __m128i* halves = reinterpret_cast<__m128i*>(out + 2);
    _mm_storeu_si128(halves, _mm256_castsi256_si128(q4));
    _mm_storeu_si128(halves + 1, _mm256_castsi256_si128(q5));
    _mm_storeu_si128(halves + 6, _mm256_extracti128_si256(q4, 1));
    _mm_storeu_si128(halves + 7, _mm256_extracti128_si256(q5, 1));
}

// Runs a software-pipelined loop over `steps` steps of eight pairs:
// join(step, joined) makes a step's joined vectors, and the widening and
// stores of one step go after the sums of the next, so that an
// out-of-order core works on both at once. Two steps a loop iteration keep
// the joined vectors in place instead of copying them each step.
template <typename Join>
inline void avx2_pipelined(int steps, pixel* row, Join join) {
    if (steps <= 0) return;
    __m256i a[3], b[3];
    join(0, a);
    int k = 1;  // steps joined so far; the last of them is in a
    for (; k + 1 < steps; k += 2) {
        join(k, b);
        avx2_widen_store(a, row + 16 * (k - 1));
        join(k + 1, a);
        avx2_widen_store(b, row + 16 * k);
    }
    if (k < steps) {
        join(k, b);
        avx2_widen_store(a, row + 16 * (k - 1));
        avx2_widen_store(b, row + 16 * k);
    } else {
        avx2_widen_store(a, row + 16 * (k - 1));
    }
}

}  // namespace

#endif
