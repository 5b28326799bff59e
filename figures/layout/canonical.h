// A frame's rows in the canonical form of the depth they are measured at
// (see unpack_rows.h): UYVY bytes at 8 bits, planar 16-bit rows at 10 (an
// 8-bit frame measured with a 10-bit one has its samples shifted left by
// 2). Every row is whole: a row cut short reads as the converter reads it
// (frame_layout.h). Rows come in bands, so that their memory stays small
// whatever the frame: the command line reads them so (native/frame_bands.h),
// and whole frames in memory are walked so (for_each_band below).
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

// A band of a frame's rows in the canonical form.
struct yuv_band {
    const frame_layout* layout;  // how the frame lies in its file
    size_t delivered;            // bytes of the frame that arrived, from its start
    int depth;                   // of the samples: 8 (UYVY bytes) or 10 (16-bit rows)
    int first_row, rows;         // the frame's rows it holds; some rows before may be readable too
    const uint8_t* uyvy;         // depth 8: row first_row's 2 * width bytes, rows uyvy_stride apart
    size_t uyvy_stride;
    yuv16_row row16;             // depth 10: row first_row's samples, rows width (Y), width / 2 apart
};

inline const uint8_t* uyvy_row(const yuv_band& b, int r) {
    return b.uyvy + static_cast<ptrdiff_t>(r - b.first_row) * static_cast<ptrdiff_t>(b.uyvy_stride);
}
inline yuv16_row row16_of(const yuv_band& b, int r) {
    const ptrdiff_t rows = r - b.first_row, width = b.layout->width;
    return {b.row16.y + rows * width, b.row16.cb + rows * (width / 2), b.row16.cr + rows * (width / 2)};
}
// The depth two frames are measured at together: the higher of theirs.
inline int common_depth(const frame_layout& a, const frame_layout& b) { return a.depth > b.depth ? a.depth : b.depth; }

// Raw rows of a frame as its file lays them out: plane p's row first_row at
// plane[p], the plane's rows at its stride, every row whole; `before` rows
// before first_row readable too.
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

// The canonical band of raw rows at `depth` (the layout's own or higher),
// the `before` rows before it made too. A UYVY frame at 8 bits is its own
// canonical form and takes no copy. False when memory cannot be had.
bool canonical_band(const frame_layout& l, size_t delivered, const raw_band& raw, int depth,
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
// row cut short filled as the converter fills it): UYVY bytes at 8 bits,
// 2 * width a row; 16-bit planes at 10, Y width a row, then Cb and Cr
// width / 2 a row. `pairs` of its pixel pairs arrived, counted row by row
// from the first: whole rows, then perhaps part of one (a file ends inside
// a frame's last plane, and its planes come in order).
struct canonical_frame {
    int width, height, depth;
    const uint8_t* uyvy;
    const uint16_t *y, *cb, *cr;
    size_t pairs;
};

// The bytes of a frame's canonical form at a depth.
size_t canonical_frame_bytes(int width, int height, int depth);

// The canonical form at `depth` (the frame's own or higher) of a frame, in
// `memory` (canonical_frame_bytes of it), or the frame's own bytes where
// they are that form already (a whole UYVY frame at 8 bits). False when
// memory for a band cannot be had.
bool make_canonical_frame(const whole_frame& f, int depth, uint8_t* memory, canonical_frame& out);

// The pairs of row r that arrived.
inline int canonical_pairs_arrived(const canonical_frame& f, int r) {
    const size_t pairs = static_cast<size_t>(f.width / 2), before = static_cast<size_t>(r) * pairs;
    return f.pairs <= before ? 0 : static_cast<int>(f.pairs - before < pairs ? f.pairs - before : pairs);
}

// A row of a canonical frame, its samples at the frame's depth: Y of pixel
// x, Cb and Cr of pair k.
struct canonical_row8 {
    const uint8_t* p;
    int y(size_t x) const { return p[2 * x + 1]; }
    int cb(size_t k) const { return p[4 * k]; }
    int cr(size_t k) const { return p[4 * k + 2]; }
};
struct canonical_row16 {
    const uint16_t *py, *pcb, *pcr;
    int y(size_t x) const { return py[x]; }
    int cb(size_t k) const { return pcb[k]; }
    int cr(size_t k) const { return pcr[k]; }
};

// Calls visit(row_of) once, row_of(r) giving row r as the row type of the
// frame's depth, so that what visit does is compiled for each.
template <typename Visit>
void with_canonical_rows(const canonical_frame& f, Visit visit) {
    const size_t width = static_cast<size_t>(f.width);
    if (f.depth == 8) {
        visit([&](int r) { return canonical_row8{f.uyvy + 2 * width * static_cast<size_t>(r)}; });
    } else {
        visit([&](int r) {
            const size_t at = static_cast<size_t>(r) * width;
            return canonical_row16{f.y + at, f.cb + at / 2, f.cr + at / 2};
        });
    }
}

#endif
