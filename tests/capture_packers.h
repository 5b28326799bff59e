// Frames of every format, packed from planar samples by the tests' own
// packers, written from the formats' descriptions (not from the library's
// unpackers): test vectors for the unpackers, for ffmpeg as a reader, and
// for the programs. ffmpeg's own v210 writer clips samples to 4..1019, so no
// vector comes from it.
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

// Every format, in the order of their numbers.
inline std::vector<pixel_format> all_formats() {
    std::vector<pixel_format> out;
    for (int f = 0; f < pixel_format_count; ++f) out.push_back(static_cast<pixel_format>(f));
    return out;
}

// The chroma sampling of each format, as the formats' table describes it:
// the shifts of its chroma's columns and rows, and whether it has chroma.
struct test_sampling {
    int shift_x, shift_y;
    bool grey;
};
inline test_sampling sampling_of(pixel_format f) {
    switch (f) {
        case pixel_format::i420: case pixel_format::yv12: case pixel_format::nv12: case pixel_format::nv21:
        case pixel_format::i420p10: case pixel_format::p010:
            return {1, 1, false};
        case pixel_format::i444: case pixel_format::nv24: case pixel_format::i444p10: case pixel_format::p410:
        case pixel_format::v410: case pixel_format::v308: case pixel_format::ayuv:
            return {0, 0, false};
        case pixel_format::gray: case pixel_format::gray10:
            return {0, 0, true};
        default:
            return {1, 0, false};
    }
}

// Samples of a frame, planar: Y width x height, Cb and Cr at the chroma's
// own size (none for grey).
struct planar_frame {
    int width, height, depth;
    std::vector<uint16_t> y, cb, cr;
    test_sampling sampling = {1, 0, false};
    int chroma_width() const { return (width + (1 << sampling.shift_x) - 1) >> sampling.shift_x; }
    int chroma_height() const { return (height + (1 << sampling.shift_y) - 1) >> sampling.shift_y; }
    // The samples that cover pixel (x, r): its Y, and the chroma that covers it.
    uint16_t y_at(int x, int r) const { return y[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
    size_t chroma_index(int x, int r) const {
        return static_cast<size_t>(r >> sampling.shift_y) * static_cast<size_t>(chroma_width()) +
               static_cast<size_t>(x >> sampling.shift_x);
    }
};

// The 10-bit frame of an 8-bit one's samples times 4 (shifted left by 2).
inline planar_frame times_four(planar_frame p) {
    p.depth = 10;
    for (auto* plane : {&p.y, &p.cb, &p.cr})
        for (uint16_t& s : *plane) s = static_cast<uint16_t>(4 * s);
    return p;
}

// Random samples of the depth at a sampling (4:2:2 unless said), with its
// extremes among them (0, 3, and the top and three below it: 1020 and 1023
// at 10 bits) at the first pixels.
inline planar_frame random_planar(int width, int height, int depth, unsigned seed,
                                  test_sampling sampling = {1, 0, false}) {
    planar_frame p{width, height, depth, {}, {}, {}, sampling};
    std::mt19937 rng(seed);
    const unsigned top = (1u << depth) - 1;
    const auto fill = [&](std::vector<uint16_t>& v, size_t n) {
        v.resize(n);
        for (uint16_t& s : v) s = static_cast<uint16_t>(rng() & top);
        const uint16_t extremes[4] = {0, 3, static_cast<uint16_t>(top - 3), static_cast<uint16_t>(top)};
        for (size_t i = 0; i < 4 && i < n; ++i) v[i] = extremes[i];
    };
    fill(p.y, static_cast<size_t>(width) * static_cast<size_t>(height));
    if (sampling.grey) return p;
    const size_t chroma = static_cast<size_t>(p.chroma_width()) * static_cast<size_t>(p.chroma_height());
    fill(p.cb, chroma);
    fill(p.cr, chroma);
    return p;
}

// A picture rather than noise: smooth gradients with an edge, whose
// neighbouring rows are alike (what a camera gives), at the depth and
// sampling.
inline planar_frame smooth_planar(int width, int height, int depth, int frame, test_sampling sampling = {1, 0, false}) {
    planar_frame p{width, height, depth, {}, {}, {}, sampling};
    const int scale = 1 << (depth - 8);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x) {
            const int level = 16 + (x * 180 / width + r * 30 / height + frame) % 200 + (x > width / 3 ? 10 : 0);
            p.y.push_back(static_cast<uint16_t>(level * scale));
        }
    if (sampling.grey) return p;
    for (int r = 0; r < p.chroma_height(); ++r)
        for (int k = 0; k < p.chroma_width(); ++k) {
            const int x = k << sampling.shift_x, row = r << sampling.shift_y;
            p.cb.push_back(static_cast<uint16_t>((64 + (x * 120 / width + frame) % 128) * scale));
            p.cr.push_back(static_cast<uint16_t>((200 - row * 120 / height) * scale));
        }
    return p;
}

// The same samples at another chroma sampling: each chroma sample of the
// new one is the one of the old that covers its first pixel (a 4:2:0 frame
// from a 4:2:2 one takes every other chroma row; a 4:4:4 one repeats each).
inline planar_frame resampled(const planar_frame& p, test_sampling to) {
    planar_frame out{p.width, p.height, p.depth, p.y, {}, {}, to};
    if (to.grey) return out;
    for (int r = 0; r < out.chroma_height(); ++r)
        for (int k = 0; k < out.chroma_width(); ++k) {
            const size_t at = p.chroma_index(k << to.shift_x, r << to.shift_y);
            out.cb.push_back(p.cb[at]);
            out.cr.push_back(p.cr[at]);
        }
    return out;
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

// The first plane's natural row bytes, as the formats' table gives them.
inline size_t natural_stride(pixel_format f, int width) {
    const size_t w = static_cast<size_t>(width);
    switch (f) {
        case pixel_format::nv16: case pixel_format::i422: case pixel_format::i420: case pixel_format::yv12:
        case pixel_format::nv12: case pixel_format::nv21: case pixel_format::i444: case pixel_format::nv24:
        case pixel_format::gray:
            return w;
        case pixel_format::v210: return (w + 47) / 48 * 128;
        case pixel_format::y210: case pixel_format::v410: case pixel_format::ayuv: return 4 * w;
        case pixel_format::v308: return 3 * w;
        case pixel_format::p210: case pixel_format::i422p10: case pixel_format::i420p10: case pixel_format::p010:
        case pixel_format::i444p10: case pixel_format::p410: case pixel_format::gray10:
            return 2 * w;
        case pixel_format::uyvp: return w / 2 * 5;
        default: return 2 * w;  // the 8-bit packed 4:2:2 orders
    }
}

// How the planes after the first take the stride, and their rows: I420's
// chroma planes half the stride and half the rows, NV24's twice the stride.
struct test_plane {
    size_t times, over;
    int row_shift;
};
inline std::vector<test_plane> planes_after_first(pixel_format f) {
    switch (f) {
        case pixel_format::nv16: case pixel_format::p210: return {{1, 1, 0}};
        case pixel_format::nv12: case pixel_format::nv21: case pixel_format::p010: return {{1, 1, 1}};
        case pixel_format::nv24: case pixel_format::p410: return {{2, 1, 0}};
        case pixel_format::i422: case pixel_format::i422p10: return {{1, 2, 0}, {1, 2, 0}};
        case pixel_format::i420: case pixel_format::yv12: case pixel_format::i420p10: return {{1, 2, 1}, {1, 2, 1}};
        case pixel_format::i444: case pixel_format::i444p10: return {{1, 1, 0}, {1, 1, 0}};
        default: return {};
    }
}

// A frame of the samples in format f (samples of the format's sampling and
// depth: 8-bit formats take samples of depth 8), each plane's rows `stride`
// bytes apart (0: the natural stride; the other planes in proportion),
// padding bytes 0xA5. With `junk`, every bit outside a sample is set, which
// a reader must ignore.
inline std::string pack_frame(pixel_format f, const planar_frame& p, size_t stride = 0, bool junk = false) {
    using namespace packing;
    const size_t w = static_cast<size_t>(p.width), h = static_cast<size_t>(p.height);
    const size_t s = stride != 0 ? stride : natural_stride(f, p.width);
    // Each plane's start and stride.
    std::vector<size_t> start = {0}, step = {s};
    size_t total = s * h;
    for (const test_plane& t : planes_after_first(f)) {
        start.push_back(total);
        step.push_back(s * t.times / t.over);
        total += step.back() * (h >> t.row_shift);
    }
    std::string out(total, static_cast<char>(0xA5));
    const size_t cw = static_cast<size_t>(p.chroma_width()), ch = static_cast<size_t>(p.chroma_height());
    const auto Y = [&](size_t r, size_t x) { return static_cast<unsigned>(p.y[r * w + x]); };
    const auto Cb = [&](size_t r, size_t k) { return static_cast<unsigned>(p.cb[r * cw + k]); };
    const auto Cr = [&](size_t r, size_t k) { return static_cast<unsigned>(p.cr[r * cw + k]); };
    const auto byte = [&](size_t at, unsigned v) { out[at] = static_cast<char>(v); };
    const unsigned high_junk = junk ? 0x3F : 0, low_junk = junk ? 0xFC00 : 0;
    // Y as a plane of bytes, or of words (the sample in bits 15..6, or 9..0).
    const auto y_plane = [&](int kind) {
        for (size_t r = 0; r < h; ++r)
            for (size_t x = 0; x < w; ++x) {
                const size_t at = r * s;
                if (kind == 8) byte(at + x, Y(r, x));
                else if (kind == 16) put16(out, at + 2 * x, Y(r, x) << 6 | high_junk);
                else put16(out, at + 2 * x, Y(r, x) | low_junk);
            }
    };
    // Chroma as one plane of pairs (Cb first, or Cr), or as two planes.
    const auto chroma_pairs = [&](int kind, bool cb_first) {
        for (size_t r = 0; r < ch; ++r)
            for (size_t k = 0; k < cw; ++k) {
                const unsigned first = cb_first ? Cb(r, k) : Cr(r, k), second = cb_first ? Cr(r, k) : Cb(r, k);
                const size_t at = start[1] + r * step[1];
                if (kind == 8) byte(at + 2 * k, first), byte(at + 2 * k + 1, second);
                else put16(out, at + 4 * k, first << 6 | high_junk), put16(out, at + 4 * k + 2, second << 6 | high_junk);
            }
    };
    const auto chroma_planes = [&](int kind, bool cb_first) {
        for (size_t r = 0; r < ch; ++r)
            for (size_t k = 0; k < cw; ++k) {
                const size_t cb_at = start[cb_first ? 1 : 2] + r * step[1], cr_at = start[cb_first ? 2 : 1] + r * step[1];
                if (kind == 8) byte(cb_at + k, Cb(r, k)), byte(cr_at + k, Cr(r, k));
                else put16(out, cb_at + 2 * k, Cb(r, k) | low_junk), put16(out, cr_at + 2 * k, Cr(r, k) | low_junk);
            }
    };
    switch (f) {
        case pixel_format::nv16: case pixel_format::nv12: case pixel_format::nv24:
            y_plane(8), chroma_pairs(8, true);
            return out;
        case pixel_format::nv21: y_plane(8), chroma_pairs(8, false); return out;
        case pixel_format::p210: case pixel_format::p010: case pixel_format::p410:
            y_plane(16), chroma_pairs(16, true);
            return out;
        case pixel_format::i422: case pixel_format::i420: case pixel_format::i444:
            y_plane(8), chroma_planes(8, true);
            return out;
        case pixel_format::yv12: y_plane(8), chroma_planes(8, false); return out;
        case pixel_format::i422p10: case pixel_format::i420p10: case pixel_format::i444p10:
            y_plane(10), chroma_planes(10, true);
            return out;
        case pixel_format::gray: y_plane(8); return out;
        case pixel_format::gray10: y_plane(10); return out;
        default: break;
    }
    for (size_t r = 0; r < h; ++r) {
        const size_t row = r * s;
        if (f == pixel_format::v410 || f == pixel_format::v308 || f == pixel_format::ayuv) {
            for (size_t x = 0; x < w; ++x) {
                const unsigned y = Y(r, x), cb = Cb(r, x), cr = Cr(r, x);
                if (f == pixel_format::v410)  // Cb in bits 2-11, Y in 12-21, Cr in 22-31
                    put32(out, row + 4 * x, cb << 2 | y << 12 | cr << 22 | (junk ? 3u : 0u));
                else if (f == pixel_format::v308)  // Cr Y Cb
                    byte(row + 3 * x, cr), byte(row + 3 * x + 1, y), byte(row + 3 * x + 2, cb);
                else  // Cr Cb Y A
                    byte(row + 4 * x, cr), byte(row + 4 * x + 1, cb), byte(row + 4 * x + 2, y),
                        byte(row + 4 * x + 3, junk ? 0x5A : 0xFF);
            }
            continue;
        }
        for (size_t k = 0; k < w / 2; ++k) {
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
                case pixel_format::y210:
                    put16(out, row + 8 * k, y0 << 6 | high_junk), put16(out, row + 8 * k + 2, cb << 6 | high_junk);
                    put16(out, row + 8 * k + 4, y1 << 6 | high_junk), put16(out, row + 8 * k + 6, cr << 6 | high_junk);
                    break;
                case pixel_format::uyvp: {
                    // Cb Y0 Cr Y1, ten bits each, the most significant first.
                    const uint64_t bits = static_cast<uint64_t>(cb) << 30 | static_cast<uint64_t>(y0) << 20 |
                                          static_cast<uint64_t>(cr) << 10 | y1;
                    for (int b = 0; b < 5; ++b) byte(row + 5 * k + static_cast<size_t>(b), static_cast<unsigned>(bits >> (32 - 8 * b) & 0xFF));
                    break;
                }
                default:
                    break;  // v210: below, a group of six pixels at a time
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
                // Cb0 0, Y0 1, Cr0 2, Y1 3, Cb2 4, Y2 5, Cr2 6, Y3 7, Cb4 8,
                // Y4 9, Cr4 10, Y5 11, which is the words' order.
                s12[4 * j] = Cb(r, k), s12[4 * j + 1] = Y(r, 2 * k), s12[4 * j + 2] = Cr(r, k),
                s12[4 * j + 3] = Y(r, 2 * k + 1);
            }
            for (size_t word = 0; word < 4; ++word)
                put32(out, row + 16 * g + 4 * word,
                      s12[3 * word] | s12[3 * word + 1] << 10 | s12[3 * word + 2] << 20 | (junk ? 0xC0000000u : 0));
        }
    }
    return out;
}

// A frame of the format from samples of any sampling and the format's depth:
// the samples resampled to the format's first (see resampled).
inline std::string pack_as(pixel_format f, const planar_frame& p, size_t stride = 0, bool junk = false) {
    return pack_frame(f, resampled(p, sampling_of(f)), stride, junk);
}

#endif
