// AVX-512BW pair figures: the AVX2 kernel's arithmetic (see
// pair_figures_avx2.cpp) on 512-bit vectors, 16 pairs (64 bytes, one pair
// to each 32-bit lane) a step, in chunks of at most 255 steps. The limits
// compare into masks, and each mask adds one to its lanes' counters: below
// 0 (or EBU R 103's least) in a channel's low half, above 0xFFFFFF (or its
// most) in the high half.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "kernels/pair_figures.h"

namespace {

// Goes over each chunk of packed pairs twice, first for levels and then for limits, and adds both
// to a running pair_figures; what doesn't fill a 64-byte vector is handed to the AVX2 kernel. The
// 255 is the most that a byte counter gaining 1 a step can hold, and it keeps the 16-bit level
// sums at 65025 or less. Minima and maxima live in the caller for the whole row, while counters
// start afresh with each chunk. Limited and out-of-gamut pixels are counted from mask bits,
// straight into 64-bit integers.
const size_t chunk_steps = 255;

// Shifts through the zero-masking forms: GCC 12 takes the plain forms'
// undefined source vector for a read of an uninitialised one, and warns.
template <unsigned bits>
inline __m512i right_32(__m512i v) { return _mm512_maskz_srli_epi32(static_cast<__mmask16>(0xFFFF), v, bits); }
// The mask has every bit set, so no lane is zeroed; there are 32 lanes of 16 bits here, against 16
// lanes above. The distance is a template argument because the intrinsic takes it as an immediate.
template <unsigned bits>
inline __m512i right_16(__m512i v) { return _mm512_maskz_srli_epi16(static_cast<__mmask32>(0xFFFFFFFFu), v, bits); }

// The terms of a pair's sums: a luma product for each of its two pixels, and one chroma term a
// channel that both share. A channel's sum is one luma plus one term.
struct pair_sums_avx512 {
    __m512i luma0, luma1, red, green, blue;
};

// The matrix's coefficients in every lane (green's negated).
struct pair_constants_avx512 {
    // The initialiser in pair_constants_of fills these by position, so the two orders must agree.
    __m512i luma, red_v, green_v, green_u, blue_u;
};
inline pair_constants_avx512 pair_constants_of(const yuv_matrix& m) {
    return {_mm512_set1_epi32(m.luma.value), _mm512_set1_epi32(m.red_v.value), _mm512_set1_epi32(-m.green_v.value),
            _mm512_set1_epi32(-m.green_u.value), _mm512_set1_epi32(m.blue_u.value)};
}

// As pair_sums_avx2.h gives them, for sixteen pairs.
inline pair_sums_avx512 pair_sums_of(__m512i in, const pair_constants_avx512& k) {
    const __m512i byte = _mm512_set1_epi32(0xFF), centre = _mm512_set1_epi32(128);
    // Takes 16 from the Y bytes only, as the chroma bytes of the constant are 0. Saturation holds
    // a Y under 16 at black: 10 becomes 0, not -6.
    const __m512i above_black = _mm512_subs_epu8(in, _mm512_set1_epi32(0x10001000));
    // Chroma becomes signed, from -128 to 127; it must be widened to 32 bits before the
    // subtraction, or it would wrap within its byte.
    const __m512i u = _mm512_sub_epi32(_mm512_and_si512(in, byte), centre);
    const __m512i v = _mm512_sub_epi32(_mm512_and_si512(right_32<16>(in), byte), centre);
    const __m512i y0 = _mm512_and_si512(right_32<8>(above_black), byte);
    // The topmost byte needs no mask, since the shift brings in zeros above it.
    const __m512i y1 = right_32<24>(above_black);
    return {_mm512_mullo_epi32(y0, k.luma), _mm512_mullo_epi32(y1, k.luma), _mm512_mullo_epi32(v, k.red_v),
            _mm512_add_epi32(_mm512_mullo_epi32(v, k.green_v), _mm512_mullo_epi32(u, k.green_u)),
            _mm512_mullo_epi32(u, k.blue_u)};
}

void add_bytes(__m512i counters, uint64_t totals[4]) {
    uint8_t bytes[64];
    _mm512_storeu_si512(bytes, counters);
    for (int i = 0; i < 64; ++i) totals[i % 4] += bytes[i];
}

// The 16-bit lanes of the even bytes hold places 0 and 2 in turn, those of
// the odd bytes 1 and 3.
void add_halves(__m512i sums, int first_place, uint64_t totals[4]) {
    // Every sum must be stored before its 16-bit lanes can overflow, hence once a chunk.
    uint16_t lanes[32];
    _mm512_storeu_si512(lanes, sums);
    for (int i = 0; i < 32; ++i) totals[first_place + 2 * (i % 2)] += lanes[i];
}

// Takes the lanes as unsigned and adds in 64 bits; the packed counts must be split into halves
// before they come here.
uint64_t lanes_sum(__m512i v) {
    uint32_t lanes[16];
    _mm512_storeu_si512(lanes, v);
    uint64_t sum = 0;
    for (uint32_t lane : lanes) sum += lane;
    return sum;
}

// Reads steps * 64 bytes, and widens least and most without resetting them, so they cover all the
// chunks so far.
void add_levels(const uint8_t* bytes, size_t steps, __m512i& least, __m512i& most, pair_figures& f) {
    const __m512i sixteen = _mm512_set1_epi8(16), one = _mm512_set1_epi8(1);
    const __m512i top = _mm512_set1_epi32(static_cast<int32_t>(0xEBF0EBF0u));  // 240 for Cb, Cr; 235 for Y
    const __m512i low_byte = _mm512_set1_epi16(0xFF);
    __m512i below = _mm512_setzero_si512(), above = below, even = below, odd = below;
    for (size_t s = 0; s < steps; ++s) {
        const __m512i in = _mm512_loadu_si512(bytes + 64 * s);
        least = _mm512_min_epu8(least, in);
        most = _mm512_max_epu8(most, in);
        // Gives exactly 1 for a byte under 16 and 0 otherwise: 5 leaves 11, cut to 1. The next
        // line does the same above the upper limits.
        below = _mm512_add_epi8(below, _mm512_min_epu8(_mm512_subs_epu8(sixteen, in), one));
        above = _mm512_add_epi8(above, _mm512_min_epu8(_mm512_subs_epu8(in, top), one));
        even = _mm512_add_epi16(even, _mm512_and_si512(in, low_byte));
        odd = _mm512_add_epi16(odd, right_16<8>(in));
    }
    add_bytes(below, f.below);
    add_bytes(above, f.above);
    add_halves(even, 0, f.sum);
    add_halves(odd, 1, f.sum);
}

void add_limits(const uint8_t* bytes, size_t steps, const pair_constants_avx512& k, pair_figures& f) {
    const __m512i top_byte = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u)), most = _mm512_set1_epi32(0xFFFFFF);
    // Adding high_one raises the count in a lane's upper half without touching the lower, which
    // stays at 510 or less in a chunk.
    const __m512i zero = _mm512_setzero_si512(), low_one = _mm512_set1_epi32(1), high_one = _mm512_set1_epi32(1 << 16);
    const __m512i gamut_low = _mm512_set1_epi32(gamut_low_sum), gamut_high = _mm512_set1_epi32(gamut_high_sum);
    __m512i counts[3] = {zero, zero, zero}, outside[3] = {zero, zero, zero};
    uint64_t limited = 0, out_of_gamut = 0;
    for (size_t s = 0; s < steps; ++s) {
        const pair_sums_avx512 sum = pair_sums_of(_mm512_loadu_si512(bytes + 64 * s), k);
        const __m512i terms[3] = {sum.red, sum.green, sum.blue};
        __m512i s0[3], s1[3];
        for (int c = 0; c < 3; ++c) {
            s0[c] = _mm512_add_epi32(sum.luma0, terms[c]);
            s1[c] = _mm512_add_epi32(sum.luma1, terms[c]);
        }
        const __m512i any0 = _mm512_or_si512(_mm512_or_si512(s0[0], s0[1]), s0[2]);
        const __m512i any1 = _mm512_or_si512(_mm512_or_si512(s1[0], s1[1]), s1[2]);
        // A mask bit stands for one pixel: set when the OR of its three sums has a top-byte bit,
        // which is when at least one channel is below 0 or above 0xFFFFFF.
        const __mmask16 limited0 = _mm512_test_epi32_mask(any0, top_byte), limited1 = _mm512_test_epi32_mask(any1, top_byte);
        // Steps without a limited pixel end here, so the gamut limits must lie at or beyond 0 and
        // 0xFFFFFF for none to be missed.
        if ((limited0 | limited1) == 0) continue;
        limited += static_cast<uint64_t>(__builtin_popcount(limited0) + __builtin_popcount(limited1));
        __mmask16 out0 = 0, out1 = 0;
        for (int c = 0; c < 3; ++c) {
            const __mmask16 low0 = _mm512_cmplt_epi32_mask(s0[c], zero), low1 = _mm512_cmplt_epi32_mask(s1[c], zero);
            const __mmask16 high0 = _mm512_cmpgt_epi32_mask(s0[c], most), high1 = _mm512_cmpgt_epi32_mask(s1[c], most);
            // Lanes with a clear mask bit keep their old count. The two pixels of a pair share a
            // lane, so each needs its own addition; joining their masks would count two as one.
            counts[c] = _mm512_mask_add_epi32(counts[c], low0, counts[c], low_one);
            counts[c] = _mm512_mask_add_epi32(counts[c], low1, counts[c], low_one);
            counts[c] = _mm512_mask_add_epi32(counts[c], high0, counts[c], high_one);
            counts[c] = _mm512_mask_add_epi32(counts[c], high1, counts[c], high_one);
            const __mmask16 under0 = _mm512_cmplt_epi32_mask(s0[c], gamut_low);
            const __mmask16 under1 = _mm512_cmplt_epi32_mask(s1[c], gamut_low);
            const __mmask16 over0 = _mm512_cmpgt_epi32_mask(s0[c], gamut_high);
            const __mmask16 over1 = _mm512_cmpgt_epi32_mask(s1[c], gamut_high);
            outside[c] = _mm512_mask_add_epi32(outside[c], under0, outside[c], low_one);
            outside[c] = _mm512_mask_add_epi32(outside[c], under1, outside[c], low_one);
            outside[c] = _mm512_mask_add_epi32(outside[c], over0, outside[c], high_one);
            outside[c] = _mm512_mask_add_epi32(outside[c], over1, outside[c], high_one);
            // Collects the channels into one bit a pixel, so that a pixel outside in both red and
            // blue adds one to the popcount below. The cast is there because the OR of masks is an
            // int.
            out0 = static_cast<__mmask16>(out0 | under0 | over0);
            out1 = static_cast<__mmask16>(out1 | under1 | over1);
        }
        out_of_gamut += static_cast<uint64_t>(__builtin_popcount(out0) + __builtin_popcount(out1));
    }
    const __m512i half = _mm512_set1_epi32(0xFFFF);
    for (int c = 0; c < 3; ++c) {
        // Separates the packed counts, low half by mask and high half by shift, before the lanes
        // are added.
        f.low[c] += lanes_sum(_mm512_and_si512(counts[c], half));
        f.high[c] += lanes_sum(right_32<16>(counts[c]));
        f.gamut_low[c] += lanes_sum(_mm512_and_si512(outside[c], half));
        f.gamut_high[c] += lanes_sum(right_32<16>(outside[c]));
    }
    f.out_of_gamut += out_of_gamut;
    f.clipped += limited;
}

}  // namespace

void add_pair_figures_avx512bw(const uint8_t* pairs, size_t count, const yuv_matrix& m, pair_figures& f) {
    const pair_constants_avx512 k = pair_constants_of(m);
    // Unsigned 255 and 0, so that the first vector replaces both.
    __m512i least = _mm512_set1_epi8(-1), most = _mm512_setzero_si512();
    const size_t steps = count / 16;
    for (size_t done = 0; done < steps; done += chunk_steps) {
        const size_t n = steps - done < chunk_steps ? steps - done : chunk_steps;
        add_levels(pairs + 64 * done, n, least, most, f);
        add_limits(pairs + 64 * done, n, k, f);
    }
    uint8_t least_bytes[64], most_bytes[64];
    _mm512_storeu_si512(least_bytes, least);
    _mm512_storeu_si512(most_bytes, most);
    // Levels only of pairs counted: figures of none keep their start.
    for (int i = 0; steps > 0 && i < 64; ++i) {
        // Sixteen lanes are folded into the four places, and only a more extreme value replaces
        // what earlier calls left.
        if (least_bytes[i] < f.min[i % 4]) f.min[i % 4] = least_bytes[i];
        if (most_bytes[i] > f.max[i % 4]) f.max[i % 4] = most_bytes[i];
    }
    // At most 15 pairs remain. Of 45 pairs, 32 are done here, 8 of the other 13 take one AVX2
    // step, and the last 5 go on to the C kernel.
    if (16 * steps < count) add_pair_figures_avx2(pairs + 64 * steps, count - 16 * steps, m, f);
}

#endif
