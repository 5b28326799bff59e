// The plain unpackers (see unpack_rows.h). Words are put together a byte at
// a time, so that a big-endian host reads the little-endian words right.
#include "unpack_rows.h"

#include <cstring>

namespace {

inline uint32_t le16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
inline uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

// The 8-bit packed orders: where Cb, Y0, Cr and Y1 lie in each four bytes.
template <int cb, int y0, int cr, int y1>
void unpack8_packed(const uint8_t* const planes[], int width, uint8_t* out) {
    const uint8_t* in = planes[0];
    for (int k = 0; k < width / 2; ++k, in += 4, out += 4) {
        out[0] = in[cb];
        out[1] = in[y0];
        out[2] = in[cr];
        out[3] = in[y1];
    }
}

void unpack8_uyvy(const uint8_t* const planes[], int width, uint8_t* out) {
    memcpy(out, planes[0], 2 * static_cast<size_t>(width));
}

void unpack8_nv16(const uint8_t* const planes[], int width, uint8_t* out) {
    const uint8_t *y = planes[0], *c = planes[1];
    for (int k = 0; k < width / 2; ++k) {
        out[4 * k] = c[2 * k];
        out[4 * k + 1] = y[2 * k];
        out[4 * k + 2] = c[2 * k + 1];
        out[4 * k + 3] = y[2 * k + 1];
    }
}

void unpack8_i422(const uint8_t* const planes[], int width, uint8_t* out) {
    const uint8_t *y = planes[0], *cb = planes[1], *cr = planes[2];
    for (int k = 0; k < width / 2; ++k) {
        out[4 * k] = cb[k];
        out[4 * k + 1] = y[2 * k];
        out[4 * k + 2] = cr[k];
        out[4 * k + 3] = y[2 * k + 1];
    }
}

// The 8-bit formats into 16-bit rows.
template <int cb_at, int y0_at, int cr_at, int y1_at>
void unpack16_packed(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    const uint8_t* in = planes[0];
    for (int k = 0; k < width / 2; ++k, in += 4) {
        cb[k] = static_cast<uint16_t>(in[cb_at] << shift);
        y[2 * k] = static_cast<uint16_t>(in[y0_at] << shift);
        cr[k] = static_cast<uint16_t>(in[cr_at] << shift);
        y[2 * k + 1] = static_cast<uint16_t>(in[y1_at] << shift);
    }
}

void unpack16_nv16(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    for (int x = 0; x < width; ++x) y[x] = static_cast<uint16_t>(planes[0][x] << shift);
    for (int k = 0; k < width / 2; ++k) {
        cb[k] = static_cast<uint16_t>(planes[1][2 * k] << shift);
        cr[k] = static_cast<uint16_t>(planes[1][2 * k + 1] << shift);
    }
}

void unpack16_i422(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    for (int x = 0; x < width; ++x) y[x] = static_cast<uint16_t>(planes[0][x] << shift);
    for (int k = 0; k < width / 2; ++k) {
        cb[k] = static_cast<uint16_t>(planes[1][k] << shift);
        cr[k] = static_cast<uint16_t>(planes[2][k] << shift);
    }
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
            cb[x / 2 + k] = group_cb[k];
            cr[x / 2 + k] = group_cr[k];
        }
    }
}

// 16-bit words, little-endian, the sample in bits 15..6 (Y210, P210) or
// 9..0 (I422 10).
inline uint16_t high_sample(const uint8_t* p, int shift) { return static_cast<uint16_t>((le16(p) >> 6) << shift); }
inline uint16_t low_sample(const uint8_t* p, int shift) { return static_cast<uint16_t>((le16(p) & 0x3FF) << shift); }

void unpack16_y210(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    const uint8_t* in = planes[0];
    for (int k = 0; k < width / 2; ++k, in += 8) {
        y[2 * k] = high_sample(in, shift);
        cb[k] = high_sample(in + 2, shift);
        y[2 * k + 1] = high_sample(in + 4, shift);
        cr[k] = high_sample(in + 6, shift);
    }
}

void unpack16_p210(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    for (int x = 0; x < width; ++x) y[x] = high_sample(planes[0] + 2 * x, shift);
    for (int k = 0; k < width / 2; ++k) {
        cb[k] = high_sample(planes[1] + 4 * k, shift);
        cr[k] = high_sample(planes[1] + 4 * k + 2, shift);
    }
}

void unpack16_i422p10(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb,
                      uint16_t* cr) {
    for (int x = 0; x < width; ++x) y[x] = low_sample(planes[0] + 2 * x, shift);
    for (int k = 0; k < width / 2; ++k) {
        cb[k] = low_sample(planes[1] + 2 * k, shift);
        cr[k] = low_sample(planes[2] + 2 * k, shift);
    }
}

// RFC 4175's 10-bit 4:2:2: a pair's Cb Y0 Cr Y1 in five bytes, 10 bits
// each, the most significant bit first.
void unpack16_uyvp(const uint8_t* const planes[], int width, int shift, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    const uint8_t* in = planes[0];
    for (int k = 0; k < width / 2; ++k, in += 5) {
        cb[k] = static_cast<uint16_t>((in[0] << 2 | in[1] >> 6) << shift);
        y[2 * k] = static_cast<uint16_t>(((in[1] & 0x3F) << 4 | in[2] >> 4) << shift);
        cr[k] = static_cast<uint16_t>(((in[2] & 0x0F) << 6 | in[3] >> 2) << shift);
        y[2 * k + 1] = static_cast<uint16_t>(((in[3] & 0x03) << 8 | in[4]) << shift);
    }
}

}  // namespace

unpack8_kernel plain_unpack8(pixel_format f) {
    switch (f) {
        case pixel_format::uyvy: return unpack8_uyvy;
        case pixel_format::yuy2: return unpack8_packed<1, 0, 3, 2>;
        case pixel_format::yvyu: return unpack8_packed<3, 0, 1, 2>;
        case pixel_format::vyuy: return unpack8_packed<2, 1, 0, 3>;
        case pixel_format::nv16: return unpack8_nv16;
        case pixel_format::i422: return unpack8_i422;
        default: return nullptr;
    }
}

unpack16_kernel plain_unpack16(pixel_format f) {
    switch (f) {
        case pixel_format::uyvy: return unpack16_packed<0, 1, 2, 3>;
        case pixel_format::yuy2: return unpack16_packed<1, 0, 3, 2>;
        case pixel_format::yvyu: return unpack16_packed<3, 0, 1, 2>;
        case pixel_format::vyuy: return unpack16_packed<2, 1, 0, 3>;
        case pixel_format::nv16: return unpack16_nv16;
        case pixel_format::i422: return unpack16_i422;
        case pixel_format::v210: return unpack16_v210;
        case pixel_format::y210: return unpack16_y210;
        case pixel_format::p210: return unpack16_p210;
        case pixel_format::i422p10: return unpack16_i422p10;
        case pixel_format::uyvp: return unpack16_uyvp;
    }
    return nullptr;
}

unsigned luma_sample(pixel_format f, const uint8_t* row, size_t x) {
    switch (f) {
        case pixel_format::uyvy: case pixel_format::vyuy: return row[2 * x + 1];
        case pixel_format::yuy2: case pixel_format::yvyu: return row[2 * x];
        case pixel_format::nv16: case pixel_format::i422: return row[x];
        case pixel_format::y210: return le16(row + 4 * x) >> 6;
        case pixel_format::p210: return le16(row + 2 * x) >> 6;
        case pixel_format::i422p10: return le16(row + 2 * x) & 0x3FF;
        case pixel_format::uyvp: {
            const uint8_t* pair = row + 5 * (x / 2);
            return x % 2 == 0 ? ((pair[1] & 0x3Fu) << 4 | pair[2] >> 4) : ((pair[3] & 0x03u) << 8 | pair[4]);
        }
        case pixel_format::v210: {
            // Y of pixel p of a group is sample 2 p + 1 of its twelve.
            const size_t sample = 2 * (x % 6) + 1;
            return le32(row + 16 * (x / 6) + 4 * (sample / 3)) >> (10 * (sample % 3)) & 0x3FF;
        }
    }
    return 0;
}
