// AVX2 pixel limits: 16 pixels a step, two to each 32-bit lane, from the
// 16-bit conversion's sums (convert_yuv16_row_avx2.h), each already the
// accumulator over 2^(depth - 8): a pair sharing its chroma terms (4:2:2,
// 4:2:0) or two pixels each with its own (4:4:4). Steps are counted
// further only where a sum has a bit of its top byte set (none lies outside
// either range otherwise), which in most pictures is few: below 0 in the
// low half of a channel's lane and above 0xFFFFFF in its high half, and
// the same for EBU R 103's range, in chunks of 4096 steps, whose counts
// cannot pass 16 bits.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "kernels/pixel_limits.h"
#include "x86/convert_yuv16_row_avx2.h"

namespace {

template <bool full>
void add_limits_avx2(const yuv16_row& in, size_t pixels, int depth, const yuv_matrix& m, pixel_limits& f) {
    const size_t steps = pixels / 16, chunk = 4096;
    const __m256i top_byte = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)), most = _mm256_set1_epi32(0xFFFFFF);
    const __m256i gamut_low = _mm256_set1_epi32(gamut_low_sum), gamut_high = _mm256_set1_epi32(gamut_high_sum);
    const avx2_yuv16_constants c = avx2_yuv16_constants_of(depth, m);
    uint32_t lanes[8];
    const auto lanes_of = [&](__m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), v); };
    for (size_t done = 0; done < steps; done += chunk) {
        const size_t n = steps - done < chunk ? steps - done : chunk;
        const __m256i zero = _mm256_setzero_si256();
        __m256i limits[3] = {zero, zero, zero}, outside[3] = {zero, zero, zero};  // low in the low half, high in the high
        __m256i clipped = zero, out_of_gamut = zero;
        for (size_t s = done; s < done + n; ++s) {
            const avx2_yuv16_sums t = full ? avx2_yuv444_sums_of(in.y + 16 * s, in.cb + 16 * s, in.cr + 16 * s, c)
                                           : avx2_yuv16_sums_of(in.y + 16 * s, in.cb + 8 * s, in.cr + 8 * s, c);
            const __m256i s0[3] = {t.red0, t.green0, t.blue0}, s1[3] = {t.red1, t.green1, t.blue1};
            const __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(s0[0], s0[1]), _mm256_or_si256(s0[2], s1[0])),
                                                _mm256_or_si256(s1[1], s1[2]));
            if (_mm256_testz_si256(any, top_byte)) continue;
            __m256i limited0 = zero, limited1 = zero, out0 = zero, out1 = zero;
            for (int k = 0; k < 3; ++k) {
                const __m256i low0 = _mm256_srai_epi32(s0[k], 31), low1 = _mm256_srai_epi32(s1[k], 31);
                const __m256i high0 = _mm256_cmpgt_epi32(s0[k], most), high1 = _mm256_cmpgt_epi32(s1[k], most);
                limits[k] = _mm256_sub_epi32(limits[k], _mm256_add_epi32(_mm256_add_epi32(low0, low1),
                                                                         _mm256_slli_epi32(_mm256_add_epi32(high0, high1), 16)));
                limited0 = _mm256_or_si256(limited0, _mm256_or_si256(low0, high0));
                limited1 = _mm256_or_si256(limited1, _mm256_or_si256(low1, high1));
                const __m256i below0 = _mm256_cmpgt_epi32(gamut_low, s0[k]), below1 = _mm256_cmpgt_epi32(gamut_low, s1[k]);
                const __m256i above0 = _mm256_cmpgt_epi32(s0[k], gamut_high), above1 = _mm256_cmpgt_epi32(s1[k], gamut_high);
                outside[k] = _mm256_sub_epi32(outside[k], _mm256_add_epi32(_mm256_add_epi32(below0, below1),
                                                                           _mm256_slli_epi32(_mm256_add_epi32(above0, above1), 16)));
                out0 = _mm256_or_si256(out0, _mm256_or_si256(below0, above0));
                out1 = _mm256_or_si256(out1, _mm256_or_si256(below1, above1));
            }
            clipped = _mm256_sub_epi32(_mm256_sub_epi32(clipped, limited0), limited1);
            out_of_gamut = _mm256_sub_epi32(_mm256_sub_epi32(out_of_gamut, out0), out1);
        }
        for (int k = 0; k < 3; ++k) {
            lanes_of(limits[k]);
            for (uint32_t v : lanes) f.low[k] += v & 0xFFFF, f.high[k] += v >> 16;
            lanes_of(outside[k]);
            for (uint32_t v : lanes) f.gamut_low[k] += v & 0xFFFF, f.gamut_high[k] += v >> 16;
        }
        lanes_of(clipped);
        for (uint32_t v : lanes) f.clipped += v;
        lanes_of(out_of_gamut);
        for (uint32_t v : lanes) f.out_of_gamut += v;
    }
    const size_t at = 16 * steps, chroma = full ? at : at / 2;
    if (at == pixels) return;
    const yuv16_row rest = {in.y + at, in.cb + chroma, in.cr + chroma};
    if (full) add_pixel_limits444_c(rest, pixels - at, depth, m, f);
    else add_pair_limits16_c(rest, (pixels - at) / 2, depth, m, f);
}

}  // namespace

void add_pair_limits16_avx2(const yuv16_row& in, size_t pairs, int depth, const yuv_matrix& m, pixel_limits& f) {
    add_limits_avx2<false>(in, 2 * pairs, depth, m, f);
}

void add_pixel_limits444_avx2(const yuv16_row& in, size_t count, int depth, const yuv_matrix& m, pixel_limits& f) {
    add_limits_avx2<true>(in, count, depth, m, f);
}

#endif
