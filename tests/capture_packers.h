// Frames of every format of the capture family, packed from planar samples
// by the tests' own packers, written from the formats' descriptions (not
// from the library's unpackers): test vectors for the unpackers, for ffmpeg
// as a reader, and for the programs. ffmpeg's own v210 writer clips samples
// to 4..1019, so no vector comes from it.
#ifndef CAPTURE_PACKERS_H
#define CAPTURE_PACKERS_H

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "frame_layout.h"

// A format's name in a parameterised test's report, not its bytes.
inline void PrintTo(pixel_format f, std::ostream* out) { *out << format_name(f); }

// Samples of a frame, planar: Y width x height, Cb and Cr width / 2 x height.
struct planar_frame {
    int width, height, depth;
    std::vector<uint16_t> y, cb, cr;
};

// The 10-bit frame of an 8-bit one's samples times 4 (shifted left by 2).
inline planar_frame times_four(planar_frame p) {
    p.depth = 10;
    for (auto* plane : {&p.y, &p.cb, &p.cr})
        for (uint16_t& s : *plane) s = static_cast<uint16_t>(4 * s);
    return p;
}

// Random samples of the depth, with its extremes among them (0, 3, and the
// top and three below it: 1020 and 1023 at 10 bits) at the first pixels.
inline planar_frame random_planar(int width, int height, int depth, unsigned seed) {
    planar_frame p{width, height, depth, {}, {}, {}};
    std::mt19937 rng(seed);
    const unsigned top = (1u << depth) - 1;
    const auto fill = [&](std::vector<uint16_t>& v, size_t n) {
        v.resize(n);
        for (uint16_t& s : v) s = static_cast<uint16_t>(rng() & top);
        const uint16_t extremes[4] = {0, 3, static_cast<uint16_t>(top - 3), static_cast<uint16_t>(top)};
        for (size_t i = 0; i < 4 && i < n; ++i) v[i] = extremes[i];
    };
    fill(p.y, static_cast<size_t>(width) * static_cast<size_t>(height));
    fill(p.cb, static_cast<size_t>(width / 2) * static_cast<size_t>(height));
    fill(p.cr, static_cast<size_t>(width / 2) * static_cast<size_t>(height));
    return p;
}

// A picture rather than noise: smooth gradients with an edge, whose
// neighbouring rows are alike (what a camera gives), at the depth.
inline planar_frame smooth_planar(int width, int height, int depth, int frame) {
    planar_frame p{width, height, depth, {}, {}, {}};
    const int scale = 1 << (depth - 8);
    for (int r = 0; r < height; ++r) {
        for (int x = 0; x < width; ++x) {
            const int level = 16 + (x * 180 / width + r * 30 / height + frame) % 200 + (x > width / 3 ? 10 : 0);
            p.y.push_back(static_cast<uint16_t>(level * scale));
        }
        for (int k = 0; k < width / 2; ++k) {
            p.cb.push_back(static_cast<uint16_t>((64 + (2 * k * 120 / width + frame) % 128) * scale));
            p.cr.push_back(static_cast<uint16_t>((200 - r * 120 / height) * scale));
        }
    }
    return p;
}

namespace packing {

inline void put16(std::string& out, size_t at, unsigned value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}
inline void put32(std::string& out, size_t at, uint32_t value) {
    put16(out, at, value & 0xFFFF);
    put16(out, at + 2, value >> 16);
}

}  // namespace packing

// The first plane's natural row bytes, as the family's table gives them.
inline size_t natural_stride(pixel_format f, int width) {
    const size_t w = static_cast<size_t>(width);
    switch (f) {
        case pixel_format::nv16: case pixel_format::i422: return w;
        case pixel_format::v210: return (w + 47) / 48 * 128;
        case pixel_format::y210: return 4 * w;
        case pixel_format::p210: case pixel_format::i422p10: return 2 * w;
        case pixel_format::uyvp: return w / 2 * 5;
        default: return 2 * w;
    }
}

// A frame of the samples in format f, each plane's rows `stride` bytes
// apart (0: the natural stride; the other planes in proportion), padding
// bytes 0xA5. With `junk`, every bit outside a sample is set, which a
// reader must ignore. 8-bit formats take samples of depth 8.
inline std::string pack_frame(pixel_format f, const planar_frame& p, size_t stride = 0, bool junk = false) {
    using namespace packing;
    const size_t w = static_cast<size_t>(p.width), h = static_cast<size_t>(p.height), half = w / 2;
    const size_t s = stride != 0 ? stride : natural_stride(f, p.width);
    const bool half_planes = f == pixel_format::i422 || f == pixel_format::i422p10;
    const size_t c = half_planes ? s / 2 : s;  // the chroma planes' stride
    const size_t planes = f == pixel_format::nv16 || f == pixel_format::p210 ? 2 : half_planes ? 3 : 1;
    std::string out((s + (planes - 1) * c) * h, static_cast<char>(0xA5));
    const size_t cb_plane = s * h, cr_plane = s * h + c * h;
    const auto Y = [&](size_t r, size_t x) { return static_cast<unsigned>(p.y[r * w + x]); };
    const auto Cb = [&](size_t r, size_t k) { return static_cast<unsigned>(p.cb[r * half + k]); };
    const auto Cr = [&](size_t r, size_t k) { return static_cast<unsigned>(p.cr[r * half + k]); };
    const auto byte = [&](size_t at, unsigned v) { out[at] = static_cast<char>(v); };
    const unsigned high_junk = junk ? 0x3F : 0, low_junk = junk ? 0xFC00 : 0;
    for (size_t r = 0; r < h; ++r) {
        const size_t row = r * s;
        for (size_t k = 0; k < half; ++k) {
            const unsigned cb = Cb(r, k), cr = Cr(r, k), y0 = Y(r, 2 * k), y1 = Y(r, 2 * k + 1);
            switch (f) {
                case pixel_format::uyvy:
                    byte(row + 4 * k, cb), byte(row + 4 * k + 1, y0), byte(row + 4 * k + 2, cr), byte(row + 4 * k + 3, y1);
                    break;
                case pixel_format::yuy2:
                    byte(row + 4 * k, y0), byte(row + 4 * k + 1, cb), byte(row + 4 * k + 2, y1), byte(row + 4 * k + 3, cr);
                    break;
                case pixel_format::yvyu:
                    byte(row + 4 * k, y0), byte(row + 4 * k + 1, cr), byte(row + 4 * k + 2, y1), byte(row + 4 * k + 3, cb);
                    break;
                case pixel_format::vyuy:
                    byte(row + 4 * k, cr), byte(row + 4 * k + 1, y0), byte(row + 4 * k + 2, cb), byte(row + 4 * k + 3, y1);
                    break;
                case pixel_format::nv16:
                    byte(row + 2 * k, y0), byte(row + 2 * k + 1, y1);
                    byte(cb_plane + r * c + 2 * k, cb), byte(cb_plane + r * c + 2 * k + 1, cr);
                    break;
                case pixel_format::i422:
                    byte(row + 2 * k, y0), byte(row + 2 * k + 1, y1);
                    byte(cb_plane + r * c + k, cb), byte(cr_plane + r * c + k, cr);
                    break;
                case pixel_format::y210:
                    put16(out, row + 8 * k, y0 << 6 | high_junk), put16(out, row + 8 * k + 2, cb << 6 | high_junk);
                    put16(out, row + 8 * k + 4, y1 << 6 | high_junk), put16(out, row + 8 * k + 6, cr << 6 | high_junk);
                    break;
                case pixel_format::p210:
                    put16(out, row + 4 * k, y0 << 6 | high_junk), put16(out, row + 4 * k + 2, y1 << 6 | high_junk);
                    put16(out, cb_plane + r * c + 4 * k, cb << 6 | high_junk);
                    put16(out, cb_plane + r * c + 4 * k + 2, cr << 6 | high_junk);
                    break;
                case pixel_format::i422p10:
                    put16(out, row + 4 * k, y0 | low_junk), put16(out, row + 4 * k + 2, y1 | low_junk);
                    put16(out, cb_plane + r * c + 2 * k, cb | low_junk), put16(out, cr_plane + r * c + 2 * k, cr | low_junk);
                    break;
                case pixel_format::uyvp: {
                    // Cb Y0 Cr Y1, ten bits each, the most significant first.
                    const uint64_t bits = static_cast<uint64_t>(cb) << 30 | static_cast<uint64_t>(y0) << 20 |
                                          static_cast<uint64_t>(cr) << 10 | y1;
                    for (int b = 0; b < 5; ++b) byte(row + 5 * k + static_cast<size_t>(b), static_cast<unsigned>(bits >> (32 - 8 * b) & 0xFF));
                    break;
                }
                case pixel_format::v210:
                    break;  // below, a group of six pixels at a time
            }
        }
        if (f != pixel_format::v210) continue;
        // Six pixels in four words, (Cb0 Y0 Cr0) (Y1 Cb2 Y2) (Cr2 Y3 Cb4)
        // (Y4 Cr4 Y5); a last group of two or four pixels as the card SDKs
        // write it, zeros after its samples.
        for (size_t g = 0; 6 * g < w; ++g) {
            unsigned s12[12] = {};
            const size_t pixels = w - 6 * g < 6 ? w - 6 * g : 6;
            for (size_t j = 0; j < pixels / 2; ++j) {
                const size_t k = 3 * g + j;
                const int at[4] = {j == 0 ? 0 : j == 1 ? 4 : 8, j == 0 ? 1 : j == 1 ? 5 : 9,
                                   j == 0 ? 2 : j == 1 ? 6 : 10, j == 0 ? 3 : j == 1 ? 7 : 11};
                s12[at[0]] = Cb(r, k), s12[at[1]] = Y(r, 2 * k), s12[at[2]] = Cr(r, k), s12[at[3]] = Y(r, 2 * k + 1);
            }
            // The places above: Cb0 0, Y0 1, Cr0 2, Y1 3, Cb2 4, Y2 5, Cr2 6,
            // Y3 7, Cb4 8, Y4 9, Cr4 10, Y5 11, which is the words' order.
            for (size_t word = 0; word < 4; ++word)
                put32(out, row + 16 * g + 4 * word,
                      s12[3 * word] | s12[3 * word + 1] << 10 | s12[3 * word + 2] << 20 | (junk ? 0xC0000000u : 0));
        }
    }
    return out;
}

#endif
