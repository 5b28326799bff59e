// v210 into 16-bit rows with AVX2's 128-bit instructions: a group of six
// pixels (four words, three samples each) a step. The words' three fields
// are masked out as three vectors of four and packed into two of 16-bit
// samples; byte shuffles then gather Y (six), Cb and Cr (three each), which
// are stored a little past their end (the next step writes over that), so
// the last steps and the tail go to the plain unpacker.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include "unpack_rows.h"

namespace {

// Byte indices that put 16-bit words i, j, ... of a vector in order; -1
// leaves a zero.
constexpr char word(int i, int byte) { return i < 0 ? static_cast<char>(-1) : static_cast<char>(2 * i + byte); }
inline __m128i words(int a, int b, int c, int d, int e, int f) {
    return _mm_setr_epi8(word(a, 0), word(a, 1), word(b, 0), word(b, 1), word(c, 0), word(c, 1), word(d, 0),
                         word(d, 1), word(e, 0), word(e, 1), word(f, 0), word(f, 1), -1, -1, -1, -1);
}

}  // namespace

void unpack16_v210_avx2(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    const uint8_t* in = planes[0];
    const __m128i field = _mm_set1_epi32(0x3FF), zero = _mm_setzero_si128();
    // After the packs, a holds the first field of each word (words 0-3)
    // then the second (4-7), b the third (0-3): the group's samples in
    // order are a0 a4 b0 | a1 a5 b1 | a2 a6 b2 | a3 a7 b3, that is
    // Cb0 Y0 Cr0 | Y1 Cb2 Y2 | Cr2 Y3 Cb4 | Y4 Cr4 Y5.
    const __m128i y_from_a = words(4, 1, -1, 6, 3, -1), y_from_b = words(-1, -1, 1, -1, -1, 3);
    const __m128i cb_from_a = words(0, 5, -1, -1, -1, -1), cb_from_b = words(-1, -1, 2, -1, -1, -1);
    const __m128i cr_from_a = words(-1, 2, 7, -1, -1, -1), cr_from_b = words(0, -1, -1, -1, -1, -1);
    const __m128i count = _mm_cvtsi32_si128(shift);
    int x = 0;
    for (; x + 8 <= width; x += 6, in += 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i f0 = _mm_and_si128(w, field), f1 = _mm_and_si128(_mm_srli_epi32(w, 10), field);
        const __m128i f2 = _mm_and_si128(_mm_srli_epi32(w, 20), field);
        const __m128i a = _mm_sll_epi16(_mm_packus_epi32(f0, f1), count);
        const __m128i b = _mm_sll_epi16(_mm_packus_epi32(f2, zero), count);
        const __m128i ys = _mm_or_si128(_mm_shuffle_epi8(a, y_from_a), _mm_shuffle_epi8(b, y_from_b));
        const __m128i cbs = _mm_or_si128(_mm_shuffle_epi8(a, cb_from_a), _mm_shuffle_epi8(b, cb_from_b));
        const __m128i crs = _mm_or_si128(_mm_shuffle_epi8(a, cr_from_a), _mm_shuffle_epi8(b, cr_from_b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y + x), ys);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cb + x / 2), cbs);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cr + x / 2), crs);
    }
    if (x < width) {
        const uint8_t* rest[most_planes] = {in, nullptr, nullptr};
        plain_unpack16(pixel_format::v210)(rest, width - x, shift, y + x, cb + x / 2, cr + x / 2);
    }
}

#endif
