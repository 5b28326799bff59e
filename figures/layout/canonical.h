// A frame's rows in the canonical form of the depth they are measured at
// (see unpack_rows.h): planes of Y, Cb and Cr at their own resolutions,
// bytes at 8 bits, 16-bit samples at 10 (an 8-bit frame measured with a
// 10-bit one has its samples shifted left by 2). Every row is whole: a row
// cut short reads as the converter reads it (frame_layout.h), and what
// arrived is said beside it. Rows come in bands, so that their memory stays
// small whatever the frame: the command line reads them so
// (native/frame_bands.h), and whole frames in memory are walked so
// (for_each_band below).
#ifndef CANONICAL_H
#define CANONICAL_H

#include <cstddef>
#include <cstdint>
#include <functional>

#include "frame_layout.h"
#include "unpack_rows.h"

// The planes of the canonical form, and the channels of its conversion.
enum { y_channel, cb_channel, cr_channel };
enum { r_channel, g_channel, b_channel };

// The depth two frames are measured at together: the higher of theirs.
inline int common_depth(const frame_layout& a, const frame_layout& b) { return a.depth > b.depth ? a.depth : b.depth; }
// The bytes of a canonical sample at a depth.
inline size_t sample_bytes(int depth) { return depth == 8 ? 1 : 2; }

// A band of a frame's rows in the canonical form.
struct yuv_band {
    const frame_layout* layout;  // how the frame lies in its file: its size and sampling
    frame_arrival arrival;       // what of the frame arrived
    int depth;                   // of the samples: 8 (bytes) or 10 (16-bit)
    int first_row, rows;         // the frame's rows it holds; some rows before may be readable too
    // Each plane's row that covers frame row first_row (Cb's and Cr's row
    // first_row >> shift_y), its rows stride[c] bytes apart.
    const uint8_t* plane[3];
    size_t stride[3];
};

// Plane c's row that covers frame row r, as samples of type T (uint8_t at
// 8 bits, uint16_t at 10).
template <typename T>
inline const T* band_row(const yuv_band& b, int c, int r) {
    const int shift = c == 0 ? 0 : b.layout->sampling.shift_y;
    const ptrdiff_t rows = (r >> shift) - (b.first_row >> shift);
    return reinterpret_cast<const T*>(b.plane[c] + rows * static_cast<ptrdiff_t>(b.stride[c]));
}
// Frame row r of a band at 10 bits: its Y, and the Cb and Cr that cover it.
inline yuv16_row row16_of(const yuv_band& b, int r) {
    if (b.layout->sampling.components == 1) return {band_row<uint16_t>(b, 0, r), nullptr, nullptr};
    return {band_row<uint16_t>(b, 0, r), band_row<uint16_t>(b, 1, r), band_row<uint16_t>(b, 2, r)};
}

// Raw rows of a frame as its file lays them out: plane p's row that covers
// frame row first_row at plane[p], the plane's rows at its stride, every
// row whole; the rows that cover the `before` frame rows before first_row
// readable too.
struct raw_band {
    const uint8_t* plane[most_planes];
    int first_row, rows, before;
};

// Memory for canonical rows, kept from band to band.
struct canonical_memory {
    uint8_t* data;
    size_t size;
};
void release_canonical(canonical_memory& m);

// The rows bands are best cut at: even at 4:2:0, so that a chroma row is
// not read for two bands. A band may start anywhere; each chroma row
// is counted with the first frame row it covers (first_of_chroma_row), so
// that figures added band by band count it once.
inline int band_row_step(const frame_layout& l) { return 1 << l.sampling.shift_y; }
inline bool first_of_chroma_row(const chroma_sampling& s, int r) { return r % (1 << s.shift_y) == 0; }

// The canonical band of raw rows at `depth` (the layout's own or higher),
// the `before` rows before it made too.
// An 8-bit frame whose planes are the canonical ones (I420, YV12, I422,
// I444, grey) is read where it lies. False when memory cannot be had.
bool canonical_band(const frame_layout& l, const frame_arrival& arrival, const raw_band& raw, int depth,
                    canonical_memory& memory, yuv_band& out);

// A whole frame in memory: its first `delivered` bytes (after its header)
// as read, the rest missing.
struct whole_frame {
    const frame_layout* layout;
    const uint8_t* bytes;
    size_t delivered;
};

// Walks frames of one size together, band by band of rows, at `depth`:
// work(bands) gets the same rows of each, with up to `before` rows before
// them readable; with `one_band`, every row in one band. False when memory
// cannot be had or work says false.
using band_visit = std::function<bool(const yuv_band bands[])>;
bool for_each_band(const whole_frame frames[], int count, int depth, int before, const band_visit& work,
                   bool one_band = false);
// The same over rows `from` to `to` (not included) alone, a frame's work
// cut into parts.
bool for_each_band_of_rows(const whole_frame frames[], int count, int depth, int before, int from, int to,
                           const band_visit& work, bool one_band = false);

// A whole frame held in the canonical form of a depth, every row whole (a
// row cut short filled as the converter fills it): Y's rows (width
// samples each), then Cb's and Cr's (the sampling's chroma width each),
// back to back; bytes at 8 bits, 16-bit samples at 10.
struct canonical_frame {
    int width, height, depth;
    chroma_sampling sampling;
    const uint8_t* plane[3];  // Cb and Cr null for grey
    frame_arrival arrival;    // what of it arrived
};

// The bytes of a frame's canonical form at a depth.
size_t canonical_frame_bytes(int width, int height, int depth, const chroma_sampling& s);

// The canonical form at `depth` (the frame's own or higher) of a frame, in
// `memory` (canonical_frame_bytes of it), or the frame's own bytes where
// they are that form already (a whole I420 frame at 8 bits, say). False
// when memory for a band cannot be had.
bool make_canonical_frame(const whole_frame& f, int depth, uint8_t* memory, canonical_frame& out);

// The pixels of row r that arrived.
inline int canonical_pixels_arrived(const canonical_frame& f, int r) { return pixels_arrived(f.arrival, r, f.width); }

// A row of a canonical frame, its samples at the frame's depth: Y of pixel
// x, the Cb and Cr that cover pixel x (cb_of, cr_of), and chroma sample k
// of the row's chroma (cb, cr).
template <typename T>
struct canonical_row {
    const T *py, *pcb, *pcr;
    int shift_x;
    int y(size_t x) const { return py[x]; }
    int cb(size_t k) const { return pcb[k]; }
    int cr(size_t k) const { return pcr[k]; }
    int cb_of(size_t x) const { return pcb[x >> shift_x]; }
    int cr_of(size_t x) const { return pcr[x >> shift_x]; }
};

// Plane c of a frame as samples of T, its rows component_width apart.
template <typename T>
inline const T* canonical_plane(const canonical_frame& f, int c) {
    return reinterpret_cast<const T*>(f.plane[c]);
}

// Calls visit(row_of) once, row_of(r) giving row r as the row type of the
// frame's depth, so that what visit does is compiled for each. Grey's rows
// have no chroma: visit must not ask for it.
template <typename Visit>
void with_canonical_rows(const canonical_frame& f, Visit visit) {
    const size_t width = static_cast<size_t>(f.width), chroma = static_cast<size_t>(chroma_width(f.sampling, f.width));
    const auto rows = [&](auto sample) {
        using T = decltype(sample);
        const T *y = canonical_plane<T>(f, 0), *cb = canonical_plane<T>(f, 1), *cr = canonical_plane<T>(f, 2);
        const bool grey = f.sampling.components == 1;
        visit([=](int r) {
            const size_t c = static_cast<size_t>(r >> f.sampling.shift_y) * chroma;
            return canonical_row<T>{y + static_cast<size_t>(r) * width, grey ? nullptr : cb + c, grey ? nullptr : cr + c,
                                    f.sampling.shift_x};
        });
    };
    if (f.depth == 8) rows(uint8_t());
    else rows(uint16_t());
}

#endif
