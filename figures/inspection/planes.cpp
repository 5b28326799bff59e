// Planes and fields of a frame (see planes.h).
#include "inspection/planes.h"

#include <cstring>

#include "reports/images.h"

int field_rows(frame_field field, int height) {
    if (field == frame_field::both) return height;
    return field == frame_field::top ? (height + 1) / 2 : height / 2;
}

namespace {

// Sample k of a row's plane: Y of pixel k, or Cb or Cr of pair k.
template <typename Row>
int sample_of(const Row& row, plane_channel channel, size_t k) {
    return channel == plane_channel::y ? row.y(k) : channel == plane_channel::cb ? row.cb(k) : row.cr(k);
}

size_t plane_columns(int width, plane_channel channel) {
    return channel == plane_channel::y ? static_cast<size_t>(width) : static_cast<size_t>(width) / 2;
}

}  // namespace

void plane_view(const canonical_frame& f, const uint8_t* rgba, plane_channel channel, frame_field field,
                uint8_t* out) {
    const size_t cols = static_cast<size_t>(f.width), line = 4 * cols;
    const int first = field == frame_field::bottom ? 1 : 0, every = field == frame_field::both ? 1 : 2;
    const int shift = f.depth - 8;
    with_canonical_rows(f, [&](auto row_of) {
        size_t shown = 0;
        for (int r = first; r < f.height; r += every) {
            uint8_t* to = out + line * shown++;
            if (channel == plane_channel::rgb) {
                memcpy(to, rgba + line * static_cast<size_t>(r), line);
                continue;
            }
            const auto row = row_of(r);
            for (size_t x = 0; x < cols; ++x) {
                const size_t k = channel == plane_channel::y ? x : x / 2;
                const uint8_t level = static_cast<uint8_t>(sample_of(row, channel, k) >> shift);
                to[4 * x] = to[4 * x + 1] = to[4 * x + 2] = level;
                to[4 * x + 3] = 255;
            }
        }
    });
}

size_t plane_pgm_bytes(int width, int height, int depth, plane_channel channel) {
    const size_t cols = plane_columns(width, channel);
    return netpbm_header('5', static_cast<int>(cols), height, (1 << depth) - 1).size() +
           (depth == 8 ? 1 : 2) * cols * static_cast<size_t>(height);
}

void plane_pgm(const canonical_frame& f, plane_channel channel, uint8_t* out) {
    const size_t cols = plane_columns(f.width, channel);
    const std::string header = netpbm_header('5', static_cast<int>(cols), f.height, (1 << f.depth) - 1);
    memcpy(out, header.data(), header.size());
    out += header.size();
    with_canonical_rows(f, [&](auto row_of) {
        for (int r = 0; r < f.height; ++r) {
            const auto row = row_of(r);
            for (size_t k = 0; k < cols; ++k) {
                const int v = sample_of(row, channel, k);
                if (f.depth > 8) *out++ = static_cast<uint8_t>(v >> 8);  // big-endian, as netpbm has it
                *out++ = static_cast<uint8_t>(v);
            }
        }
    });
}

void plane_codes(const canonical_frame& f, plane_channel channel, void* out) {
    const size_t cols = plane_columns(f.width, channel);
    uint8_t* out8 = static_cast<uint8_t*>(out);
    uint16_t* out16 = static_cast<uint16_t*>(out);
    with_canonical_rows(f, [&](auto row_of) {
        for (int r = 0; r < f.height; ++r) {
            const auto row = row_of(r);
            for (size_t k = 0; k < cols; ++k) {
                const int v = sample_of(row, channel, k);
                if (f.depth == 8) *out8++ = static_cast<uint8_t>(v);
                else *out16++ = static_cast<uint16_t>(v);
            }
        }
    });
}
