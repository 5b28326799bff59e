// AVX2 SSIM blocks: 16 samples of each of the four rows a step, giving 4
// blocks. Each sample is a 16-bit lane (bytes widened as they load), so
// that one multiply-add sums two neighbours (or their squares, or their
// products) into a 32-bit lane. The four rows are added lane by lane, then
// neighbouring lanes into blocks, which come out in the order of the
// record: a, b, a^2 + b^2, a b.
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

inline __m256i samples_of(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
inline __m256i samples_of(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

template <typename T>
void blocks_avx2(const T* a, size_t a_stride, const T* b, size_t b_stride, int samples, ssim_block* out) {
    const __m256i ones = _mm256_set1_epi16(1);
    const int steps = samples / 16;
    for (int k = 0; k < steps; ++k) {
        const __m256i zero = _mm256_setzero_si256();
        sums s = {zero, zero, zero, zero};
        const size_t at = 16 * static_cast<size_t>(k);
        for (size_t r = 0; r < 4; ++r) add(s, samples_of(a + r * a_stride + at), samples_of(b + r * b_stride + at), ones);
        // Lanes 2 j and 2 j + 1 of each 128-bit half make block j of it.
        const __m256i ab = _mm256_hadd_epi32(s.a, s.b);              // a0 a1 b0 b1 | a2 a3 b2 b3
        const __m256i sp = _mm256_hadd_epi32(s.squares, s.product);  // s0 s1 p0 p1 | s2 s3 p2 p3
        const __m256i low = _mm256_unpacklo_epi32(ab, sp), high = _mm256_unpackhi_epi32(ab, sp);  // a s a s, b p b p
        const __m256i even = _mm256_unpacklo_epi32(low, high);  // block 0 | block 2
        const __m256i odd = _mm256_unpackhi_epi32(low, high);   // block 1 | block 3
        ssim_block* to = out + 4 * k;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(even));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 1), _mm256_castsi256_si128(odd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2), _mm256_extracti128_si256(even, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3), _mm256_extracti128_si256(odd, 1));
    }
}

}  // namespace

void ssim_blocks8_avx2(const uint8_t* a, size_t a_stride, const uint8_t* b, size_t b_stride, int samples,
                       ssim_block* out) {
    blocks_avx2(a, a_stride, b, b_stride, samples, out);
    const int done = samples / 16 * 16;
    if (done < samples) ssim_blocks8_c(a + done, a_stride, b + done, b_stride, samples - done, out + done / 4);
}

void ssim_blocks16_avx2(const uint16_t* a, size_t a_stride, const uint16_t* b, size_t b_stride, int samples,
                        ssim_block* out) {
    blocks_avx2(a, a_stride, b, b_stride, samples, out);
    const int done = samples / 16 * 16;
    if (done < samples) ssim_blocks16_c(a + done, a_stride, b + done, b_stride, samples - done, out + done / 4);
}

#endif
