// AVX2 pixel limits: 16 pixels a step, two to each 32-bit lane, from the
// 16-bit conversion's sums (convert_yuv16_row_avx2.h), each already the
// accumulator over 2^(depth - 8): a pair sharing its chroma terms (4:2:2,
// 4:2:0) or two pixels each with its own (4:4:4); of 8-bit rows, from the
// 8-bit conversion's sums. Steps are counted further only where a sum has
// a bit of its top byte set (none lies outside either range otherwise),
// which in most pictures is few. A count's masks, -1 or 0 in 32-bit lanes,
// are packed by saturation to bytes, two counts to a vector (in each
// 128-bit half, eight bytes of one and eight of the other), so that one
// subtraction counts 32 masks; in chunks of 255 steps, which a byte holds.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "kernels/pixel_limits.h"
#include "kernels/x86/pair_sums_avx2.h"
#include "x86/convert_yuv16_row_avx2.h"
#include "x86/convert_yuv_row_avx2.h"

namespace {

// Byte counters, each of two counts (see above): each channel's sums
// below 0 and above 0xFFFFFF; below and above EBU R 103's range; the
// pixels limited and those outside.
struct limit_counters {
    __m256i limits[3], outside[3], pixels;
};

// A step's sums: whether any has a bit of its top byte set, and so may lie
// outside either range (a pixel's R, G or B is limited just when one of its
// sums has); the pixels' ORs, which tell it.
struct step_sums {
    __m256i s0[3], s1[3];
    __m256i any0, any1;
};

inline step_sums step_of(__m256i red0, __m256i green0, __m256i blue0, __m256i red1, __m256i green1, __m256i blue1) {
    return {{red0, green0, blue0},
            {red1, green1, blue1},
            _mm256_or_si256(_mm256_or_si256(red0, green0), blue0),
            _mm256_or_si256(_mm256_or_si256(red1, green1), blue1)};
}

inline __m256i top_byte() { return _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)); }

inline bool any_outside(const step_sums& t) { return !_mm256_testz_si256(_mm256_or_si256(t.any0, t.any1), top_byte()); }

// Two steps' masks of one count, -1 or 0 in 32-bit lanes, and two of
// another, as bytes of -1 or 0 (the first count's in the low eight bytes of
// each 128-bit half).
inline __m256i mask_bytes(__m256i a0, __m256i a1, __m256i b0, __m256i b1) {
    return _mm256_packs_epi16(_mm256_packs_epi32(a0, a1), _mm256_packs_epi32(b0, b1));
}

inline void count_step(const step_sums& t, limit_counters& c) {
    const __m256i most = _mm256_set1_epi32(0xFFFFFF);
    const __m256i gamut_low = _mm256_set1_epi32(gamut_low_sum), gamut_high = _mm256_set1_epi32(gamut_high_sum);
    const __m256i zero = _mm256_setzero_si256();
    __m256i out = zero;  // of each pixel: a channel outside EBU R 103's range, as 16-bit masks
    for (int k = 0; k < 3; ++k) {
        const __m256i low0 = _mm256_srai_epi32(t.s0[k], 31), low1 = _mm256_srai_epi32(t.s1[k], 31);
        const __m256i high0 = _mm256_cmpgt_epi32(t.s0[k], most), high1 = _mm256_cmpgt_epi32(t.s1[k], most);
        c.limits[k] = _mm256_sub_epi8(c.limits[k], mask_bytes(low0, low1, high0, high1));
        const __m256i below = _mm256_packs_epi32(_mm256_cmpgt_epi32(gamut_low, t.s0[k]), _mm256_cmpgt_epi32(gamut_low, t.s1[k]));
        const __m256i above = _mm256_packs_epi32(_mm256_cmpgt_epi32(t.s0[k], gamut_high), _mm256_cmpgt_epi32(t.s1[k], gamut_high));
        c.outside[k] = _mm256_sub_epi8(c.outside[k], _mm256_packs_epi16(below, above));
        out = _mm256_or_si256(out, _mm256_or_si256(below, above));
    }
    const __m256i limited0 = _mm256_xor_si256(_mm256_cmpeq_epi32(_mm256_and_si256(t.any0, top_byte()), zero), _mm256_set1_epi32(-1));
    const __m256i limited1 = _mm256_xor_si256(_mm256_cmpeq_epi32(_mm256_and_si256(t.any1, top_byte()), zero), _mm256_set1_epi32(-1));
    c.pixels = _mm256_sub_epi8(c.pixels, _mm256_packs_epi16(_mm256_packs_epi32(limited0, limited1), out));
}

limit_counters no_counters() {
    const __m256i zero = _mm256_setzero_si256();
    return {{zero, zero, zero}, {zero, zero, zero}, zero};
}

// A counter's two counts: the sums of the bytes of each 64-bit quarter, the
// first count's in the even quarters.
void add_counts(__m256i counter, uint64_t& first, uint64_t& second) {
    uint64_t quarters[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(quarters), _mm256_sad_epu8(counter, _mm256_setzero_si256()));
    first += quarters[0] + quarters[2];
    second += quarters[1] + quarters[3];
}

void add_counters(const limit_counters& c, pixel_limits& f) {
    for (int k = 0; k < 3; ++k) {
        add_counts(c.limits[k], f.low[k], f.high[k]);
        add_counts(c.outside[k], f.gamut_low[k], f.gamut_high[k]);
    }
    add_counts(c.pixels, f.clipped, f.out_of_gamut);
}

template <bool full>
void add_limits_avx2(const yuv16_row& in, size_t pixels, int depth, const yuv_matrix& m, pixel_limits& f) {
    const size_t steps = pixels / 16, chunk = 255;
    const avx2_yuv16_constants c = avx2_yuv16_constants_of(depth, m);
    for (size_t done = 0; done < steps; done += chunk) {
        const size_t n = steps - done < chunk ? steps - done : chunk;
        limit_counters counters = no_counters();
        bool counted = false;  // a step was counted: the counters hold something
        for (size_t s = done; s < done + n; ++s) {
            const avx2_yuv16_sums t = full ? avx2_yuv444_sums_of(in.y + 16 * s, in.cb + 16 * s, in.cr + 16 * s, c)
                                           : avx2_yuv16_sums_of(in.y + 16 * s, in.cb + 8 * s, in.cr + 8 * s, c);
            const step_sums sums = step_of(t.red0, t.green0, t.blue0, t.red1, t.green1, t.blue1);
            if (!any_outside(sums)) continue;
            counted = true;
            count_step(sums, counters);
        }
        if (counted) add_counters(counters, f);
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

// 8-bit rows: 8 pairs a step, packed into the converter's UYVY lanes and
// summed as its AVX2 kernel sums them.
void add_pair_limits8_avx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t pairs, const yuv_matrix& m,
                           pixel_limits& f) {
    const avx2_pair_constants c = avx2_pair_constants_of(m);
    const size_t steps = pairs / 8, chunk = 255;
    for (size_t done = 0; done < steps; done += chunk) {
        const size_t n = steps - done < chunk ? steps - done : chunk;
        limit_counters counters = no_counters();
        bool counted = false;
        for (size_t s = done; s < done + n; ++s) {
            const avx2_pair_sums t = avx2_pair_sums_of(uyvy_lanes_of(y + 16 * s, cb + 8 * s, cr + 8 * s), c);
            const step_sums sums = step_of(t.red0, t.green0, t.blue0, t.red1, t.green1, t.blue1);
            if (!any_outside(sums)) continue;
            counted = true;
            count_step(sums, counters);
        }
        if (counted) add_counters(counters, f);
    }
    const size_t at = 8 * steps;
    if (at < pairs) add_pair_limits8_c(y + 2 * at, cb + at, cr + at, pairs - at, m, f);
}

#endif
