// AVX2 SSIM blocks: 8 pixel pairs (32 bytes) of each of the four rows a
// step, giving 4 blocks of Y and 2 each of Cb and Cr. Y sits in the odd
// bytes: a 16-bit shift gives one sample a 16-bit lane, and one multiply-add
// sums two neighbours' products into a 32-bit lane. Cb and Cr take the even
// bytes in turn: each pair's Cb (or Cr) alone in a 32-bit lane, so that the
// multiply-add gives its product alone. The four rows are added lane by
// lane, then neighbouring lanes into blocks (two for Y, four for Cb and Cr),
// which come out in the order of the record: a, b, a^2 + b^2, a b.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "kernels/ssim_blocks.h"

static_assert(sizeof(ssim_block) == 16, "a block's four sums are stored as one 128-bit lane");

namespace {

struct sums {
    __m256i a, b, squares, product;
};

inline void add(sums& s, __m256i pa, __m256i pb, __m256i one) {
    s.a = _mm256_add_epi32(s.a, _mm256_madd_epi16(pa, one));
    s.b = _mm256_add_epi32(s.b, _mm256_madd_epi16(pb, one));
    s.squares = _mm256_add_epi32(s.squares, _mm256_add_epi32(_mm256_madd_epi16(pa, pa), _mm256_madd_epi16(pb, pb)));
    s.product = _mm256_add_epi32(s.product, _mm256_madd_epi16(pa, pb));
}

}  // namespace

void ssim_blocks_avx2(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int pairs, ssim_block* y,
                      ssim_block* cb, ssim_block* cr) {
    const __m256i low_byte = _mm256_set1_epi16(0xFF), low_half = _mm256_set1_epi32(0xFFFF);
    const __m256i ones = _mm256_set1_epi16(1);
    const int steps = pairs / 8;
    for (int k = 0; k < steps; ++k) {
        const __m256i zero = _mm256_setzero_si256();
        sums luma = {zero, zero, zero, zero}, blue = luma, red = luma;
        for (size_t r = 0; r < 4; ++r) {
            const size_t at = 32 * static_cast<size_t>(k);
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + r * a_stride + at));
            const __m256i z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + r * b_stride + at));
            add(luma, _mm256_srli_epi16(x, 8), _mm256_srli_epi16(z, 8), ones);
            const __m256i cx = _mm256_and_si256(x, low_byte), cz = _mm256_and_si256(z, low_byte);
            add(blue, _mm256_and_si256(cx, low_half), _mm256_and_si256(cz, low_half), ones);
            add(red, _mm256_srli_epi32(cx, 16), _mm256_srli_epi32(cz, 16), ones);
        }
        // Y: lanes 2 j and 2 j + 1 make block j of each 128-bit half.
        const __m256i ab = _mm256_hadd_epi32(luma.a, luma.b);              // a0 a1 b0 b1 | a2 a3 b2 b3
        const __m256i sp = _mm256_hadd_epi32(luma.squares, luma.product);  // s0 s1 p0 p1 | s2 s3 p2 p3
        const __m256i low = _mm256_unpacklo_epi32(ab, sp), high = _mm256_unpackhi_epi32(ab, sp);  // a s a s, b p b p
        const __m256i even = _mm256_unpacklo_epi32(low, high);  // block 0 | block 2
        const __m256i odd = _mm256_unpackhi_epi32(low, high);   // block 1 | block 3
        ssim_block* out = y + 4 * k;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(even));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 1), _mm256_castsi256_si128(odd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2), _mm256_extracti128_si256(even, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3), _mm256_extracti128_si256(odd, 1));
        // Cb and Cr: the four lanes of each 128-bit half make a block.
        const sums* chroma[2] = {&blue, &red};
        ssim_block* outs[2] = {cb + 2 * k, cr + 2 * k};
        for (int c = 0; c < 2; ++c) {
            const __m256i blocks = _mm256_hadd_epi32(_mm256_hadd_epi32(chroma[c]->a, chroma[c]->b),
                                                     _mm256_hadd_epi32(chroma[c]->squares, chroma[c]->product));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(outs[c]), blocks);
        }
    }
    if (8 * steps < pairs)
        ssim_blocks_c(a + 32 * steps, a_stride, b + 32 * steps, b_stride, pairs - 8 * steps, y + 4 * steps,
                      cb + 2 * steps, cr + 2 * steps);
}

namespace {

// Four blocks from sums whose lanes 2 j and 2 j + 1 of each 128-bit half
// make block j: the first block of each half, then the second.
inline void blocks_of_lane_pairs(const sums& s, __m256i& even, __m256i& odd) {
    const __m256i ab = _mm256_hadd_epi32(s.a, s.b);              // a0 a1 b0 b1 | a2 a3 b2 b3
    const __m256i sp = _mm256_hadd_epi32(s.squares, s.product);  // s0 s1 p0 p1 | s2 s3 p2 p3
    const __m256i low = _mm256_unpacklo_epi32(ab, sp), high = _mm256_unpackhi_epi32(ab, sp);
    even = _mm256_unpacklo_epi32(low, high);
    odd = _mm256_unpackhi_epi32(low, high);
}

}  // namespace

// The same of 16-bit rows: 8 pairs of each of the four rows a step, 16
// samples of Y (4 blocks) and 8 each of Cb and Cr (2 blocks each, Cb in the
// low half of a vector and Cr in the high), each sample a 16-bit lane as Y
// is above.
void ssim_blocks16_avx2(const yuv16_row& a, const yuv16_row& b, size_t y_stride, size_t c_stride, int pairs,
                        ssim_block* y, ssim_block* cb, ssim_block* cr) {
    const __m256i ones = _mm256_set1_epi16(1);
    const int steps = pairs / 8;
    for (int k = 0; k < steps; ++k) {
        const __m256i zero = _mm256_setzero_si256();
        sums luma = {zero, zero, zero, zero}, chroma = luma;
        const size_t at = static_cast<size_t>(k);
        for (size_t r = 0; r < 4; ++r) {
            const size_t yr = r * y_stride + 16 * at, cr_at = r * c_stride + 8 * at;
            add(luma, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a.y + yr)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.y + yr)), ones);
            const __m256i ca = _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a.cr + cr_at)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.cb + cr_at)));
            const __m256i cz = _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.cr + cr_at)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.cb + cr_at)));
            add(chroma, ca, cz, ones);
        }
        __m256i even, odd;
        blocks_of_lane_pairs(luma, even, odd);
        ssim_block* out = y + 4 * k;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(even));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 1), _mm256_castsi256_si128(odd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2), _mm256_extracti128_si256(even, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3), _mm256_extracti128_si256(odd, 1));
        blocks_of_lane_pairs(chroma, even, odd);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cb + 2 * k), _mm256_castsi256_si128(even));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cb + 2 * k + 1), _mm256_castsi256_si128(odd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cr + 2 * k), _mm256_extracti128_si256(even, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cr + 2 * k + 1), _mm256_extracti128_si256(odd, 1));
    }
    const size_t done = 8 * static_cast<size_t>(steps);
    if (8 * steps < pairs)
        ssim_blocks16_c({a.y + 2 * done, a.cb + done, a.cr + done}, {b.y + 2 * done, b.cb + done, b.cr + done}, y_stride,
                        c_stride, pairs - 8 * steps, y + 4 * steps, cb + 2 * steps, cr + 2 * steps);
}

#endif
