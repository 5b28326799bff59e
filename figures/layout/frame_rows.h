// A frame's rows as uyvy2ppm reads and converts them, for everything in the
// page's module that needs a frame's samples (the canvas, a saved PPM, the
// comparison of two captures).
#ifndef FRAME_ROWS_H
#define FRAME_ROWS_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "convert_yuv_row.h"
#include "pack_bytes.h"

// The rows of a frame of which `delivered` bytes arrived, read in order as
// the converter reads them: a row whose bytes did not all arrive keeps the
// rest of the previous row's (zeros before the first row), and every row
// after it is the same.
struct frame_rows {
    const uint8_t* frame;
    size_t row_bytes, delivered;
    const uint8_t* previous;  // the row given last
    uint8_t* partial;         // the row that did not all arrive, once met
};

inline frame_rows rows_of(const uint8_t* frame, int width, size_t delivered) {
    return {frame, 2 * static_cast<size_t>(width), delivered, nullptr, nullptr};
}

// The bytes of row r, the rows asked for in order from 0; null when memory
// for the partial row cannot be had.
inline const uint8_t* next_row(frame_rows& f, size_t r) {
    const size_t start = r * f.row_bytes;
    if (start + f.row_bytes <= f.delivered) return f.previous = f.frame + start;  // complete: read where it lies
    if (f.partial == nullptr) {
        f.partial = static_cast<uint8_t*>(calloc(f.row_bytes, 1));
        if (f.partial == nullptr) return nullptr;
        if (f.previous != nullptr) memcpy(f.partial, f.previous, f.row_bytes);
        if (start < f.delivered) memcpy(f.partial, f.frame + start, f.delivered - start);
    }
    return f.previous = f.partial;
}

inline void release_rows(frame_rows& f) {
    free(f.partial);
    f.partial = nullptr;
}

// Converts the frame row by row through the converter's pixel record and
// PPM packing; emit(r, rgb) takes row r's packed RGB bytes. False when
// memory for a row cannot be had.
template <typename Emit>
bool convert_rows(const uint8_t* frame, int width, int height, size_t delivered, Emit emit) {
    const size_t cols = static_cast<size_t>(width);
    pixel* pixels = static_cast<pixel*>(malloc(cols * sizeof(pixel)));
    uint8_t* rgb = static_cast<uint8_t*>(malloc(3 * cols));
    frame_rows rows = rows_of(frame, width, delivered);
    bool done = pixels != nullptr && rgb != nullptr;
    for (size_t r = 0; done && r < static_cast<size_t>(height); ++r) {
        const uint8_t* row = next_row(rows, r);
        if (!(done = row != nullptr)) break;
        convert_yuv_row(row, width, pixels);
        pm_pack_bytes(reinterpret_cast<const int32_t*>(pixels), 3 * cols, rgb);
        emit(r, static_cast<const uint8_t*>(rgb));
    }
    free(pixels);
    free(rgb);
    release_rows(rows);
    return done;
}

#endif
