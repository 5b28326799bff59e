// Canonical rows of frames (see canonical.h).
#include "layout/canonical.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kernels/figure_kernels.h"

namespace {

// Bytes of canonical rows a band takes: a bound on what a worker keeps in
// its core's cache between unpacking and measuring.
const size_t band_bytes = 128 * 1024;

// The frames walked together: one or two (A and B).
const int most_frames = 2;

// Grows the memory and never shrinks it. The old contents are dropped, not copied, so pointers
// into it end here. After a failure, data is null and size 0, which leaves m fit for another try
// or for release.
bool room(canonical_memory& m, size_t size) {
    if (m.size >= size) return true;
    free(m.data);
    m.data = static_cast<uint8_t*>(malloc(size > 0 ? size : 1));
    m.size = m.data != nullptr ? size : 0;
    return m.data != nullptr;
}

// Frame row r's row of each plane of a raw band.
void planes_of(const frame_layout& l, const raw_band& raw, int r, const uint8_t* planes[most_planes]) {
    for (int p = 0; p < most_planes; ++p) planes[p] = nullptr;
    for (int p = 0; p < l.planes; ++p) {
        const int shift = l.row_shift[p];
        // Negative for the rows before the band, hence the signed type: with first_row 8 and shift
        // 1, frame row 6 lies at 3 - 4 = -1 rows from the plane pointer.
        const ptrdiff_t rows = (r >> shift) - (raw.first_row >> shift);
        planes[p] = raw.plane[p] + rows * static_cast<ptrdiff_t>(l.stride[p]);
    }
}

// The canonical bytes of one frame row: Y and, where the row has a chroma
// row of its own, Cb and Cr.
size_t canonical_row_bytes(const frame_layout& l, int depth) {
    // Chroma is counted in full for each frame row, even where two rows share it, so a band sized
    // by this errs on the small side.
    const size_t chroma = l.sampling.components == 1 ? 0 : 2 * static_cast<size_t>(chroma_width(l.sampling, l.width));
    return (static_cast<size_t>(l.width) + chroma) * sample_bytes(depth);
}

}  // namespace

void release_canonical(canonical_memory& m) {
    free(m.data);
    // Null and 0 again, so that releasing twice does no harm and the memory can be used anew.
    m = {};
}

// Either borrows the raw planes or unpacks into memory. The band keeps a pointer to l and to one
// of those two, so it is good only while they last and until memory is used for the next band.
bool canonical_band(const frame_layout& l, const frame_arrival& arrival, const raw_band& raw, int depth,
                    canonical_memory& memory, yuv_band& out) {
    out = {&l, arrival, depth, raw.first_row, raw.rows, {nullptr, nullptr, nullptr}, {0, 0, 0}};
    const chroma_sampling& s = l.sampling;
    int plane_of[3];
    // plane_of gives the layout's plane for each canonical channel, so planes stored in another
    // order are only renamed. The rows before the band stay readable because raw's are.
    if (depth == 8 && canonical_planes_of(l.format, plane_of)) {
        for (int c = 0; c < s.components; ++c) {
            out.plane[c] = raw.plane[plane_of[c]];
            out.stride[c] = l.stride[plane_of[c]];
        }
        return true;
    }
    // Y's rows, then Cb's, then Cr's: every frame row's Y, and the chroma
    // rows that cover them.
    const figure_kernels& k = figure_kernels_of_cpu();
    // With first_row 8, 4 rows, 1 before and shift_y 1, frame rows 7 to 11 are unpacked, and
    // chroma rows 3 to 5 cover them: chroma_first is 3 and chroma_rows (11 >> 1) - 3 + 1 = 3.
    const int first = raw.first_row - raw.before, end = raw.first_row + raw.rows;
    const int chroma_first = first >> s.shift_y, chroma_rows = s.components == 1 ? 0 : ((end - 1) >> s.shift_y) - chroma_first + 1;
    const size_t bytes = sample_bytes(depth);
    const size_t y_row = static_cast<size_t>(l.width) * bytes, c_row = static_cast<size_t>(chroma_width(s, l.width)) * bytes;
    const size_t total = static_cast<size_t>(end - first);
    if (!room(memory, total * y_row + 2 * static_cast<size_t>(chroma_rows) * c_row)) return false;
    uint8_t* const y = memory.data;
    uint8_t* const cb = y + total * y_row;
    uint8_t* const cr = cb + static_cast<size_t>(chroma_rows) * c_row;
    const pixel_format f = l.format;
    // The bits samples move up: 2 for an 8-bit frame measured at 10, 0 at its own depth.
    const int shift = depth - l.depth;
    const uint8_t* planes[most_planes];
    for (int r = first; r < end; ++r) {
        planes_of(l, raw, r, planes);
        const size_t i = static_cast<size_t>(r - first);
        // A chroma row at the first frame row it covers (every row but at
        // 4:2:0), or at the band's first.
        const bool chroma = s.components == 3 && (r % (1 << s.shift_y) == 0 || r == first);
        const size_t c = static_cast<size_t>((r >> s.shift_y) - chroma_first);
        // Null where an earlier row of this band already made the chroma row. In the example
        // above, rows 7, 8 and 10 carry chroma, while 9 and 11 do not.
        uint8_t* to_cb = chroma ? cb + c * c_row : nullptr;
        uint8_t* to_cr = chroma ? cr + c * c_row : nullptr;
        if (depth == 8) {
            k.unpack8[static_cast<int>(f)](planes, l.width, y + i * y_row, to_cb, to_cr);
        } else {
            k.unpack16[static_cast<int>(f)](planes, l.width, shift, reinterpret_cast<uint16_t*>(y + i * y_row),
                                            reinterpret_cast<uint16_t*>(to_cb), reinterpret_cast<uint16_t*>(to_cr));
        }
    }
    // The planes handed out start at first_row, past the rows before it, which a reader reaches at
    // negative offsets. In the example, that skips one row of Y and (8 >> 1) - 3 = 1 of chroma.
    const size_t before = static_cast<size_t>(raw.before);
    const size_t chroma_before = static_cast<size_t>((raw.first_row >> s.shift_y) - chroma_first);
    out.plane[0] = y + before * y_row;
    out.stride[0] = y_row;
    if (s.components == 3) {
        out.plane[1] = cb + chroma_before * c_row;
        out.plane[2] = cr + chroma_before * c_row;
        out.stride[1] = out.stride[2] = c_row;
    }
    return true;
}

bool for_each_band(const whole_frame frames[], int count, int depth, int before, const band_visit& work,
                   bool one_band) {
    // The count is tested first because frames[0] is read for the height.
    return count >= 1 && for_each_band_of_rows(frames, count, depth, before, 0, frames[0].layout->height, work,
                                               one_band);
}

bool for_each_band_of_rows(const whole_frame frames[], int count, int depth, int before, int first_row, int end_row,
                           const band_visit& work, bool one_band) {
    // The arrays below have room for most_frames entries, so a larger count must stop here.
    if (count < 1 || count > most_frames) return false;
    const frame_layout& first = *frames[0].layout;
    uint8_t* filled[most_frames] = {};
    const uint8_t* bytes[most_frames] = {};
    frame_arrival arrivals[most_frames] = {};
    canonical_memory memory[most_frames] = {};
    bool done = true;
    for (int i = 0; i < count && done; ++i) {
        const whole_frame& f = frames[i];
        const frame_layout& l = *f.layout;
        bytes[i] = f.bytes;
        arrivals[i] = arrival_of(l, f.delivered);
        // A frame that arrived whole is read where it lies, and its filled entry stays null.
        if (f.delivered >= l.frame_bytes) continue;
        // Cut short: a copy with every row as the converter reads it.
        filled[i] = static_cast<uint8_t*>(malloc(l.frame_bytes));
        // A failed allocation clears done, which skips the walk but still reaches the frees at the
        // end.
        if (!(done = filled[i] != nullptr)) break;
        for (int p = 0; p < l.planes; ++p) {
            for (int r = 0; r < l.rows[p]; ++r) {
                uint8_t* to = filled[i] + l.plane_offset[p] + static_cast<size_t>(r) * l.stride[p];
                // plane_row may build the row in `to` itself and return that pointer; only a row
                // found elsewhere is copied, as memcpy must not be given overlapping memory.
                const uint8_t* row = plane_row(l, f.bytes, f.delivered, p, r, to);
                if (row != to) memcpy(to, row, l.row_bytes[p]);
            }
        }
        bytes[i] = filled[i];
    }
    // Bands of several times the rows before them, so that those stay a
    // small part of what is unpacked again, and of whole chroma rows.
    const int step = band_row_step(first);
    // The range is cut to the first frame's height, which stands for all: the frames must be of
    // one size.
    const int from = std::max(first_row, 0), to = std::min(end_row, first.height);
    const size_t fit = std::max<size_t>({1, band_bytes / canonical_row_bytes(first, depth), 4 * static_cast<size_t>(before)});
    // Rounded down to whole chroma rows but never to 0, which would stall the loop: at step 2, a
    // fit of 35 gives 34 rows, and a fit of 1 is raised to 2.
    const int band_rows = one_band ? std::max(to - from, 1)
                                   : std::max(step, static_cast<int>(std::min<size_t>(fit, static_cast<size_t>(first.height))) / step * step);
    yuv_band bands[most_frames];
    for (int r0 = from; done && r0 < to; r0 += band_rows) {
        // Row 0 has nothing before it. In a later part of a frame, back may reach above `from`, so
        // the first band there sees the same earlier rows as in a full walk.
        const int rows = std::min(band_rows, to - r0), back = std::min(before, r0);
        for (int i = 0; i < count && done; ++i) {
            const frame_layout& l = *frames[i].layout;
            raw_band raw = {{nullptr, nullptr, nullptr}, r0, rows, back};
            for (int p = 0; p < l.planes; ++p)
                raw.plane[p] = bytes[i] + l.plane_offset[p] + static_cast<size_t>(r0 >> l.row_shift[p]) * l.stride[p];
            // Each frame has its own memory, reused from band to band, so what work gets is valid
            // only during that call.
            done = canonical_band(l, arrivals[i], raw, depth, memory[i], bands[i]);
        }
        // The first false from work ends the walk and is returned. An empty range never calls work
        // and returns true.
        done = done && work(bands);
    }
    // Reached on success and failure alike; entries never filled are null, which free accepts.
    for (int i = 0; i < most_frames; ++i) {
        free(filled[i]);
        release_canonical(memory[i]);
    }
    return done;
}

size_t canonical_frame_bytes(int width, int height, int depth, const chroma_sampling& s) {
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t chroma = s.components == 1 ? 0
                                            : 2 * static_cast<size_t>(chroma_width(s, width)) *
                                                  static_cast<size_t>(chroma_height(s, height));
    return (pixels + chroma) * sample_bytes(depth);
}

// out points into memory or into f.bytes, so whichever it is must outlive out; nothing here is
// owned by it.
bool make_canonical_frame(const whole_frame& f, int depth, uint8_t* memory, canonical_frame& out) {
    const frame_layout& l = *f.layout;
    const chroma_sampling& s = l.sampling;
    out = {l.width, l.height, depth, s, {nullptr, nullptr, nullptr}, arrival_of(l, f.delivered)};
    const size_t bytes = sample_bytes(depth);
    const size_t y_row = static_cast<size_t>(l.width) * bytes, c_row = static_cast<size_t>(chroma_width(s, l.width)) * bytes;
    int plane_of[3];
    if (depth == 8 && f.delivered >= l.frame_bytes && canonical_planes_of(l.format, plane_of)) {
        bool packed = true;
        // canonical_frame keeps no strides and its readers step by the row's own width, so a plane
        // with padded rows has to be copied.
        for (int c = 0; c < s.components; ++c) packed = packed && l.stride[plane_of[c]] == (c == 0 ? y_row : c_row);
        if (packed) {
            for (int c = 0; c < s.components; ++c) out.plane[c] = f.bytes + l.plane_offset[plane_of[c]];
            return true;
        }
    }
    uint8_t* planes[3] = {memory, memory + static_cast<size_t>(l.height) * y_row, nullptr};
    planes[2] = planes[1] + static_cast<size_t>(chroma_height(s, l.height)) * c_row;
    // Only the sampling's own components are set, which leaves Cb and Cr null for grey.
    for (int c = 0; c < s.components; ++c) out.plane[c] = planes[c];
    const size_t row_bytes[3] = {y_row, c_row, c_row};
    return for_each_band(&f, 1, depth, 0, [&](const yuv_band bands[]) {
        const yuv_band& b = bands[0];
        for (int c = 0; c < s.components; ++c) {
            const int shift = c == 0 ? 0 : s.shift_y;
            // The last frame row decides the end, so an odd last row keeps its chroma: rows 4 to 4
            // at shift 1 give chroma row 2, end 3. The band's plane pointer is already at row
            // `first`, hence r - first in the source.
            const int first = b.first_row >> shift, end = ((b.first_row + b.rows - 1) >> shift) + 1;
            for (int r = first; r < end; ++r)
                memcpy(planes[c] + static_cast<size_t>(r) * row_bytes[c],
                       b.plane[c] + static_cast<size_t>(r - first) * b.stride[c], row_bytes[c]);
        }
        return true;
    });
}
