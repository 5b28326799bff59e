// A frame's rows as uyvy2ppm converts them, for everything in the page's
// module that needs a frame's samples (the canvas, a saved PPM, the
// comparison of two captures).
#ifndef FRAME_ROWS_H
#define FRAME_ROWS_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "convert_yuv_row.h"
#include "pack_bytes.h"

// Converts the frame (its first `delivered` bytes at `frame`) row by row as
// the converter does: a row whose bytes did not all arrive keeps the rest of
// the previous row's (zeros before the first row). Each row goes through the
// pixel record and the PPM packing; emit(r, rgb) takes row r's packed RGB
// bytes. False when memory for a row cannot be had.
template <typename Emit>
bool convert_rows(const uint8_t* frame, int width, int height, size_t delivered, Emit emit) {
    const size_t row_bytes = 2 * static_cast<size_t>(width), cols = static_cast<size_t>(width);
    pixel* pixels = static_cast<pixel*>(malloc(cols * sizeof(pixel)));
    uint8_t* rgb = static_cast<uint8_t*>(malloc(3 * cols));
    uint8_t* partial = static_cast<uint8_t*>(calloc(row_bytes, 1));
    bool done = pixels != nullptr && rgb != nullptr && partial != nullptr;
    const uint8_t* previous = partial;  // zeros before the first row
    for (size_t r = 0; done && r < static_cast<size_t>(height); ++r) {
        const size_t start = r * row_bytes;
        const uint8_t* row;
        if (start + row_bytes <= delivered) {
            row = frame + start;  // complete: converted where it lies
        } else {
            if (previous != partial) memcpy(partial, previous, row_bytes);
            if (start < delivered) memcpy(partial, frame + start, delivered - start);
            row = partial;
        }
        convert_yuv_row(row, width, pixels);
        pm_pack_bytes(reinterpret_cast<const int32_t*>(pixels), 3 * cols, rgb);
        emit(r, static_cast<const uint8_t*>(rgb));
        previous = row;
    }
    free(pixels);
    free(rgb);
    free(partial);
    return done;
}

#endif
