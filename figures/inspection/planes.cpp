// Planes and fields of a frame (see planes.h).
#include "inspection/planes.h"

#include <cstring>

#include "reports/images.h"

// Turns one plane or one field of a canonical frame into an RGBA picture, a binary PGM or a bare
// copy of its codes. Callers first size the buffer with field_rows, plane_pgm_bytes, or
// plane_columns and plane_rows, since the writers check no bounds. A shared test decides whether
// the frame has the plane at all, and a shared row visitor picks the sample type from the depth.
// An odd height gives its extra row to the top field: 5 rows split into 3 and 2.
int field_rows(frame_field field, int height) {
    if (field == frame_field::both) return height;
    return field == frame_field::top ? (height + 1) / 2 : height / 2;
}

namespace {

// Anything but y and cb gives 2, rgb included, so rgb has to be handled before the index is used
// to read a plane.
int component_of(plane_channel channel) {
    return channel == plane_channel::y ? 0 : channel == plane_channel::cb ? 1 : 2;
}

bool has_plane(const canonical_frame& f, plane_channel channel) {
    return channel != plane_channel::rgb && (channel == plane_channel::y || f.sampling.components == 3);
}

// The plane's rows, each as the sample type of the frame's depth.
template <typename Visit>
void with_plane_rows(const canonical_frame& f, plane_channel channel, Visit visit) {
    const int c = component_of(channel);
    const size_t columns = static_cast<size_t>(plane_columns(f, channel));
    // The argument serves only to carry the sample type; visit is compiled once for each type, so
    // its row pointer must be taken as auto.
    const auto rows = [&](auto sample) {
        using T = decltype(sample);
        const T* plane = canonical_plane<T>(f, c);
        visit([=](int r) { return plane + static_cast<size_t>(r) * columns; });
    };
    if (f.depth == 8) rows(uint8_t());
    else rows(uint16_t());
}

}  // namespace

int plane_columns(const canonical_frame& f, plane_channel channel) {
    return has_plane(f, channel) ? component_width(f.sampling, f.width, component_of(channel)) : 0;
}

int plane_rows(const canonical_frame& f, plane_channel channel) {
    return has_plane(f, channel) ? component_height(f.sampling, f.height, component_of(channel)) : 0;
}

void plane_view(const canonical_frame& f, const uint8_t* rgba, plane_channel channel, frame_field field,
                uint8_t* out) {
    const size_t cols = static_cast<size_t>(f.width), line = 4 * cols;
    const int first = field == frame_field::bottom ? 1 : 0, every = field == frame_field::both ? 1 : 2;
    // Brings codes down to 8 bits: at depth 10 the shift is 2, so 1023 becomes 255.
    const int shift = f.depth - 8;
    if (channel != plane_channel::rgb && !has_plane(f, channel)) {
        for (int r = first, shown = 0; r < f.height; r += every, ++shown)
            for (size_t x = 0; x < cols; ++x) {
                uint8_t* p = out + line * static_cast<size_t>(shown) + 4 * x;
                p[0] = p[1] = p[2] = 128;
                p[3] = 255;
            }
        return;
    }
    const int c = component_of(channel);
    const int shift_x = c == 0 ? 0 : f.sampling.shift_x, shift_y = c == 0 ? 0 : f.sampling.shift_y;
    // For rgb the visitor gets Y, a plane that grey has too; its rows go unread, as the pixels
    // come from rgba.
    with_plane_rows(f, channel == plane_channel::rgb ? plane_channel::y : channel, [&](auto row_of) {
        size_t shown = 0;
        for (int r = first; r < f.height; r += every) {
            uint8_t* to = out + line * shown++;
            if (channel == plane_channel::rgb) {
                memcpy(to, rgba + line * static_cast<size_t>(r), line);
                continue;
            }
            // Here r counts frame rows, not field rows: with shift_y 1, bottom-field rows 1, 3, 5
            // read chroma rows 0, 1, 2.
            const auto row = row_of(r >> shift_y);
            for (size_t x = 0; x < cols; ++x) {
                const uint8_t level = static_cast<uint8_t>(row[x >> shift_x] >> shift);
                to[4 * x] = to[4 * x + 1] = to[4 * x + 2] = level;
                to[4 * x + 3] = 255;
            }
        }
    });
}

size_t plane_pgm_bytes(const canonical_frame& f, plane_channel channel) {
    if (!has_plane(f, channel)) return 0;
    const int cols = plane_columns(f, channel), rows = plane_rows(f, channel);
    // The header's length varies with the digits of the size, so it must be built from the same
    // values as in plane_pgm.
    return pnm_header('5', cols, rows, (1 << f.depth) - 1).size() +
           (f.depth == 8 ? 1 : 2) * static_cast<size_t>(cols) * static_cast<size_t>(rows);
}

void plane_pgm(const canonical_frame& f, plane_channel channel, uint8_t* out) {
    if (!has_plane(f, channel)) return;
    const int cols = plane_columns(f, channel), rows = plane_rows(f, channel);
    const std::string header = pnm_header('5', cols, rows, (1 << f.depth) - 1);
    memcpy(out, header.data(), header.size());
    out += header.size();
    with_plane_rows(f, channel, [&](auto row_of) {
        for (int r = 0; r < rows; ++r) {
            const auto row = row_of(r);
            for (int k = 0; k < cols; ++k) {
                const int v = row[k];
                // The 10-bit code 940 goes out as 3, then 172.
                if (f.depth > 8) *out++ = static_cast<uint8_t>(v >> 8);  // big-endian, as the PGM format has it
                *out++ = static_cast<uint8_t>(v);
            }
        }
    });
}

void plane_codes(const canonical_frame& f, plane_channel channel, void* out) {
    if (!has_plane(f, channel)) return;
    const size_t samples = static_cast<size_t>(plane_columns(f, channel)) * static_cast<size_t>(plane_rows(f, channel));
    // Rows lie without padding, so one copy takes the plane; 16-bit codes keep their byte order in
    // memory, unlike the PGM's.
    memcpy(out, f.plane[component_of(channel)], samples * sample_bytes(f.depth));
}
