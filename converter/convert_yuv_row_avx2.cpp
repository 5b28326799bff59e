// AVX2 kernel: the arithmetic of the AVX-512 kernels (see
// convert_yuv_row_avx512.h) on 256-bit vectors, 16 pixels (8 pairs) a step
// with one pair to each 32-bit lane. Saturating packs of the whole sums
// clamp the samples into odd bytes, and shifts and selects (any ALU port)
// join them into three vectors that each hold four kinds of sample of every
// pair: R0 G0 B0 R1, G1 B1 R0 G0 and B0 R1 G1 B1 (0, 1: the left and right
// pixel). A quarter of an output vector (four samples in pixel order) then
// lies in one half of one of them, so one byte shuffle per two quarters, one
// of pairs 0-3 and one of pairs 4-7, picks and widens them to the 32-bit
// samples of the pixel record, with no move across halves. AVX2 has no
// cheap move across halves on Intel (one shuffle port): one output vector
// of each four pairs is joined with one, the others are stored a half at a
// time, which shares the work between the shuffle port and the store port.
// The tail goes to the reference.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "convert_yuv_row.h"

namespace {

// The three joined vectors, in each 128-bit half (four pairs, k = 0..3):
//   rgbr: B0 of pair k in byte 2k, R0 in 2k + 1, R1 in 8 + 2k, G0 in 9 + 2k
//   gbrg: R0 in 2k, G1 in 2k + 1, G0 in 8 + 2k, B1 in 9 + 2k
//   brgb: G1 in 2k, B0 in 2k + 1, B1 in 8 + 2k, R1 in 9 + 2k
// In pixel order the four pairs' 24 samples are R0 G0 B0 R1 G1 B1 of pair 0,
// then of pairs 1, 2 and 3: three output vectors, six halves of four. The
// bytes of each half's samples in the vector it is taken from (rgbr, gbrg,
// brgb, rgbr, gbrg, brgb in turn); -1 gives a zero byte.
constexpr int half_bytes[6][4] = {{1, 9, 0, 8}, {1, 9, 2, 10}, {3, 11, 2, 10},
                                  {5, 13, 4, 12}, {5, 13, 6, 14}, {7, 15, 6, 14}};

struct widen_tables {
    alignas(32) signed char mask[6][32];
};
constexpr widen_tables make_widen_tables() {
    widen_tables t{};
    for (int q = 0; q < 6; ++q)
        for (int half = 0; half < 2; ++half)
            for (int lane = 0; lane < 4; ++lane)
                for (int b = 0; b < 4; ++b)
                    t.mask[q][16 * half + 4 * lane + b] = static_cast<signed char>(b == 0 ? half_bytes[q][lane] : -1);
    return t;
}
constexpr widen_tables widen_masks = make_widen_tables();

}  // namespace

void convert_yuv_row_avx2(const uint8_t* yuv, int width, pixel* row) {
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
    const __m256i luma_bytes = bytes(0, 10, 0, 10), red_blue_bytes = bytes(38, 0, 5, 0),
                  green_bytes = bytes(1, 0, 2, 0);
    const __m256i luma0_words = words(7631, 0), luma1_words = words(0, 7631);
    const __m256i red_words = words(0, 20927), blue_words = words(3481, 0), green_words = words(-25690, -26647);
    const __m256i high_byte = _mm256_set1_epi16(static_cast<short>(0xFF00));
    const auto table = [](const signed char* entries) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(entries));
    };
    const __m256i widen[6] = {table(widen_masks.mask[0]), table(widen_masks.mask[1]), table(widen_masks.mask[2]),
                              table(widen_masks.mask[3]), table(widen_masks.mask[4]), table(widen_masks.mask[5])};
    int k = 0;
    for (; k + 8 <= pairs; k += 8) {
        const __m256i src = _mm256_xor_si256(
            _mm256_subs_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(yuv + 4 * k)), black), sign);
        const __m256i luma_terms = _mm256_maddubs_epi16(src, luma_bytes);
        const __m256i red_blue_terms = _mm256_maddubs_epi16(red_blue_bytes, src);
        const __m256i luma0 = _mm256_madd_epi16(luma_terms, luma0_words);
        const __m256i luma1 = _mm256_madd_epi16(luma_terms, luma1_words);
        const __m256i red = _mm256_madd_epi16(red_blue_terms, red_words);
        const __m256i green = _mm256_madd_epi16(_mm256_maddubs_epi16(green_bytes, src), green_words);
        const __m256i blue = _mm256_madd_epi16(red_blue_terms, blue_words);

        // Saturating packs of the whole sums clamp each sample, the sum's
        // high word, into the odd bytes: two kinds to a pack.
        const __m256i r0g0 = _mm256_packus_epi16(_mm256_add_epi32(luma0, red), _mm256_add_epi32(luma0, green));
        const __m256i b0r1 = _mm256_packus_epi16(_mm256_add_epi32(luma0, blue), _mm256_add_epi32(luma1, red));
        const __m256i g1b1 = _mm256_packus_epi16(_mm256_add_epi32(luma1, green), _mm256_add_epi32(luma1, blue));
        const auto join = [&](__m256i odd, __m256i to_even) {
            return _mm256_or_si256(_mm256_and_si256(odd, high_byte), _mm256_srli_epi16(to_even, 8));
        };
        const __m256i rgbr = join(r0g0, b0r1), gbrg = join(g1b1, r0g0), brgb = join(b0r1, g1b1);

        // Each half of pixel-order samples, widened: quarter q of the three
        // output vectors of pairs 0-3 in the low half, of pairs 4-7 in the
        // high half.
        const __m256i q0 = _mm256_shuffle_epi8(rgbr, widen[0]), q1 = _mm256_shuffle_epi8(gbrg, widen[1]);
        const __m256i q2 = _mm256_shuffle_epi8(brgb, widen[2]), q3 = _mm256_shuffle_epi8(rgbr, widen[3]);
        const __m256i q4 = _mm256_shuffle_epi8(gbrg, widen[4]), q5 = _mm256_shuffle_epi8(brgb, widen[5]);
        // The first output vector of each four pairs joined across halves
        // (a shuffle-port op each); the rest stored a half at a time (two
        // stores each): this shares the work between the shuffle port and
        // the store port of cores that have one of each.
        __m256i* out = reinterpret_cast<__m256i*>(row + 2 * k);
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(q0, q1, 0x20));
        _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(q0, q1, 0x31));
        const auto store_halves = [&](int at, __m256i low, __m256i high) {
            __m128i* to = reinterpret_cast<__m128i*>(out + at);
            _mm_storeu_si128(to, _mm256_castsi256_si128(low));
            _mm_storeu_si128(to + 1, _mm256_castsi256_si128(high));
            _mm_storeu_si128(to + 6, _mm256_extracti128_si256(low, 1));
            _mm_storeu_si128(to + 7, _mm256_extracti128_si256(high, 1));
        };
        store_halves(1, q2, q3);
        store_halves(2, q4, q5);
    }
    if (k < pairs) convert_yuv_row_c(yuv + 4 * k, 2 * (pairs - k), row + 2 * k);
}

#endif
