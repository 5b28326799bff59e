// The plain unpackers (see unpack_rows.h). Words are put together a byte at
// a time, so that a big-endian host reads the little-endian words right.
#include "unpack_rows.h"

#include <cstring>
#include <type_traits>

namespace {

inline uint32_t le16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
inline uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

// A sample into either form: a byte as it is, a 16-bit sample shifted.
template <typename T>
inline T sample(uint32_t value, int shift) {
    return static_cast<T>(value << shift);
}

// The 8-bit packed 4:2:2 orders: Cb, Y0, Cr and Y1 at their places in
// each four bytes.
template <typename T, int cb_at, int y0_at, int cr_at, int y1_at>
void packed422(const uint8_t* const planes[], int width, int shift, T* y, T* cb, T* cr) {
    const uint8_t* in = planes[0];
    for (int k = 0; k < width / 2; ++k, in += 4) {
        y[2 * k] = sample<T>(in[y0_at], shift);
        y[2 * k + 1] = sample<T>(in[y1_at], shift);
    }
    if (cb == nullptr) return;
    in = planes[0];
    for (int k = 0; k < width / 2; ++k, in += 4) {
        cb[k] = sample<T>(in[cb_at], shift);
        cr[k] = sample<T>(in[cr_at], shift);
    }
}

// A plane of bytes.
template <typename T>
void bytes_of(const uint8_t* in, int count, int shift, T* out) {
    for (int i = 0; i < count; ++i) out[i] = sample<T>(in[i], shift);
}

// Chroma as byte pairs, Cb first or Cr first.
template <typename T, bool cb_first>
void byte_pairs(const uint8_t* in, int count, int shift, T* cb, T* cr) {
    for (int k = 0; k < count; ++k) {
        cb[k] = sample<T>(in[2 * k + (cb_first ? 0 : 1)], shift);
        cr[k] = sample<T>(in[2 * k + (cb_first ? 1 : 0)], shift);
    }
}

// A Y plane of bytes, then semi-planar chroma (NV16, NV12, NV21, NV24):
// `full` chroma a pixel, else a pair.
template <typename T, bool cb_first, bool full>
void semiplanar8(const uint8_t* const planes[], int width, int shift, T* y, T* cb, T* cr) {
    bytes_of(planes[0], width, shift, y);
    if (cb != nullptr) byte_pairs<T, cb_first>(planes[1], full ? width : width / 2, shift, cb, cr);
}

// Three planes of bytes (I422, I420, YV12, I444), Cb's plane before Cr's or
// after it.
template <typename T, bool cb_first, bool full>
void planar8(const uint8_t* const planes[], int width, int shift, T* y, T* cb, T* cr) {
    bytes_of(planes[0], width, shift, y);
    if (cb == nullptr) return;
    const int count = full ? width : width / 2;
    bytes_of(planes[cb_first ? 1 : 2], count, shift, cb);
    bytes_of(planes[cb_first ? 2 : 1], count, shift, cr);
}

template <typename T>
void grey8(const uint8_t* const planes[], int width, int shift, T* y, T*, T*) {
    bytes_of(planes[0], width, shift, y);
}

// Three bytes a pixel, Cr Y Cb (v308); four, Cr Cb Y A (AYUV).
template <typename T, int bytes, int y_at, int cb_at, int cr_at>
void packed444(const uint8_t* const planes[], int width, int shift, T* y, T* cb, T* cr) {
    const uint8_t* in = planes[0];
    for (int x = 0; x < width; ++x) y[x] = sample<T>(in[bytes * x + y_at], shift);
    if (cb == nullptr) return;
    for (int x = 0; x < width; ++x) {
        cb[x] = sample<T>(in[bytes * x + cb_at], shift);
        cr[x] = sample<T>(in[bytes * x + cr_at], shift);
    }
}

// The 8-bit formats' unpackers, for either form: choose(k) takes the
// unpacker as a compile-time constant (k::value), so that the 8-bit form
// can wrap it in one that takes no shift.
template <typename T>
using unpacker_of = void (*)(const uint8_t* const[], int, int, T*, T*, T*);
template <typename T, unpacker_of<T> F>
using constant = std::integral_constant<unpacker_of<T>, F>;

template <typename T, typename Choose>
auto unpacker8(pixel_format f, Choose choose) -> decltype(choose(constant<T, grey8<T>>())) {
    switch (f) {
        case pixel_format::uyvy: return choose(constant<T, packed422<T, 0, 1, 2, 3>>());
        case pixel_format::yuy2: return choose(constant<T, packed422<T, 1, 0, 3, 2>>());
        case pixel_format::yvyu: return choose(constant<T, packed422<T, 3, 0, 1, 2>>());
        case pixel_format::vyuy: return choose(constant<T, packed422<T, 2, 1, 0, 3>>());
        case pixel_format::nv16: case pixel_format::nv12: return choose(constant<T, semiplanar8<T, true, false>>());
        case pixel_format::nv21: return choose(constant<T, semiplanar8<T, false, false>>());
        case pixel_format::nv24: return choose(constant<T, semiplanar8<T, true, true>>());
        case pixel_format::i422: case pixel_format::i420: return choose(constant<T, planar8<T, true, false>>());
        case pixel_format::yv12: return choose(constant<T, planar8<T, false, false>>());
        case pixel_format::i444: return choose(constant<T, planar8<T, true, true>>());
        case pixel_format::v308: return choose(constant<T, packed444<T, 3, 1, 2, 0>>());
        case pixel_format::ayuv: return choose(constant<T, packed444<T, 4, 2, 1, 0>>());
        case pixel_format::gray: return choose(constant<T, grey8<T>>());
        default: return nullptr;
    }
}

// An 8-bit unpacker into bytes, which take no shift.
template <unpacker_of<uint8_t> F>
void shiftless(const uint8_t* const planes[], int width, uint8_t* y, uint8_t* cb, uint8_t* cr) {
    F(planes, width, 0, y, cb, cr);
}

void unpack16_v210(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    const uint8_t* in = planes[0];
    // Six pixels in four words: (Cb0 Y0 Cr0) (Y1 Cb2 Y2) (Cr2 Y3 Cb4) (Y4 Cr4 Y5),
    // each word's samples in bits 0-9, 10-19 and 20-29. A last group of two
    // or four pixels is written as the first samples of a whole one.
    for (int x = 0; x < width; x += 6, in += 16) {
        uint16_t s[12];
        for (int w = 0; w < 4; ++w) {
            const uint32_t word = le32(in + 4 * w);
            for (int i = 0; i < 3; ++i) s[3 * w + i] = static_cast<uint16_t>((word >> (10 * i) & 0x3FF) << shift);
        }
        const int pairs = width - x < 6 ? (width - x) / 2 : 3;
        const uint16_t group_y[6] = {s[1], s[3], s[5], s[7], s[9], s[11]};
        const uint16_t group_cb[3] = {s[0], s[4], s[8]}, group_cr[3] = {s[2], s[6], s[10]};
        for (int k = 0; k < pairs; ++k) {
            y[x + 2 * k] = group_y[2 * k];
            y[x + 2 * k + 1] = group_y[2 * k + 1];
            if (cb == nullptr) continue;
            cb[x / 2 + k] = group_cb[k];
            cr[x / 2 + k] = group_cr[k];
        }
    }
}

// 16-bit words, little-endian, the sample in bits 15..6 (Y210, P210, P010,
// P410) or 9..0 (the planar 10-bit formats, grey).
inline uint16_t high_sample(const uint8_t* p, int shift) { return static_cast<uint16_t>((le16(p) >> 6) << shift); }
inline uint16_t low_sample(const uint8_t* p, int shift) { return static_cast<uint16_t>((le16(p) & 0x3FF) << shift); }

void unpack16_y210(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    const uint8_t* in = planes[0];
    for (int k = 0; k < width / 2; ++k, in += 8) {
        y[2 * k] = high_sample(in, shift);
        y[2 * k + 1] = high_sample(in + 4, shift);
        if (cb == nullptr) continue;
        cb[k] = high_sample(in + 2, shift);
        cr[k] = high_sample(in + 6, shift);
    }
}

// A Y plane of words, then Cb Cr word pairs (P210, P010: a pair of pixels
// each; P410: a pixel each).
template <bool full>
void unpack16_p_words(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    for (int x = 0; x < width; ++x) y[x] = high_sample(planes[0] + 2 * x, shift);
    if (cb == nullptr) return;
    const int count = full ? width : width / 2;
    for (int k = 0; k < count; ++k) {
        cb[k] = high_sample(planes[1] + 4 * k, shift);
        cr[k] = high_sample(planes[1] + 4 * k + 2, shift);
    }
}

// Three planes of words, bits 9..0 (I422 10, I420 10, I444 10).
template <bool full>
void unpack16_planar10(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    for (int x = 0; x < width; ++x) y[x] = low_sample(planes[0] + 2 * x, shift);
    if (cb == nullptr) return;
    const int count = full ? width : width / 2;
    for (int k = 0; k < count; ++k) {
        cb[k] = low_sample(planes[1] + 2 * k, shift);
        cr[k] = low_sample(planes[2] + 2 * k, shift);
    }
}

void unpack16_gray10(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t*, uint16_t*) {
    for (int x = 0; x < width; ++x) y[x] = low_sample(planes[0] + 2 * x, shift);
}

// RFC 4175's 10-bit 4:2:2: a pair's Cb Y0 Cr Y1 in five bytes, 10 bits
// each, the most significant bit first.
void unpack16_uyvp(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    const uint8_t* in = planes[0];
    for (int k = 0; k < width / 2; ++k, in += 5) {
        y[2 * k] = static_cast<uint16_t>(((in[1] & 0x3F) << 4 | in[2] >> 4) << shift);
        y[2 * k + 1] = static_cast<uint16_t>(((in[3] & 0x03) << 8 | in[4]) << shift);
        if (cb == nullptr) continue;
        cb[k] = static_cast<uint16_t>((in[0] << 2 | in[1] >> 6) << shift);
        cr[k] = static_cast<uint16_t>(((in[2] & 0x0F) << 6 | in[3] >> 2) << shift);
    }
}

// v410: a 32-bit word a pixel, Cb in bits 2-11, Y in 12-21, Cr in 22-31.
void unpack16_v410(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    const uint8_t* in = planes[0];
    for (int x = 0; x < width; ++x) {
        const uint32_t word = le32(in + 4 * x);
        y[x] = static_cast<uint16_t>((word >> 12 & 0x3FF) << shift);
        if (cb == nullptr) continue;
        cb[x] = static_cast<uint16_t>((word >> 2 & 0x3FF) << shift);
        cr[x] = static_cast<uint16_t>((word >> 22 & 0x3FF) << shift);
    }
}

}  // namespace

unpack8_kernel plain_unpack8(pixel_format f) {
    return unpacker8<uint8_t>(f, [](auto k) -> unpack8_kernel { return shiftless<decltype(k)::value>; });
}

unpack16_kernel plain_unpack16(pixel_format f) {
    if (const unpack16_kernel eight = unpacker8<uint16_t>(f, [](auto k) -> unpack16_kernel { return decltype(k)::value; }))
        return eight;
    switch (f) {
        case pixel_format::v210: return unpack16_v210;
        case pixel_format::y210: return unpack16_y210;
        case pixel_format::p210: case pixel_format::p010: return unpack16_p_words<false>;
        case pixel_format::p410: return unpack16_p_words<true>;
        case pixel_format::i422p10: case pixel_format::i420p10: return unpack16_planar10<false>;
        case pixel_format::i444p10: return unpack16_planar10<true>;
        case pixel_format::gray10: return unpack16_gray10;
        case pixel_format::uyvp: return unpack16_uyvp;
        case pixel_format::v410: return unpack16_v410;
        default: return nullptr;
    }
}
