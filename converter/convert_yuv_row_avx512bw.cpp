// AVX-512BW kernel: sixteen pixels (eight pairs, 32 input bytes) a step, in
// 32-bit lanes with the exact products of the reference; the tail goes to it.
// GCC 12's AVX-512 intrinsics start some results from _mm512_undefined_*(),
// which its own uninitialised-use analysis then reports (GCC bug 105593).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "convert_yuv_row.h"
#include "yuv_row_simd.h"

void convert_yuv_row_avx512bw(const uint8_t* yuv, int width, pixel* row) {
    const int pairs = width / 2;
    // The 32 input bytes stand in both halves of the register, so the four
    // 128-bit lanes hold pixels 0-7, 8-15, 0-7, 8-15; each lane converts four
    // of them: pixels 0-3, 8-11, 4-7 and 12-15.
    using table = yuv_simd::index_table<4>;
    const int firsts[4] = {0, 0, 8, 8}, in_place[4] = {0, 0, 0, 0};
    const table y_table(yuv_simd::pick::y, firsts), u_table(yuv_simd::pick::cb, firsts),
        v_table(yuv_simd::pick::cr, firsts), rgb_table(yuv_simd::pick::rgb, in_place);
    const __m512i y_lanes = _mm512_load_si512(y_table.bytes);
    const __m512i u_lanes = _mm512_load_si512(u_table.bytes);
    const __m512i v_lanes = _mm512_load_si512(v_table.bytes);
    const __m512i to_rgb = _mm512_load_si512(rgb_table.bytes);
    const __m512i black = _mm512_set1_epi16(0x1000);  // 16 under each Y byte, 0 under Cb and Cr
    const __m512i centre = _mm512_set1_epi32(128);
    // Twelve bytes of RGB per lane, gathered in pixel order: lanes 0, 2, 1, 3.
    const __m512i gather_rgb = _mm512_setr_epi32(0, 1, 2, 8, 9, 10, 4, 5, 6, 12, 13, 14, 3, 7, 11, 15);

    int k = 0;
    for (; k + 8 <= pairs; k += 8) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(yuv + 4 * k));
        // Y below 16 counts as 16: y = max(Y - 16, 0) in one saturating step.
        const __m512i src = _mm512_subs_epu8(_mm512_broadcast_i64x4(in), black);
        const __m512i y = _mm512_shuffle_epi8(src, y_lanes);
        const __m512i u = _mm512_sub_epi32(_mm512_shuffle_epi8(src, u_lanes), centre);
        const __m512i v = _mm512_sub_epi32(_mm512_shuffle_epi8(src, v_lanes), centre);

        const __m512i luma = _mm512_mullo_epi32(y, _mm512_set1_epi32(76310));
        const __m512i r = _mm512_add_epi32(luma, _mm512_mullo_epi32(v, _mm512_set1_epi32(104635)));
        const __m512i g = _mm512_add_epi32(_mm512_add_epi32(luma, _mm512_mullo_epi32(v, _mm512_set1_epi32(-53294))),
                                           _mm512_mullo_epi32(u, _mm512_set1_epi32(-25690)));
        const __m512i b = _mm512_add_epi32(luma, _mm512_mullo_epi32(u, _mm512_set1_epi32(132278)));

        // x >> 16, then saturating packs limit it to 0..255.
        const __m512i rg = _mm512_packs_epi32(_mm512_srai_epi32(r, 16), _mm512_srai_epi32(g, 16));
        const __m512i bb = _mm512_packs_epi32(_mm512_srai_epi32(b, 16), _mm512_srai_epi32(b, 16));
        const __m512i bytes =
            _mm512_permutexvar_epi32(gather_rgb, _mm512_shuffle_epi8(_mm512_packus_epi16(rg, bb), to_rgb));
        __m512i* out = reinterpret_cast<__m512i*>(row + 2 * k);
        _mm512_storeu_si512(out, _mm512_cvtepu8_epi32(_mm512_castsi512_si128(bytes)));
        _mm512_storeu_si512(out + 1, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(bytes, 1)));
        _mm512_storeu_si512(out + 2, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(bytes, 2)));
    }
    if (k < pairs) convert_yuv_row_c(yuv + 4 * k, 2 * (pairs - k), row + 2 * k);
}
