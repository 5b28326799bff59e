// Planes and fields of a frame (see planes.h).
#include "inspection/planes.h"

#include <cstdio>
#include <cstring>

#include "layout/frame_rows.h"

int field_rows(frame_field field, int height) {
    if (field == frame_field::both) return height;
    return field == frame_field::top ? (height + 1) / 2 : height / 2;
}

namespace {

// Byte offset of the channel's sample in a pair, and how many a pair has.
size_t offset_of(plane_channel channel) { return channel == plane_channel::cb ? 0 : channel == plane_channel::cr ? 2 : 1; }

}  // namespace

bool plane_view(const uint8_t* frame, size_t delivered, const uint8_t* rgba, int width, int height,
                plane_channel channel, frame_field field, uint8_t* out) {
    const size_t cols = static_cast<size_t>(width), line = 4 * cols;
    const int first = field == frame_field::bottom ? 1 : 0, every = field == frame_field::both ? 1 : 2;
    frame_rows rows = rows_of(frame, width, delivered);
    bool done = true;
    size_t shown = 0;
    for (int r = 0; r < height; ++r) {
        const uint8_t* row = next_row(rows, static_cast<size_t>(r));  // every row, so that a short one is read right
        if (!(done = row != nullptr)) break;
        if (r < first || (r - first) % every != 0) continue;
        uint8_t* to = out + line * shown++;
        if (channel == plane_channel::rgb) {
            memcpy(to, rgba + line * static_cast<size_t>(r), line);
            continue;
        }
        for (size_t x = 0; x < cols; ++x) {
            const uint8_t level = channel == plane_channel::y ? row[2 * x + 1] : row[4 * (x / 2) + offset_of(channel)];
            to[4 * x] = to[4 * x + 1] = to[4 * x + 2] = level;
            to[4 * x + 3] = 255;
        }
    }
    release_rows(rows);
    return done;
}

std::vector<uint8_t> plane_pgm(const uint8_t* frame, size_t delivered, int width, int height, plane_channel channel) {
    const size_t cols = channel == plane_channel::y ? static_cast<size_t>(width) : static_cast<size_t>(width) / 2;
    char header[48];
    const int header_bytes = snprintf(header, sizeof header, "P5\n%zu %d\n255\n", cols, height);
    std::vector<uint8_t> pgm(header, header + header_bytes);
    pgm.reserve(pgm.size() + cols * static_cast<size_t>(height));
    frame_rows rows = rows_of(frame, width, delivered);
    const size_t step = channel == plane_channel::y ? 2 : 4, offset = offset_of(channel);
    for (int r = 0; r < height; ++r) {
        const uint8_t* row = next_row(rows, static_cast<size_t>(r));
        if (row == nullptr) {
            pgm.clear();
            break;
        }
        for (size_t i = 0; i < cols; ++i) pgm.push_back(row[step * i + offset]);
    }
    release_rows(rows);
    return pgm;
}
