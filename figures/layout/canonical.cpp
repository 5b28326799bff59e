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

bool room(canonical_memory& m, size_t size) {
    if (m.size >= size) return true;
    free(m.data);
    m.data = static_cast<uint8_t*>(malloc(size > 0 ? size : 1));
    m.size = m.data != nullptr ? size : 0;
    return m.data != nullptr;
}

// Row r's planes of a raw band.
void planes_of(const frame_layout& l, const raw_band& raw, int r, const uint8_t* planes[most_planes]) {
    for (int p = 0; p < most_planes; ++p) planes[p] = nullptr;
    for (int p = 0; p < l.planes; ++p)
        planes[p] = raw.plane[p] + static_cast<ptrdiff_t>(r - raw.first_row) * static_cast<ptrdiff_t>(l.stride[p]);
}

size_t canonical_row_bytes(const frame_layout& l, int depth) {
    return (depth == 8 ? 2 : 4) * static_cast<size_t>(l.width);
}

}  // namespace

void release_canonical(canonical_memory& m) {
    free(m.data);
    m = {};
}

bool canonical_band(const frame_layout& l, size_t delivered, const raw_band& raw, int depth,
                    canonical_memory& memory, yuv_band& out) {
    out = {&l, delivered, depth, raw.first_row, raw.rows, nullptr, 0, {nullptr, nullptr, nullptr}};
    if (depth == 8 && l.format == pixel_format::uyvy) {
        out.uyvy = raw.plane[0];
        out.uyvy_stride = l.stride[0];
        return true;
    }
    const figure_kernels& k = figure_kernels_of_cpu();
    const size_t total = static_cast<size_t>(raw.before + raw.rows), width = static_cast<size_t>(l.width);
    if (!room(memory, total * canonical_row_bytes(l, depth))) return false;
    const uint8_t* planes[most_planes];
    if (depth == 8) {
        const size_t row = 2 * width;
        for (size_t i = 0; i < total; ++i) {
            planes_of(l, raw, raw.first_row - raw.before + static_cast<int>(i), planes);
            k.unpack8[static_cast<int>(l.format)](planes, l.width, memory.data + i * row);
        }
        out.uyvy = memory.data + static_cast<size_t>(raw.before) * row;
        out.uyvy_stride = row;
        return true;
    }
    // Y rows, then Cb rows, then Cr rows.
    uint16_t* y = reinterpret_cast<uint16_t*>(memory.data);
    uint16_t* cb = y + total * width;
    uint16_t* cr = cb + total * (width / 2);
    const int shift = depth - l.depth;
    for (size_t i = 0; i < total; ++i) {
        planes_of(l, raw, raw.first_row - raw.before + static_cast<int>(i), planes);
        k.unpack16[static_cast<int>(l.format)](planes, l.width, shift, y + i * width, cb + i * (width / 2),
                                               cr + i * (width / 2));
    }
    const size_t before = static_cast<size_t>(raw.before);
    out.row16 = {y + before * width, cb + before * (width / 2), cr + before * (width / 2)};
    return true;
}

bool for_each_band(const whole_frame frames[], int count, int depth, int before, const band_visit& work,
                   bool one_band) {
    return count >= 1 && for_each_band_of_rows(frames, count, depth, before, 0, frames[0].layout->height, work,
                                               one_band);
}

bool for_each_band_of_rows(const whole_frame frames[], int count, int depth, int before, int first_row, int end_row,
                           const band_visit& work, bool one_band) {
    if (count < 1 || count > most_frames) return false;
    const frame_layout& first = *frames[0].layout;
    uint8_t* filled[most_frames] = {};
    const uint8_t* bytes[most_frames] = {};
    canonical_memory memory[most_frames] = {};
    bool done = true, zero_copy = depth == 8;
    for (int i = 0; i < count && done; ++i) {
        const whole_frame& f = frames[i];
        const frame_layout& l = *f.layout;
        zero_copy = zero_copy && l.format == pixel_format::uyvy;
        bytes[i] = f.bytes;
        if (f.delivered >= l.frame_bytes) continue;
        // Cut short: a copy with every row as the converter reads it.
        filled[i] = static_cast<uint8_t*>(malloc(l.frame_bytes));
        if (!(done = filled[i] != nullptr)) break;
        for (int p = 0; p < l.planes; ++p) {
            for (int r = 0; r < l.height; ++r) {
                uint8_t* to = filled[i] + l.plane_offset[p] + static_cast<size_t>(r) * l.stride[p];
                const uint8_t* row = plane_row(l, f.bytes, f.delivered, p, r, to);
                if (row != to) memcpy(to, row, l.row_bytes[p]);
            }
        }
        bytes[i] = filled[i];
    }
    // A UYVY frame is its own canonical form: one band. Otherwise bands of
    // several times the rows before them, so that those stay a small part
    // of what is unpacked again.
    const int from = std::max(first_row, 0), to = std::min(end_row, first.height);
    const size_t fit = std::max<size_t>({1, band_bytes / canonical_row_bytes(first, depth), 4 * static_cast<size_t>(before)});
    const int band_rows = zero_copy || one_band ? std::max(to - from, 1)
                                                : static_cast<int>(std::min<size_t>(fit, static_cast<size_t>(first.height)));
    yuv_band bands[most_frames];
    for (int r0 = from; done && r0 < to; r0 += band_rows) {
        const int rows = std::min(band_rows, to - r0), back = std::min(before, r0);
        for (int i = 0; i < count && done; ++i) {
            const frame_layout& l = *frames[i].layout;
            raw_band raw = {{nullptr, nullptr, nullptr}, r0, rows, back};
            for (int p = 0; p < l.planes; ++p)
                raw.plane[p] = bytes[i] + l.plane_offset[p] + static_cast<size_t>(r0) * l.stride[p];
            done = canonical_band(l, frames[i].delivered, raw, depth, memory[i], bands[i]);
        }
        done = done && work(bands);
    }
    for (int i = 0; i < most_frames; ++i) {
        free(filled[i]);
        release_canonical(memory[i]);
    }
    return done;
}

size_t canonical_frame_bytes(int width, int height, int depth) {
    // 16-bit planes take 2 + 1 + 1 samples a pair of pixels' 2: 4 bytes a
    // pixel; UYVY 2.
    return (depth == 8 ? 2 : 4) * static_cast<size_t>(width) * static_cast<size_t>(height);
}

bool make_canonical_frame(const whole_frame& f, int depth, uint8_t* memory, canonical_frame& out) {
    const frame_layout& l = *f.layout;
    out = {l.width, l.height, depth, nullptr, nullptr, nullptr, nullptr, 0};
    for (int r = 0; r < l.height; ++r) out.pairs += static_cast<size_t>(pairs_arrived(l, r, f.delivered));
    const size_t width = static_cast<size_t>(l.width), pixels = width * static_cast<size_t>(l.height);
    if (depth == 8 && l.format == pixel_format::uyvy && l.stride[0] == 2 * width && f.delivered >= l.frame_bytes) {
        out.uyvy = f.bytes;
        return true;
    }
    if (depth == 8) out.uyvy = memory;
    uint16_t* y = reinterpret_cast<uint16_t*>(memory);
    out.y = y;
    out.cb = y + pixels;
    out.cr = y + pixels + pixels / 2;
    return for_each_band(&f, 1, depth, 0, [&](const yuv_band bands[]) {
        const yuv_band& b = bands[0];
        for (int r = b.first_row; r < b.first_row + b.rows; ++r) {
            const size_t at = static_cast<size_t>(r) * width;
            if (depth == 8) {
                memcpy(memory + 2 * at, uyvy_row(b, r), 2 * width);
            } else {
                const yuv16_row row = row16_of(b, r);
                memcpy(y + at, row.y, 2 * width);
                memcpy(y + pixels + at / 2, row.cb, width);
                memcpy(y + pixels + pixels / 2 + at / 2, row.cr, width);
            }
        }
        return true;
    });
}
