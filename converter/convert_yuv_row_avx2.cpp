// AVX2 kernel: the arithmetic of the AVX-512 kernels (see
// convert_yuv_row_avx512.h) on 256-bit vectors, 16 pixels (8 pairs)
// a step with one pair to each 32-bit lane. AVX2 has no two-source permute,
// so the samples are put in pixel order within each 128-bit lane (four
// pairs, 24 bytes) and written to a small buffer, from which each output
// vector widens eight of them to 32 bits. Each of those 8-byte loads lies
// within the last store to its bytes, so the store forwards to it. The tail
// goes to the reference.
#include <immintrin.h>

#include "convert_yuv_row.h"

namespace {

// After the packs, 128-bit lane L of p1 holds R0 G0 of its four pairs
// (bytes 2m, 2m + 1 for pair m), then B0 R1 of them (8 + 2m, 9 + 2m); of p2,
// G1 B1 of them (2m, 2m + 1). In pixel order the lane's 24 samples are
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
            return {false, 2 * m};
        case 1:
            return {false, 2 * m + 1};
        case 2:
            return {false, 8 + 2 * m};
        case 3:
            return {false, 9 + 2 * m};
        case 4:
            return {true, 2 * m};
        default:
            return {true, 2 * m + 1};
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
        return _mm256_set1_epi32(static_cast<int>(static_cast<unsigned>(high) << 16 | (static_cast<unsigned>(low) & 0xFFFF)));
    };
    const __m256i black = bytes(0, 16, 0, 16), sign = bytes(128, 0, 128, 0);
    const __m256i luma_bytes = bytes(0, 10, 0, 10), red_blue_bytes = bytes(38, 0, 5, 0), green_bytes = bytes(1, 0, 2, 0);
    const __m256i luma0_words = words(7631, 0), luma1_words = words(0, 7631);
    const __m256i red_words = words(0, 20927), blue_words = words(3481, 0), green_words = words(-25690, -26647);
    const __m256i high_word = words(0, 0xFFFF);
    const auto table = [](const signed char* entries) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(entries));
    };
    const __m256i first_p1 = table(interleave.first_p1), first_p2 = table(interleave.first_p2);
    const __m256i second_p1 = table(interleave.second_p1), second_p2 = table(interleave.second_p2);
    alignas(32) unsigned char buffer[16 + 64];
    unsigned char* samples = buffer + 16;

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

        // The high word of a beside the high word of b.
        const auto high_words = [&](__m256i a, __m256i b) {
            return _mm256_or_si256(_mm256_srli_epi32(a, 16), _mm256_and_si256(b, high_word));
        };
        const __m256i red0_green0 = high_words(_mm256_add_epi32(luma0, red), _mm256_add_epi32(luma0, green));
        const __m256i blue0_red1 = high_words(_mm256_add_epi32(luma0, blue), _mm256_add_epi32(luma1, red));
        const __m256i green1_blue1 = high_words(_mm256_add_epi32(luma1, green), _mm256_add_epi32(luma1, blue));
        const __m256i p1 = _mm256_packus_epi16(red0_green0, blue0_red1);
        const __m256i p2 = _mm256_packus_epi16(green1_blue1, green1_blue1);

        // Per lane, its 24 samples in order: 16 in the first, 8 in the second.
        const __m256i first = _mm256_or_si256(_mm256_shuffle_epi8(p1, first_p1), _mm256_shuffle_epi8(p2, first_p2));
        const __m256i second = _mm256_or_si256(_mm256_shuffle_epi8(p1, second_p1), _mm256_shuffle_epi8(p2, second_p2));
        // In this order, so that each lane's 8 bytes of junk are overwritten.
        _mm_store_si128(reinterpret_cast<__m128i*>(samples), _mm256_castsi256_si128(first));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + 16), _mm256_castsi256_si128(second));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + 24), _mm256_extracti128_si256(first, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + 40), _mm256_extracti128_si256(second, 1));

        __m256i* out = reinterpret_cast<__m256i*>(row + 2 * k);
        for (int j = 0; j < 6; ++j)
            _mm256_storeu_si256(
                out + j, _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + 8 * j))));
    }
    if (k < pairs) convert_yuv_row_c(yuv + 4 * k, 2 * (pairs - k), row + 2 * k);
}
