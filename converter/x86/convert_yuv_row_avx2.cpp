// AVX2 kernel: the arithmetic of the AVX-512 kernels (see
// convert_yuv_row_avx512.h) on 256-bit vectors, 16 pixels (8 pairs) a step
// with one pair to each 32-bit lane. Saturating packs of the whole sums
// clamp each sample into an odd byte; shifts move them to even bytes, and
// packs join them into three vectors that each hold four kinds of sample
// of four pairs in each 128-bit half: R0 G0 B0 R1, G1 B1 R0 G0 and
// B0 R1 G1 B1 (0, 1: the left and right pixel), one kind to a 32-bit lane
// and one pair to a byte of it. A quarter of an output vector (four samples
// in pixel order) is then one byte of every lane of one half: a shift and a
// mask widen it to the 32-bit samples of the pixel record, for the pairs of
// both halves at once, on any vector ALU port. One quarter in six is taken
// by a byte shuffle instead, which keeps Intel's single shuffle port and the
// ALU ports equally busy. Moves across halves, a shuffle-port operation on
// Intel, join two output vectors of each four pairs; the third is stored a
// half at a time, which shares the work with the store port.
//
// One step alone is a long chain of dependent operations, so the loop is
// software-pipelined: the sums and joins of the next step come before the
// widening and stores of the current one, and an out-of-order core works
// on both at once. Two steps a loop iteration keep the joined vectors in
// place instead of copying them each step. The tail goes to the
// reference.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "convert_yuv_row.h"

void convert_yuv_row_avx2(const uint8_t* yuv, int width, pixel* row, const yuv_matrix& m) {
    const int pairs = width / 2;
    // Constants as in convert_yuv_row_avx512.h: input bytes Cb Y0 Cr Y1 in
    // each lane, byte multipliers, then word multipliers.
    const auto bytes = [](int b0, int b1, int b2, int b3) {
        return _mm256_set1_epi32(static_cast<int>(static_cast<unsigned>(b0) | static_cast<unsigned>(b1) << 8 |
                                                  static_cast<unsigned>(b2) << 16 | static_cast<unsigned>(b3) << 24));
    };
    const auto words = [](int low, int high) {
        return _mm256_set1_epi32(
            static_cast<int>(static_cast<unsigned>(high) << 16 | (static_cast<unsigned>(low) & 0xFFFF)));
    };
    const __m256i black = bytes(0, 16, 0, 16), sign = bytes(128, 0, 128, 0);
    const __m256i luma_bytes = bytes(0, m.luma.factor, 0, m.luma.factor),
                  red_blue_bytes = bytes(m.blue_u.factor, 0, m.red_v.factor, 0),
                  green_bytes = bytes(m.green_u.factor, 0, m.green_v.factor, 0);
    const __m256i luma0_words = words(m.luma.word, 0), luma1_words = words(0, m.luma.word);
    const __m256i red_words = words(0, m.red_v.word), blue_words = words(m.blue_u.word, 0),
                  green_words = words(-m.green_u.word, -m.green_v.word);
    const __m256i low_byte = _mm256_set1_epi32(0xFF);
    // Byte shuffle for the quarter G1 B1 R0 G0 (pairs 0 and 1 of a half);
    // -1 gives a zero byte.
    const __m256i first_mixed_quarter =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, -1, -1, -1, 4, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1));
    // Shifts for the quarter G1 B1 R0 G0 of pairs 2 and 3.
    const __m256i second_mixed_quarter = _mm256_setr_epi32(16, 16, 24, 24, 16, 16, 24, 24);
    // The eight pairs at in, clamped and joined into the vectors R0 G0 B0 R1,
    // G1 B1 R0 G0 and B0 R1 G1 B1 (0, 1: the left and right pixel).
    const auto join_step = [&](const uint8_t* in, __m256i joined[3]) {
        const __m256i src =
            _mm256_xor_si256(_mm256_subs_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), black), sign);
        const __m256i luma_terms = _mm256_maddubs_epi16(src, luma_bytes);
        const __m256i red_blue_terms = _mm256_maddubs_epi16(red_blue_bytes, src);
        const __m256i luma0 = _mm256_madd_epi16(luma_terms, luma0_words);
        const __m256i luma1 = _mm256_madd_epi16(luma_terms, luma1_words);
        const __m256i red = _mm256_madd_epi16(red_blue_terms, red_words);
        const __m256i green = _mm256_madd_epi16(_mm256_maddubs_epi16(green_bytes, src), green_words);
        const __m256i blue = _mm256_madd_epi16(red_blue_terms, blue_words);

        // Saturating packs of the whole sums clamp each sample, the sum's
        // high word, into the odd bytes: two kinds to a pack. Shifted down,
        // each sample is a 16-bit word: the four pairs' first kind, then
        // their second, in each half.
        const __m256i r0g0 =
            _mm256_srli_epi16(_mm256_packus_epi16(_mm256_add_epi32(luma0, red), _mm256_add_epi32(luma0, green)), 8);
        const __m256i b0r1 =
            _mm256_srli_epi16(_mm256_packus_epi16(_mm256_add_epi32(luma0, blue), _mm256_add_epi32(luma1, red)), 8);
        const __m256i g1b1 =
            _mm256_srli_epi16(_mm256_packus_epi16(_mm256_add_epi32(luma1, green), _mm256_add_epi32(luma1, blue)), 8);
        // In each half: lane j holds kind j of the four pairs, pair p in byte p.
        joined[0] = _mm256_packus_epi16(r0g0, b0r1);
        joined[1] = _mm256_packus_epi16(g1b1, r0g0);
        joined[2] = _mm256_packus_epi16(b0r1, g1b1);
    };
    // The 16 pixels of one step's joined vectors, widened and stored.
    const auto widen_store = [&](const __m256i joined[3], pixel* out_row) {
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
    };
    const int whole = pairs > 0 ? pairs - pairs % 8 : 0;
    const int steps = whole / 8;
    if (steps > 0) {
        __m256i a[3], b[3];
        join_step(yuv, a);
        int k = 1;  // steps joined so far; the last of them is in a
        for (; k + 1 < steps; k += 2) {
            join_step(yuv + 32 * k, b);
            widen_store(a, row + 16 * (k - 1));
            join_step(yuv + 32 * (k + 1), a);
            widen_store(b, row + 16 * k);
        }
        if (k < steps) {
            join_step(yuv + 32 * k, b);
            widen_store(a, row + 16 * (k - 1));
            widen_store(b, row + 16 * k);
        } else {
            widen_store(a, row + 16 * (k - 1));
        }
        yuv += 4 * whole;
        row += 2 * whole;
    }
    if (pairs > whole) convert_yuv_row_c(yuv, 2 * (pairs - whole), row, m);
}

#endif
