// Spans of canonical rows converted (see canonical_spans.h). Bytes that a
// 16-bit kernel takes are widened a piece at a time, and 8-bit rows whose
// pairs share chroma packed as UYVY a piece at a time, in buffers on the
// stack.
#include "kernels/canonical_spans.h"

#include <algorithm>

#include "convert_yuv16_row.h"
#include "kernels/figure_kernels.h"
#include "pack_bytes.h"

namespace {

enum { piece = 1024 };  // pixels, even: the buffers below take at most 12 KiB of the stack

bool grey(const canonical_span& s) { return s.sampling.components == 1; }

// A piece of the span from pixel x: its samples as 16-bit ones (widened
// into the buffers where they are bytes).
struct piece16 {
    uint16_t y[piece], cb[piece], cr[piece];
};
yuv16_row piece_of(const canonical_span& s, int x, int n, piece16& buffer) {
    const int shift = s.sampling.shift_x, c = x >> shift, chroma = (n + (1 << shift) - 1) >> shift;
    if (s.depth != 8) {
        const uint16_t* y = reinterpret_cast<const uint16_t*>(s.y) + x;
        if (grey(s)) return {y, nullptr, nullptr};
        return {y, reinterpret_cast<const uint16_t*>(s.cb) + c, reinterpret_cast<const uint16_t*>(s.cr) + c};
    }
    std::copy(s.y + x, s.y + x + n, buffer.y);
    if (grey(s)) return {buffer.y, nullptr, nullptr};
    std::copy(s.cb + c, s.cb + c + chroma, buffer.cb);
    std::copy(s.cr + c, s.cr + c + chroma, buffer.cr);
    return {buffer.y, buffer.cb, buffer.cr};
}

// Calls work(x, n) over the span a piece at a time.
template <typename Work>
void by_pieces(const canonical_span& s, Work work) {
    for (int x = 0; x < s.pixels; x += piece) work(x, std::min<int>(piece, s.pixels - x));
}

// 8-bit rows whose pairs share chroma, as the converter's UYVY bytes.
bool as_uyvy(const canonical_span& s) { return s.depth == 8 && !grey(s) && s.sampling.shift_x == 1; }
const uint8_t* uyvy_piece(const canonical_span& s, int x, int n, uint8_t* buffer) {
    figure_kernels_of_cpu().pack_uyvy(s.y + x, s.cb + x / 2, s.cr + x / 2, static_cast<size_t>(n / 2), buffer);
    return buffer;
}

}  // namespace

canonical_span span_of_band(const yuv_band& b, int r, int x, int pixels) {
    const chroma_sampling& s = b.layout->sampling;
    const size_t bytes = sample_bytes(b.depth), c = static_cast<size_t>(x >> s.shift_x) * bytes;
    const uint8_t* y = band_row<uint8_t>(b, 0, r) + static_cast<size_t>(x) * bytes;
    if (s.components == 1) return {y, nullptr, nullptr, pixels, b.depth, s};
    return {y, band_row<uint8_t>(b, 1, r) + c, band_row<uint8_t>(b, 2, r) + c, pixels, b.depth, s};
}

canonical_span span_of_frame(const canonical_frame& f, int r, int x, int pixels) {
    const chroma_sampling& s = f.sampling;
    const size_t bytes = sample_bytes(f.depth);
    const size_t width = static_cast<size_t>(f.width), chroma = static_cast<size_t>(chroma_width(s, f.width));
    const uint8_t* y = f.plane[0] + (static_cast<size_t>(r) * width + static_cast<size_t>(x)) * bytes;
    if (s.components == 1) return {y, nullptr, nullptr, pixels, f.depth, s};
    const size_t c = (static_cast<size_t>(r >> s.shift_y) * chroma + static_cast<size_t>(x >> s.shift_x)) * bytes;
    return {y, f.plane[1] + c, f.plane[2] + c, pixels, f.depth, s};
}

namespace {

// Pixels x .. x + n of the span as the converter's pixel records, into out.
void piece_pixels(const canonical_span& s, int x, int n, pixel* out, const yuv_matrix& m) {
    const figure_kernels& k = figure_kernels_of_cpu();
    if (as_uyvy(s)) {
        uint8_t uyvy[2 * piece];
        k.convert_row(uyvy_piece(s, x, n, uyvy), n, out, m);
        return;
    }
    piece16 buffer;
    const yuv16_row in = piece_of(s, x, n, buffer);
    if (grey(s)) convert_grey_row(in.y, n, s.depth, out);
    else if (s.sampling.shift_x == 1) k.convert_row16(in.y, in.cb, in.cr, n, s.depth, out, m);
    else k.convert_row444(in.y, in.cb, in.cr, n, s.depth, out, m);
}

}  // namespace

void span_pixels(const canonical_span& s, pixel* out, const yuv_matrix& m) {
    by_pieces(s, [&](int x, int n) { piece_pixels(s, x, n, out + x, m); });
}

// 8-bit pairs straight to bytes; the rest through the pixel records.
void span_rgb(const canonical_span& s, uint8_t* rgb, const yuv_matrix& m) {
    by_pieces(s, [&](int x, int n) {
        uint8_t* to = rgb + 3 * static_cast<size_t>(x);
        if (as_uyvy(s)) {
            uint8_t uyvy[2 * piece];
            figure_kernels_of_cpu().uyvy_to_rgb(uyvy_piece(s, x, n, uyvy), n, to, m);
            return;
        }
        pixel pixels[piece];
        piece_pixels(s, x, n, pixels, m);
        pm_pack_bytes(&pixels[0].r, 3 * static_cast<size_t>(n), to);
    });
}

void span_deep(const canonical_span& s, uint16_t* rgb, const yuv_matrix& m) {
    by_pieces(s, [&](int x, int n) {
        piece16 buffer;
        const yuv16_row in = piece_of(s, x, n, buffer);
        uint16_t* to = rgb + 3 * static_cast<size_t>(x);
        if (grey(s)) convert_grey_row_deep(in.y, n, s.depth, to);
        else if (s.sampling.shift_x == 1) convert_yuv16_row_deep(in.y, in.cb, in.cr, n, s.depth, to, m);
        else convert_yuv444_row_deep(in.y, in.cb, in.cr, n, s.depth, to, m);
    });
}

void span_rgba(const canonical_span& s, uint8_t* rgba, const yuv_matrix& m) {
    const figure_kernels& k = figure_kernels_of_cpu();
    by_pieces(s, [&](int x, int n) {
        uint8_t* to = rgba + 4 * static_cast<size_t>(x);
        if (as_uyvy(s)) {
            uint8_t uyvy[2 * piece];
            k.uyvy_to_rgba(uyvy_piece(s, x, n, uyvy), n, to, m);
            return;
        }
        piece16 buffer;
        const yuv16_row in = piece_of(s, x, n, buffer);
        if (grey(s)) {
            for (int i = 0; i < n; ++i) {
                to[4 * i] = to[4 * i + 1] = to[4 * i + 2] = static_cast<uint8_t>(grey_sample(in.y[i], s.depth));
                to[4 * i + 3] = 255;
            }
        } else if (s.sampling.shift_x == 1) {
            k.yuv16_to_rgba(in, n, s.depth, to, m);
        } else {
            k.yuv444_to_rgba(in, n, s.depth, to, m);
        }
    });
}

void add_span_limits(const canonical_span& s, const yuv_matrix& m, pixel_limits& out) {
    if (grey(s)) return;
    const figure_kernels& k = figure_kernels_of_cpu();
    if (as_uyvy(s) && k.pair_limits8) {
        k.pair_limits8(s.y, s.cb, s.cr, static_cast<size_t>(s.pixels / 2), m, out);
        return;
    }
    by_pieces(s, [&](int x, int n) {
        piece16 buffer;
        const yuv16_row in = piece_of(s, x, n, buffer);
        if (s.sampling.shift_x == 1) k.pair_limits16(in, static_cast<size_t>(n / 2), s.depth, m, out);
        else k.pixel_limits444(in, static_cast<size_t>(n), s.depth, m, out);
    });
}
