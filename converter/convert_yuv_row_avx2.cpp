// AVX2 kernel: eight pixels (four pairs, 16 input bytes) a step, in 32-bit
// lanes with the exact products of the reference; the tail goes to it.
#include <immintrin.h>

#include "convert_yuv_row.h"
#include "yuv_row_simd.h"

void convert_yuv_row_avx2(const uint8_t* yuv, int width, pixel* row) {
    const int pairs = width / 2;
    // Per 128-bit lane, four pixels' Y, Cb and Cr zero-extended to 32 bits:
    // lane 0 takes pixels 0-3 (bytes 0-7), lane 1 pixels 4-7 (bytes 8-15).
    using table = yuv_simd::index_table<2>;
    const int firsts[2] = {0, 8}, in_place[2] = {0, 0};
    const table y_table(yuv_simd::pick::y, firsts), u_table(yuv_simd::pick::cb, firsts),
        v_table(yuv_simd::pick::cr, firsts), rgb_table(yuv_simd::pick::rgb, in_place);
    const __m256i y_lanes = _mm256_load_si256(reinterpret_cast<const __m256i*>(y_table.bytes));
    const __m256i u_lanes = _mm256_load_si256(reinterpret_cast<const __m256i*>(u_table.bytes));
    const __m256i v_lanes = _mm256_load_si256(reinterpret_cast<const __m256i*>(v_table.bytes));
    const __m256i to_rgb = _mm256_load_si256(reinterpret_cast<const __m256i*>(rgb_table.bytes));
    const __m256i black = _mm256_set1_epi16(0x1000);  // 16 under each Y byte, 0 under Cb and Cr
    const __m256i centre = _mm256_set1_epi32(128);
    const __m256i gather_rgb = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);

    int k = 0;
    for (; k + 4 <= pairs; k += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(yuv + 4 * k));
        // Y below 16 counts as 16: y = max(Y - 16, 0) in one saturating step.
        const __m256i src = _mm256_subs_epu8(_mm256_broadcastsi128_si256(in), black);
        const __m256i y = _mm256_shuffle_epi8(src, y_lanes);
        const __m256i u = _mm256_sub_epi32(_mm256_shuffle_epi8(src, u_lanes), centre);
        const __m256i v = _mm256_sub_epi32(_mm256_shuffle_epi8(src, v_lanes), centre);

        const __m256i luma = _mm256_mullo_epi32(y, _mm256_set1_epi32(76310));
        const __m256i r = _mm256_add_epi32(luma, _mm256_mullo_epi32(v, _mm256_set1_epi32(104635)));
        const __m256i g = _mm256_add_epi32(_mm256_add_epi32(luma, _mm256_mullo_epi32(v, _mm256_set1_epi32(-53294))),
                                           _mm256_mullo_epi32(u, _mm256_set1_epi32(-25690)));
        const __m256i b = _mm256_add_epi32(luma, _mm256_mullo_epi32(u, _mm256_set1_epi32(132278)));

        // x >> 16, then saturating packs limit it to 0..255: per lane the
        // bytes R0-3 G0-3 B0-3 B0-3, put in pixel order, then widened.
        const __m256i rg = _mm256_packs_epi32(_mm256_srai_epi32(r, 16), _mm256_srai_epi32(g, 16));
        const __m256i bb = _mm256_packs_epi32(_mm256_srai_epi32(b, 16), _mm256_srai_epi32(b, 16));
        const __m256i bytes =
            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(_mm256_packus_epi16(rg, bb), to_rgb), gather_rgb);
        const __m128i low = _mm256_castsi256_si128(bytes);
        __m256i* out = reinterpret_cast<__m256i*>(row + 2 * k);
        _mm256_storeu_si256(out, _mm256_cvtepu8_epi32(low));
        _mm256_storeu_si256(out + 1, _mm256_cvtepu8_epi32(_mm_srli_si128(low, 8)));
        _mm256_storeu_si256(out + 2, _mm256_cvtepu8_epi32(_mm256_extracti128_si256(bytes, 1)));
    }
    if (k < pairs) convert_yuv_row_c(yuv + 4 * k, 2 * (pairs - k), row + 2 * k);
}
