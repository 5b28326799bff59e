// AVX2 levels: 32 bytes or 16 samples a step. Least and greatest by lane;
// the counts under black and over the top from saturating differences
// (bytes) or compares (16-bit), in counters of the lane's width, in chunks
// that cannot overflow them; the sums of bytes by sum of absolute
// differences against 0, of 16-bit samples by multiply-adds into 32 bits.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include <algorithm>

#include "kernels/plane_levels.h"

namespace {

// The least and greatest of 32 bytes, folded by halves.
void take_extremes8(__m256i least, __m256i most, level_sums& out) {
    // The 256-bit register is folded across its two 128-bit halves first, because the byte shifts
    // that follow work on 128 bits.
    __m128i low = _mm_min_epu8(_mm256_castsi256_si128(least), _mm256_extracti128_si256(least, 1));
    __m128i high = _mm_max_epu8(_mm256_castsi256_si128(most), _mm256_extracti128_si256(most, 1));
    // Each shift brings zeros into the top bytes, which spoils the minimum there. Only the bytes
    // that the next fold still reads have to be right, and in the end that is byte 0 alone.
    low = _mm_min_epu8(low, _mm_srli_si128(low, 8));
    high = _mm_max_epu8(high, _mm_srli_si128(high, 8));
    low = _mm_min_epu8(low, _mm_srli_si128(low, 4));
    high = _mm_max_epu8(high, _mm_srli_si128(high, 4));
    low = _mm_min_epu8(low, _mm_srli_si128(low, 2));
    high = _mm_max_epu8(high, _mm_srli_si128(high, 2));
    low = _mm_min_epu8(low, _mm_srli_si128(low, 1));
    high = _mm_max_epu8(high, _mm_srli_si128(high, 1));
    // The mask drops the three neighbouring bytes that come along with byte 0. Merging with out
    // keeps what earlier calls found.
    out.least = std::min<uint32_t>(out.least, static_cast<uint32_t>(_mm_cvtsi128_si32(low) & 0xFF));
    out.most = std::max<uint32_t>(out.most, static_cast<uint32_t>(_mm_cvtsi128_si32(high) & 0xFF));
}

// The sum of 32 byte counters.
uint64_t bytes_sum(__m256i v) {
    // Gives four 64-bit sums of eight bytes each, at most 8 * 255 = 2040, so adding them cannot
    // overflow.
    const __m256i sums = _mm256_sad_epu8(v, _mm256_setzero_si256());
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(half)) + static_cast<uint64_t>(_mm_extract_epi64(half, 1));
}

// T and lanes must fill exactly 32 bytes, as uint16_t and 16 do, since each store writes a whole
// register into its array.
template <typename T, size_t lanes>
void take_extremes(__m256i least, __m256i most, level_sums& out) {
    T low[lanes], high[lanes];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(low), least);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(high), most);
    for (size_t i = 0; i < lanes; ++i) {
        out.least = std::min<uint32_t>(out.least, low[i]);
        out.most = std::max<uint32_t>(out.most, high[i]);
    }
}

template <typename T, size_t lanes>
uint64_t lanes_sum(__m256i v) {
    T all[lanes];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(all), v);
    uint64_t sum = 0;
    for (T lane : all) sum += lane;
    return sum;
}

}  // namespace

void add_levels8_avx2(const uint8_t* samples, size_t count, int black, int top, level_sums& out) {
    // A step adds at most 1 to each byte counter, so 255 steps just fit; a 256th could wrap a
    // counter to 0.
    const size_t steps = count / 32, chunk = 255;
    const __m256i black_bytes = _mm256_set1_epi8(static_cast<char>(black)), top_bytes = _mm256_set1_epi8(static_cast<char>(top));
    const __m256i one = _mm256_set1_epi8(1), zero = _mm256_setzero_si256();
    // 255 and 0 are the neutral starts of an unsigned minimum and maximum.
    __m256i least = _mm256_set1_epi8(-1), most = zero, sums = zero;
    for (size_t done = 0; done < steps; done += chunk) {
        const size_t n = std::min(chunk, steps - done);
        __m256i below = zero, above = zero;
        for (size_t s = done; s < done + n; ++s) {
            const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + 32 * s));
            least = _mm256_min_epu8(least, in);
            most = _mm256_max_epu8(most, in);
            // Counts strictly below black: with black 16, a sample of 10 leaves 6, cut to 1, while
            // 16 or more saturates to 0.
            below = _mm256_add_epi8(below, _mm256_min_epu8(_mm256_subs_epu8(black_bytes, in), one));
            above = _mm256_add_epi8(above, _mm256_min_epu8(_mm256_subs_epu8(in, top_bytes), one));
            // These lanes are 64 bits wide and grow by at most 2040 a step, so they run on across
            // chunks, unlike the byte counters.
            sums = _mm256_add_epi64(sums, _mm256_sad_epu8(in, zero));
        }
        out.below += bytes_sum(below);
        out.above += bytes_sum(above);
    }
    // Without a step the lanes still hold their starting values, which are no samples.
    if (steps > 0) take_extremes8(least, most, out);
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    out.sum += static_cast<uint64_t>(_mm_cvtsi128_si64(half)) + static_cast<uint64_t>(_mm_extract_epi64(half, 1));
    out.count += 32 * steps;
    // Of 100 samples, 3 steps take 96 and the plain kernel adds the last 4 to the same out.
    if (32 * steps < count) add_levels8_c(samples + 32 * steps, count - 32 * steps, black, top, out);
}

void add_levels16_avx2(const uint16_t* samples, size_t count, int black, int top, level_sums& out) {
    // A 16-bit counter gains at most 1 a step, far from its limit at 4096. A sum lane gains two
    // samples a step: at 10 bits, 2 * 1023 * 4096 = 8380416.
    const size_t steps = count / 16, chunk = 4096;
    const __m256i black_words = _mm256_set1_epi16(static_cast<short>(black)), top_words = _mm256_set1_epi16(static_cast<short>(top));
    const __m256i ones = _mm256_set1_epi16(1), zero = _mm256_setzero_si256();
    __m256i least = _mm256_set1_epi16(-1), most = zero;
    for (size_t done = 0; done < steps; done += chunk) {
        const size_t n = std::min(chunk, steps - done);
        __m256i below = zero, above = zero, sums = zero;
        for (size_t s = done; s < done + n; ++s) {
            const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + 16 * s));
            least = _mm256_min_epu16(least, in);
            most = _mm256_max_epu16(most, in);
            // A true compare is -1 in its lane, so subtracting it adds one. This compare and the
            // multiply-add below are signed: samples, black and top have to stay under 32768.
            below = _mm256_sub_epi16(below, _mm256_cmpgt_epi16(black_words, in));
            above = _mm256_sub_epi16(above, _mm256_cmpgt_epi16(in, top_words));
            sums = _mm256_add_epi32(sums, _mm256_madd_epi16(in, ones));
        }
        out.below += lanes_sum<uint16_t, 16>(below);
        out.above += lanes_sum<uint16_t, 16>(above);
        // The 32-bit sums are emptied into the 64-bit total with every chunk, as they start again
        // from zero in the next.
        out.sum += lanes_sum<uint32_t, 8>(sums);
    }
    if (steps > 0) take_extremes<uint16_t, 16>(least, most, out);
    out.count += 16 * steps;
    if (16 * steps < count) add_levels16_c(samples + 16 * steps, count - 16 * steps, black, top, out);
}

#endif
