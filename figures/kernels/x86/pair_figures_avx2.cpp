// AVX2 pair figures: the SIMD128 kernel's arithmetic (see
// pair_figures_wasm_simd128.cpp) on 256-bit vectors, 8 pairs (32 bytes, one
// pair to each 32-bit lane) a step, in chunks of at most 255 steps, each
// chunk in two passes: the levels, with 8-bit counters and 16-bit sums; and
// the limits, counted only in steps where a sum has a bit of its top byte
// set, below 0 in the low half of a channel's lane and above 0xFFFFFF in
// the high half, and the same for EBU R 103's range.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include <algorithm>

#include "kernels/pair_figures.h"
#include "kernels/x86/pair_sums_avx2.h"
#include "x86/convert_yuv16_row_avx2.h"

namespace {

// Adds the levels and limits of packed 8-bit pairs, or of 16-bit planar rows, to a running
// pair_figures. For packed pairs, add_levels and then add_limits take the same chunk, and the
// vector counters are widened into 64-bit totals before the next chunk starts. A chunk may not
// grow past 255 steps: a byte counter gains at most 1 a step, and a 16-bit sum reaches at most 255
// * 255 = 65025. Pairs left over after the last whole vector go to the plain C kernels, so each
// pair is counted once.
const size_t chunk_steps = 255;

void add_bytes(__m256i counters, uint64_t totals[4]) {
    uint8_t bytes[32];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), counters);
    // A byte's place in its pair is its index modulo 4: 0 Cb, 1 first Y, 2 Cr, 3 second Y.
    for (int i = 0; i < 32; ++i) totals[i % 4] += bytes[i];
}

// The 16-bit lanes of the even bytes hold places 0 and 2 in turn, those of
// the odd bytes 1 and 3.
void add_halves(__m256i sums, int first_place, uint64_t totals[4]) {
    uint16_t lanes[16];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), sums);
    // With first_place 1, lane 0 adds to place 1, lane 1 to place 3, lane 2 to place 1 again.
    for (int i = 0; i < 16; ++i) totals[first_place + 2 * (i % 2)] += lanes[i];
}

// Adds the lanes as unsigned numbers in 64 bits, so callers must have turned their -1 masks into
// positive counts first.
uint64_t lanes_sum(__m256i v) {
    uint32_t lanes[8];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), v);
    uint64_t sum = 0;
    for (uint32_t lane : lanes) sum += lane;
    return sum;
}

// least and most are carried by the caller across chunks, since a minimum or maximum can't
// overflow; the counters and sums start at zero here and are emptied into the totals at the end,
// which is what bounds steps to 255.
void add_levels(const uint8_t* bytes, size_t steps, __m256i& least, __m256i& most, pair_figures& f) {
    const __m256i sixteen = _mm256_set1_epi8(16), one = _mm256_set1_epi8(1);
    const __m256i top = _mm256_set1_epi32(static_cast<int32_t>(0xEBF0EBF0u));  // 240 for Cb, Cr; 235 for Y
    const __m256i low_byte = _mm256_set1_epi16(0xFF);
    __m256i below = _mm256_setzero_si256(), above = below, even = below, odd = below;
    for (size_t s = 0; s < steps; ++s) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * s));
        least = _mm256_min_epu8(least, in);
        most = _mm256_max_epu8(most, in);
        // The saturating difference is 0 unless the byte is under 16, and the minimum with 1 makes
        // any difference count once: 13 gives 3, then 1; 16 gives 0.
        below = _mm256_add_epi8(below, _mm256_min_epu8(_mm256_subs_epu8(sixteen, in), one));
        // The same from the other side: a Cb of 243 gives 3, then 1, while a Y of 235 gives 0.
        above = _mm256_add_epi8(above, _mm256_min_epu8(_mm256_subs_epu8(in, top), one));
        // Bytes are summed in 16-bit lanes, the even ones by masking and the odd ones by shifting
        // down, so neither carries into the other.
        even = _mm256_add_epi16(even, _mm256_and_si256(in, low_byte));
        odd = _mm256_add_epi16(odd, _mm256_srli_epi16(in, 8));
    }
    add_bytes(below, f.below);
    add_bytes(above, f.above);
    add_halves(even, 0, f.sum);
    add_halves(odd, 1, f.sum);
}

// Each channel's sum is a luma product plus a chroma term that both pixels of the pair share. Sums
// from 0 to 0xFFFFFF have an empty top byte, and sums on either side of that range don't, so one
// test of the ORed sums decides whether a step needs counting at all.
void add_limits(const uint8_t* bytes, size_t steps, const pair_constants_avx2& k, pair_figures& f) {
    const __m256i top_byte = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)), most = _mm256_set1_epi32(0xFFFFFF);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i gamut_low = _mm256_set1_epi32(gamut_low_sum), gamut_high = _mm256_set1_epi32(gamut_high_sum);
    // A lane of counts or outside holds two counts of 16 bits. Two pixels a step add at most 2 to
    // a half, so 255 steps reach 510 and the low half never carries into the high one.
    __m256i counts[3] = {zero, zero, zero}, whole = zero;
    __m256i outside[3] = {zero, zero, zero}, outside_pixels = zero;
    size_t limited_steps = 0;
    for (size_t s = 0; s < steps; ++s) {
        const pair_sums_avx2 sum = pair_sums_of(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * s)), k);
        const __m256i luma0 = sum.luma0, luma1 = sum.luma1, terms[3] = {sum.red, sum.green, sum.blue};
        __m256i s0[3], s1[3];
        for (int c = 0; c < 3; ++c) {
            s0[c] = _mm256_add_epi32(luma0, terms[c]);
            s1[c] = _mm256_add_epi32(luma1, terms[c]);
        }
        const __m256i any0 = _mm256_or_si256(_mm256_or_si256(s0[0], s0[1]), s0[2]);
        const __m256i any1 = _mm256_or_si256(_mm256_or_si256(s1[0], s1[1]), s1[2]);
        // Skipping also leaves out the count against the gamut limits, which is right only while
        // gamut_low_sum is at most 0 and gamut_high_sum at least 0xFFFFFF.
        if (_mm256_testz_si256(_mm256_or_si256(any0, any1), top_byte)) continue;
        ++limited_steps;
        for (int c = 0; c < 3; ++c) {
            // -1 for each sum below 0 and each above 0xFFFFFF.
            const __m256i low = _mm256_add_epi32(_mm256_srai_epi32(s0[c], 31), _mm256_srai_epi32(s1[c], 31));
            const __m256i high = _mm256_add_epi32(_mm256_cmpgt_epi32(s0[c], most), _mm256_cmpgt_epi32(s1[c], most));
            // Subtracting the negative masks adds their counts: one sum below and one above in a
            // lane give -1 - 65536, and taking that away adds 0x00010001.
            counts[c] = _mm256_sub_epi32(counts[c], _mm256_add_epi32(low, _mm256_slli_epi32(high, 16)));
        }
        __m256i out0 = zero, out1 = zero;
        for (int c = 0; c < 3; ++c) {
            const __m256i low0 = _mm256_cmpgt_epi32(gamut_low, s0[c]), low1 = _mm256_cmpgt_epi32(gamut_low, s1[c]);
            const __m256i high0 = _mm256_cmpgt_epi32(s0[c], gamut_high), high1 = _mm256_cmpgt_epi32(s1[c], gamut_high);
            const __m256i low = _mm256_add_epi32(low0, low1), high = _mm256_add_epi32(high0, high1);
            outside[c] = _mm256_sub_epi32(outside[c], _mm256_add_epi32(low, _mm256_slli_epi32(high, 16)));
            // The masks are ORed over the channels so that a pixel with two or three channels
            // outside counts as one pixel.
            out0 = _mm256_or_si256(out0, _mm256_or_si256(low0, high0));
            out1 = _mm256_or_si256(out1, _mm256_or_si256(low1, high1));
        }
        outside_pixels = _mm256_sub_epi32(_mm256_sub_epi32(outside_pixels, out0), out1);
        // Counts the pixels with no limited channel, since comparing with zero marks those; the
        // limited ones are found by subtraction at the end.
        whole = _mm256_sub_epi32(whole, _mm256_cmpeq_epi32(_mm256_and_si256(any0, top_byte), zero));
        whole = _mm256_sub_epi32(whole, _mm256_cmpeq_epi32(_mm256_and_si256(any1, top_byte), zero));
    }
    const __m256i half = _mm256_set1_epi32(0xFFFF);
    for (int c = 0; c < 3; ++c) {
        f.low[c] += lanes_sum(_mm256_and_si256(counts[c], half));
        // The shift must be a logical one, bringing in zeros, for the high half to come out as a
        // plain count.
        f.high[c] += lanes_sum(_mm256_srli_epi32(counts[c], 16));
        f.gamut_low[c] += lanes_sum(_mm256_and_si256(outside[c], half));
        f.gamut_high[c] += lanes_sum(_mm256_srli_epi32(outside[c], 16));
    }
    f.out_of_gamut += lanes_sum(outside_pixels);
    // Each counted step holds 16 pixels. If one step had 13 whole pixels, 16 - 13 = 3 are clipped;
    // skipped steps enter neither number.
    f.clipped += 16 * limited_steps - lanes_sum(whole);
}

}  // namespace

void add_pair_figures_avx2(const uint8_t* pairs, size_t count, const yuv_matrix& m, pair_figures& f) {
    const pair_constants_avx2 k = pair_constants_of(m);
    // The starts give way to any byte: -1 is 255 in each unsigned byte, and 0 is the lowest
    // maximum.
    __m256i least = _mm256_set1_epi8(-1), most = _mm256_setzero_si256();
    const size_t steps = count / 8;
    for (size_t done = 0; done < steps; done += chunk_steps) {
        const size_t n = steps - done < chunk_steps ? steps - done : chunk_steps;
        add_levels(pairs + 32 * done, n, least, most, f);
        add_limits(pairs + 32 * done, n, k, f);
    }
    uint8_t least_bytes[32], most_bytes[32];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(least_bytes), least);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(most_bytes), most);
    // Levels only of pairs counted: figures of none keep their start.
    for (int i = 0; steps > 0 && i < 32; ++i) {
        // Eight lanes each hold their own extremes, folded here into the four places of a pair.
        if (least_bytes[i] < f.min[i % 4]) f.min[i % 4] = least_bytes[i];
        if (most_bytes[i] > f.max[i % 4]) f.max[i % 4] = most_bytes[i];
    }
    // The remaining 1 to 7 pairs; a count under 8 comes here whole, and a count of 0 changes
    // nothing.
    if (8 * steps < count) add_pair_figures_c(pairs + 32 * steps, count - 8 * steps, m, f);
}

// The same of 16-bit rows: eight pairs a step. Levels with 16-bit
// compares into 16-bit counters and 32-bit sums, in chunks of 4096 steps;
// the limits from the 16-bit conversion's sums, each already over
// 2^(depth - 8), counted only in steps where a sum has a bit of its top
// byte set (none lies outside either range otherwise).
void add_pair_figures16_avx2(const yuv16_row& in, size_t count, int depth, const yuv_matrix& m, pair_figures& f) {
    // The packed limit counts bound the chunk: two pixels a step give at most 8192 in a 16-bit
    // half after 4096 steps. The 32-bit level sums reach at most 4096 * 65535, also well within
    // their lanes.
    const size_t steps = count / 8, chunk = 4096;
    const int shift = depth - 8;
    const __m256i low_word = _mm256_set1_epi32(0xFFFF);
    // Y's limits in every word; Cb's in the low half, Cr's in the high.
    const __m256i black = _mm256_set1_epi16(static_cast<short>(16 << shift));
    // The 8-bit limits scaled to the depth: at 10 bits, 235 << 2 = 940 for Y and 240 << 2 = 960
    // for chroma.
    const __m256i y_top = _mm256_set1_epi16(static_cast<short>(235 << shift));
    const __m256i c_top = _mm256_set1_epi16(static_cast<short>(240 << shift));
    const __m256i top_byte = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)), most = _mm256_set1_epi32(0xFFFFFF);
    const __m256i gamut_low = _mm256_set1_epi32(gamut_low_sum), gamut_high = _mm256_set1_epi32(gamut_high_sum);
    const avx2_yuv16_constants c = avx2_yuv16_constants_of(depth, m);
    __m256i y_least = _mm256_set1_epi16(-1), y_most = _mm256_setzero_si256();
    __m256i c_least = y_least, c_most = y_most;
    const auto lanes_of = [](__m256i v, uint32_t out[8]) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v); };
    for (size_t done = 0; done < steps; done += chunk) {
        const size_t n = steps - done < chunk ? steps - done : chunk;
        const __m256i zero = _mm256_setzero_si256();
        __m256i y_below = zero, y_above = zero, c_below = zero, c_above = zero;  // 16-bit counters
        __m256i y0_sum = zero, y1_sum = zero, cb_sum = zero, cr_sum = zero;     // 32-bit sums
        __m256i limits[3] = {zero, zero, zero}, outside[3] = {zero, zero, zero};  // low in the low half, high in the high
        __m256i clipped = zero, out_of_gamut = zero;
        for (size_t s = done; s < done + n; ++s) {
            const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in.y + 16 * s));
            const __m128i cb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.cb + 8 * s));
            const __m128i cr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.cr + 8 * s));
            // Cb fills the low 128 bits and Cr the high, so one set of operations serves both; the
            // reductions below rely on this order.
            const __m256i chroma = _mm256_set_m128i(cr, cb);
            y_least = _mm256_min_epu16(y_least, y);
            y_most = _mm256_max_epu16(y_most, y);
            c_least = _mm256_min_epu16(c_least, chroma);
            c_most = _mm256_max_epu16(c_most, chroma);
            // A signed compare, unlike the unsigned minimum above, so samples and limits must stay
            // below 32768. Subtracting its -1 adds one.
            y_below = _mm256_sub_epi16(y_below, _mm256_cmpgt_epi16(black, y));
            y_above = _mm256_sub_epi16(y_above, _mm256_cmpgt_epi16(y, y_top));
            c_below = _mm256_sub_epi16(c_below, _mm256_cmpgt_epi16(black, chroma));
            c_above = _mm256_sub_epi16(c_above, _mm256_cmpgt_epi16(chroma, c_top));
            // Even words are the pairs' first Y and odd words their second, summed apart because
            // they have separate places in the figures.
            y0_sum = _mm256_add_epi32(y0_sum, _mm256_and_si256(y, low_word));
            y1_sum = _mm256_add_epi32(y1_sum, _mm256_srli_epi32(y, 16));
            cb_sum = _mm256_add_epi32(cb_sum, _mm256_cvtepu16_epi32(cb));
            cr_sum = _mm256_add_epi32(cr_sum, _mm256_cvtepu16_epi32(cr));
            const avx2_yuv16_sums t = avx2_yuv16_sums_of(in.y + 16 * s, in.cb + 8 * s, in.cr + 8 * s, c);
            const __m256i s0[3] = {t.red0, t.green0, t.blue0}, s1[3] = {t.red1, t.green1, t.blue1};
            const __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(s0[0], s0[1]), _mm256_or_si256(s0[2], s1[0])),
                                                _mm256_or_si256(s1[1], s1[2]));
            // Only the limits are skipped here; the step's levels are already added, so the level
            // code must stay above this line.
            if (_mm256_testz_si256(any, top_byte)) continue;
            __m256i limited0 = zero, limited1 = zero, out0 = zero, out1 = zero;
            for (int k = 0; k < 3; ++k) {
                const __m256i low0 = _mm256_srai_epi32(s0[k], 31), low1 = _mm256_srai_epi32(s1[k], 31);
                const __m256i high0 = _mm256_cmpgt_epi32(s0[k], most), high1 = _mm256_cmpgt_epi32(s1[k], most);
                limits[k] = _mm256_sub_epi32(limits[k], _mm256_add_epi32(_mm256_add_epi32(low0, low1),
                                                                         _mm256_slli_epi32(_mm256_add_epi32(high0, high1), 16)));
                // Needs s0[0], s0[1] and s0[2] to hold the same pixel in the same lane, as the
                // masks are joined lane by lane into one per pixel.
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
        uint32_t lanes[8];
        uint16_t words[16];
        const auto add_words = [&](__m256i v, uint64_t& even, uint64_t& odd) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), v);
            for (int i = 0; i < 16; ++i) (i % 2 == 0 ? even : odd) += words[i];
        };
        const auto add_halves = [&](__m256i v, uint64_t& low, uint64_t& high) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), v);
            for (int i = 0; i < 16; ++i) (i < 8 ? low : high) += words[i];
        };
        // Y words alternate between places 1 and 3, whereas the chroma vectors split by halves
        // into places 0 and 2.
        add_words(y_below, f.below[1], f.below[3]);
        add_words(y_above, f.above[1], f.above[3]);
        add_halves(c_below, f.below[0], f.below[2]);
        add_halves(c_above, f.above[0], f.above[2]);
        lanes_of(y0_sum, lanes);
        for (uint32_t v : lanes) f.sum[1] += v;
        lanes_of(y1_sum, lanes);
        for (uint32_t v : lanes) f.sum[3] += v;
        lanes_of(cb_sum, lanes);
        for (uint32_t v : lanes) f.sum[0] += v;
        lanes_of(cr_sum, lanes);
        for (uint32_t v : lanes) f.sum[2] += v;
        for (int k = 0; k < 3; ++k) {
            lanes_of(limits[k], lanes);
            // Unpacks the two counts: a lane of 0x00030005 adds 5 to low and 3 to high.
            for (uint32_t v : lanes) f.low[k] += v & 0xFFFF, f.high[k] += v >> 16;
            lanes_of(outside[k], lanes);
            for (uint32_t v : lanes) f.gamut_low[k] += v & 0xFFFF, f.gamut_high[k] += v >> 16;
        }
        lanes_of(clipped, lanes);
        for (uint32_t v : lanes) f.clipped += v;
        lanes_of(out_of_gamut, lanes);
        for (uint32_t v : lanes) f.out_of_gamut += v;
    }
    uint16_t least[16], greatest[16];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(least), y_least);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(greatest), y_most);
    for (int i = 0; steps > 0 && i < 16; ++i) {
        // Y extremes go by even and odd word, as the Y sums do.
        const int place = i % 2 == 0 ? 1 : 3;
        f.min[place] = std::min(f.min[place], least[i]);
        f.max[place] = std::max(f.max[place], greatest[i]);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(least), c_least);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(greatest), c_most);
    for (int i = 0; steps > 0 && i < 16; ++i) {
        // Chroma extremes go by half: the first eight words are Cb, the last eight Cr.
        const int place = i < 8 ? 0 : 2;
        f.min[place] = std::min(f.min[place], least[i]);
        f.max[place] = std::max(f.max[place], greatest[i]);
    }
    const size_t at = 8 * steps;
    // Y advances twice as far as the chroma, having two samples a pair: with 21 pairs, 16 are
    // done, and the last 5 start at Y 32 and chroma 16.
    if (at < count) add_pair_figures16_c({in.y + 2 * at, in.cb + at, in.cr + at}, count - at, depth, m, f);
}

#endif
