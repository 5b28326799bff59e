// The AVX2 unpackers. The 8-bit packed orders and semi-planar chroma: byte
// shuffles within each 128-bit lane gather each kind of sample, and moves
// across lanes put them in order. v210 into 16-bit rows: two groups of six
// pixels (four words, three samples each) a step, one to each 128-bit lane,
// every operation within a lane. The words' three fields are masked out as three vectors of
// four and packed into two of 16-bit samples; byte shuffles then gather Y
// (six), Cb and Cr (three each) of each group, which are stored a little
// past their end (the next store writes over that), so the last steps and
// the tail go to the plain unpacker.
#include "cpu_features.h"
#if defined(PM_ARCH_X86_64)

#include <immintrin.h>

#include <cstring>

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
    const __m256i field = _mm256_set1_epi32(0x3FF), zero = _mm256_setzero_si256();
    // After the packs, a holds the first field of each word (words 0-3)
    // then the second (4-7), b the third (0-3): the group's samples in
    // order are a0 a4 b0 | a1 a5 b1 | a2 a6 b2 | a3 a7 b3, that is
    // Cb0 Y0 Cr0 | Y1 Cb2 Y2 | Cr2 Y3 Cb4 | Y4 Cr4 Y5.
    const __m256i y_from_a = _mm256_broadcastsi128_si256(words(4, 1, -1, 6, 3, -1));
    const __m256i y_from_b = _mm256_broadcastsi128_si256(words(-1, -1, 1, -1, -1, 3));
    const __m256i cb_from_a = _mm256_broadcastsi128_si256(words(0, 5, -1, -1, -1, -1));
    const __m256i cb_from_b = _mm256_broadcastsi128_si256(words(-1, -1, 2, -1, -1, -1));
    const __m256i cr_from_a = _mm256_broadcastsi128_si256(words(-1, 2, 7, -1, -1, -1));
    const __m256i cr_from_b = _mm256_broadcastsi128_si256(words(0, -1, -1, -1, -1, -1));
    const __m128i count = _mm_cvtsi32_si128(shift);
    int x = 0;
    for (; x + 14 <= width; x += 12, in += 32) {
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i f0 = _mm256_and_si256(w, field), f1 = _mm256_and_si256(_mm256_srli_epi32(w, 10), field);
        const __m256i f2 = _mm256_and_si256(_mm256_srli_epi32(w, 20), field);
        const __m256i a = _mm256_sll_epi16(_mm256_packus_epi32(f0, f1), count);
        const __m256i b = _mm256_sll_epi16(_mm256_packus_epi32(f2, zero), count);
        const __m256i ys = _mm256_or_si256(_mm256_shuffle_epi8(a, y_from_a), _mm256_shuffle_epi8(b, y_from_b));
        const __m256i cbs = _mm256_or_si256(_mm256_shuffle_epi8(a, cb_from_a), _mm256_shuffle_epi8(b, cb_from_b));
        const __m256i crs = _mm256_or_si256(_mm256_shuffle_epi8(a, cr_from_a), _mm256_shuffle_epi8(b, cr_from_b));
        // The first group's samples, then the second's over the first's end.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y + x), _mm256_castsi256_si128(ys));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y + x + 6), _mm256_extracti128_si256(ys, 1));
        if (cb == nullptr) continue;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cb + x / 2), _mm256_castsi256_si128(cbs));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cb + x / 2 + 3), _mm256_extracti128_si256(cbs, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cr + x / 2), _mm256_castsi256_si128(crs));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cr + x / 2 + 3), _mm256_extracti128_si256(crs, 1));
    }
    if (x < width) {
        const uint8_t* rest[most_planes] = {in, nullptr, nullptr};
        plain_unpack16(pixel_format::v210)(rest, width - x, shift, y + x, cb == nullptr ? nullptr : cb + x / 2,
                                           cb == nullptr ? nullptr : cr + x / 2);
    }
}

namespace {

// 32 pixels (64 bytes) of an 8-bit packed order a step: each 128-bit lane's
// shuffle puts its eight Y first, then its four Cb and four Cr (`places`,
// the byte of each); Y's halves of the two loads are joined, and the
// 32-bit runs of Cb and Cr put in order.
// The tail goes to `plain`, the plain unpacker of the same order.
void packed_avx2(const uint8_t* in, int width, const __m256i places, unpack8_kernel plain, uint8_t* y, uint8_t* cb,
                 uint8_t* cr) {
    const __m256i chroma_order = _mm256_setr_epi32(0, 4, 2, 6, 1, 5, 3, 7);
    int x = 0;
    for (; x + 32 <= width; x += 32, in += 64) {
        const __m256i a = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), places);
        const __m256i b = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32)), places);
        const __m256i ys = _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(y + x), ys);
        if (cb == nullptr) continue;
        const __m256i chroma = _mm256_permutevar8x32_epi32(_mm256_unpackhi_epi64(a, b), chroma_order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cb + x / 2), _mm256_castsi256_si128(chroma));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cr + x / 2), _mm256_extracti128_si256(chroma, 1));
    }
    if (x < width) {
        const uint8_t* rest[most_planes] = {in, nullptr, nullptr};
        plain(rest, width - x, y + x, cb == nullptr ? nullptr : cb + x / 2, cb == nullptr ? nullptr : cr + x / 2);
    }
}

// `count` byte pairs into their first bytes and their second, 32 pairs a
// step.
void byte_pairs_avx2(const uint8_t* in, int count, uint8_t* first, uint8_t* second) {
    const __m256i split = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15));
    int k = 0;
    for (; k + 32 <= count; k += 32) {
        const __m256i a = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * k)), split);
        const __m256i b = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * k + 32)), split);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(first + k),
                            _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), 0xD8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(second + k),
                            _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(a, b), 0xD8));
    }
    for (; k < count; ++k) {
        first[k] = in[2 * k];
        second[k] = in[2 * k + 1];
    }
}

void semiplanar_avx2(const uint8_t* const planes[], int width, int count, bool cb_first, uint8_t* y, uint8_t* cb,
                     uint8_t* cr) {
    memcpy(y, planes[0], static_cast<size_t>(width));
    if (cb != nullptr) byte_pairs_avx2(planes[1], count, cb_first ? cb : cr, cb_first ? cr : cb);
}

}  // namespace

void unpack8_uyvy_avx2(const uint8_t* const planes[], int width, uint8_t* y, uint8_t* cb, uint8_t* cr) {
    packed_avx2(planes[0], width,
                _mm256_broadcastsi128_si256(_mm_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, 0, 4, 8, 12, 2, 6, 10, 14)),
                plain_unpack8(pixel_format::uyvy), y, cb, cr);
}

void unpack8_yuy2_avx2(const uint8_t* const planes[], int width, uint8_t* y, uint8_t* cb, uint8_t* cr) {
    packed_avx2(planes[0], width,
                _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 5, 9, 13, 3, 7, 11, 15)),
                plain_unpack8(pixel_format::yuy2), y, cb, cr);
}

void unpack8_nv12_avx2(const uint8_t* const planes[], int width, uint8_t* y, uint8_t* cb, uint8_t* cr) {
    semiplanar_avx2(planes, width, width / 2, true, y, cb, cr);
}

void unpack8_nv21_avx2(const uint8_t* const planes[], int width, uint8_t* y, uint8_t* cb, uint8_t* cr) {
    semiplanar_avx2(planes, width, width / 2, false, y, cb, cr);
}

void unpack8_nv24_avx2(const uint8_t* const planes[], int width, uint8_t* y, uint8_t* cb, uint8_t* cr) {
    semiplanar_avx2(planes, width, width, true, y, cb, cr);
}

#endif
