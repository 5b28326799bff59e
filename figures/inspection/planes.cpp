// Planes and fields of a frame (see planes.h).
#include "inspection/planes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame_layout.h"
#include "reports/images.h"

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
    const frame_layout l = uyvy_layout(width, height);
    uint8_t* scratch = static_cast<uint8_t*>(malloc(l.row_bytes[0]));
    const bool done = scratch != nullptr;
    size_t shown = 0;
    for (int r = 0; done && r < height; ++r) {
        const uint8_t* row = plane_row(l, frame, delivered, 0, r, scratch);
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
    free(scratch);
    return done;
}

namespace {
size_t plane_columns(int width, plane_channel channel) {
    return channel == plane_channel::y ? static_cast<size_t>(width) : static_cast<size_t>(width) / 2;
}
}  // namespace

size_t plane_pgm_bytes(int width, int height, plane_channel channel) {
    const size_t cols = plane_columns(width, channel);
    return netpbm_header('5', static_cast<int>(cols), height, 255).size() + cols * static_cast<size_t>(height);
}

bool plane_pgm(const uint8_t* frame, size_t delivered, int width, int height, plane_channel channel, uint8_t* out) {
    const size_t cols = plane_columns(width, channel);
    const std::string header = netpbm_header('5', static_cast<int>(cols), height, 255);
    const frame_layout l = uyvy_layout(width, height);
    uint8_t* scratch = static_cast<uint8_t*>(malloc(l.row_bytes[0]));
    if (scratch == nullptr) return false;
    memcpy(out, header.data(), header.size());
    out += header.size();
    const size_t step = channel == plane_channel::y ? 2 : 4, offset = offset_of(channel);
    for (int r = 0; r < height; ++r) {
        const uint8_t* row = plane_row(l, frame, delivered, 0, r, scratch);
        for (size_t i = 0; i < cols; ++i) *out++ = row[step * i + offset];
    }
    free(scratch);
    return true;
}
