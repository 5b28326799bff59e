// AVX2 kernel: the arithmetic of the AVX-512 kernels (see
// convert_yuv_row_avx512.h) on 256-bit vectors, 16 pixels (8 pairs)
// a step with one pair to each 32-bit lane. AVX2 has no two-source permute,
// so the samples are put in pixel order within each 128-bit lane (four
// pairs, 24 bytes), and each output vector widens eight of them to 32 bits.
// (Going through a small buffer instead, with 8-byte widening loads, took a
// fifth longer on Zen 5.) The tail goes to the reference.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "convert_yuv_row.h"

namespace {

// After the packs and the join (see the loop), 128-bit lane L of p1 holds,
// for its four pairs m = 0..3, B0 R0 of pair m in bytes 2m, 2m + 1 and R1 G0
// in 8 + 2m, 9 + 2m; p2 holds G1 of pair m in byte 2m + 1 and B1 in 9 + 2m
// (its even bytes are not samples). In pixel order the lane's 24 samples are
// R0 G0 B0 R1 G1 B1 of pair 0, then of pair 1, and so on. For sample s of
// the 24: whether it is in p2, and its byte there.
struct lane_place {
    bool in_p2;
    int byte;
};
constexpr lane_place lane_source(int s) {
    const int m = s / 6;
    switch (s % 6) {
        case 0:
            return {false, 2 * m + 1};  // R0
        case 1:
            return {false, 9 + 2 * m};  // G0
        case 2:
            return {false, 2 * m};  // B0
        case 3:
            return {false, 8 + 2 * m};  // R1
        case 4:
            return {true, 2 * m + 1};  // G1
        default:
            return {true, 9 + 2 * m};  // B1
    }
}

// Byte shuffles that gather the lane's samples 0-15 (first) and 16-23
// (second) from p1 and from p2; -1 gives a zero byte, so that the two
// halves can be joined with an or.
struct interleave_tables {
    alignas(32) signed char first_p1[32], first_p2[32], second_p1[32], second_p2[32];
};
constexpr interleave_tables make_interleave_tables() {
    interleave_tables t{};
    for (int lane = 0; lane < 2; ++lane)
        for (int i = 0; i < 16; ++i) {
            const int at = 16 * lane + i;
            const lane_place first = lane_source(i);
            t.first_p1[at] = static_cast<signed char>(first.in_p2 ? -1 : first.byte);
            t.first_p2[at] = static_cast<signed char>(first.in_p2 ? first.byte : -1);
            const lane_place second = lane_source(i < 8 ? 16 + i : 16);
            t.second_p1[at] = static_cast<signed char>(i < 8 && !second.in_p2 ? second.byte : -1);
            t.second_p2[at] = static_cast<signed char>(i < 8 && second.in_p2 ? second.byte : -1);
        }
    return t;
}
constexpr interleave_tables interleave = make_interleave_tables();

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
    const __m256i first_p1 = table(interleave.first_p1), first_p2 = table(interleave.first_p2);
    const __m256i second_p1 = table(interleave.second_p1), second_p2 = table(interleave.second_p2);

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
        // high word, into the odd bytes. The odd bytes of two packs are then
        // joined into one vector.
        const __m256i red0_green0 = _mm256_packus_epi16(_mm256_add_epi32(luma0, red), _mm256_add_epi32(luma0, green));
        const __m256i blue0_red1 = _mm256_packus_epi16(_mm256_add_epi32(luma0, blue), _mm256_add_epi32(luma1, red));
        const __m256i p1 = _mm256_or_si256(_mm256_and_si256(red0_green0, high_byte), _mm256_srli_epi16(blue0_red1, 8));
        const __m256i p2 = _mm256_packus_epi16(_mm256_add_epi32(luma1, green), _mm256_add_epi32(luma1, blue));

        // Per lane, its 24 samples in order: 16 in the first, 8 in the second.
        const __m256i first = _mm256_or_si256(_mm256_shuffle_epi8(p1, first_p1), _mm256_shuffle_epi8(p2, first_p2));
        const __m256i second = _mm256_or_si256(_mm256_shuffle_epi8(p1, second_p1), _mm256_shuffle_epi8(p2, second_p2));
        // Each 128-bit half holds eight samples of an output vector in its
        // low or high eight bytes; widening them to 32 bits writes it.
        const __m128i first0 = _mm256_castsi256_si128(first), first1 = _mm256_extracti128_si256(first, 1);
        const __m128i second0 = _mm256_castsi256_si128(second), second1 = _mm256_extracti128_si256(second, 1);
        __m256i* out = reinterpret_cast<__m256i*>(row + 2 * k);
        _mm256_storeu_si256(out, _mm256_cvtepu8_epi32(first0));
        _mm256_storeu_si256(out + 1, _mm256_cvtepu8_epi32(_mm_unpackhi_epi64(first0, first0)));
        _mm256_storeu_si256(out + 2, _mm256_cvtepu8_epi32(second0));
        _mm256_storeu_si256(out + 3, _mm256_cvtepu8_epi32(first1));
        _mm256_storeu_si256(out + 4, _mm256_cvtepu8_epi32(_mm_unpackhi_epi64(first1, first1)));
        _mm256_storeu_si256(out + 5, _mm256_cvtepu8_epi32(second1));
    }
    if (k < pairs) convert_yuv_row_c(yuv + 4 * k, 2 * (pairs - k), row + 2 * k);
}

#endif
