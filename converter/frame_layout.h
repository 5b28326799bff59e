// Where every sample of a raw frame lies: the formats, their chroma
// subsampling, each plane's size and row stride, and the headers before each
// frame and at the start of the file. The one place that knows how many
// bytes a row, a plane or a frame takes, where frame n starts, and what a
// frame cut short holds.
//
// Multi-byte words are little-endian on disk, whatever the host; bits
// outside a sample are ignored.
#ifndef FRAME_LAYOUT_H
#define FRAME_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <string>

// The order of the formats is their number on the page: new ones go last.
enum class pixel_format {
    uyvy, yuy2, yvyu, vyuy, nv16, i422, v210, y210, p210, i422p10, uyvp,
    i420, yv12, nv12, nv21, i420p10, p010, i444, nv24, i444p10, p410, v410, v308, ayuv, gray, gray10
};
const int pixel_format_count = 26;

// The format's name as the options give it ("uyvy", "v210", ...), its
// aliases (ffmpeg's pix_fmt names and FourCCs), its bit depth, 8 or 10.
const char* format_name(pixel_format f);
const char* format_aliases(pixel_format f);
int format_depth(pixel_format f);
// The planes a frame of the format has in its file, 1 to 3.
int format_planes(pixel_format f);
// The format of the same bytes with each byte pair swapped (as dd
// conv=swab makes them): UYVY's is YUY2, YVYU's VYUY and back; false for a
// format that has none.
bool byte_swapped_format(pixel_format f, pixel_format& out);

// How a format samples chroma: a pixel (x, y) takes the chroma sample at
// (x >> shift_x, y >> shift_y), 4:4:4 0 and 0, 4:2:2 1 and 0, 4:2:0 1 and 1;
// grey (4:0:0) has no chroma, and one component where the others have three.
struct chroma_sampling {
    int shift_x, shift_y;
    int components;  // 3, or 1 for grey
};
chroma_sampling format_sampling(pixel_format f);
// Its name: "4:4:4", "4:2:2", "4:2:0" or "4:0:0".
const char* sampling_name(const chroma_sampling& s);
inline bool same_sampling(const chroma_sampling& a, const chroma_sampling& b) {
    return a.shift_x == b.shift_x && a.shift_y == b.shift_y && a.components == b.components;
}

// The 8-bit packed 4:2:2 formats (UYVY, YUY2, YVYU, VYUY): where Cb, Y0, Cr
// and Y1 lie in each four bytes. False for any other format.
struct packed_places {
    int cb, y0, cr, y1;
};
bool packed_order_places(pixel_format f, packed_places& out);

// Whether a format's planes hold the canonical rows (unpack_rows.h) as they
// lie, as the 8-bit planar formats' do (I420, YV12, I422, I444, grey):
// plane_of[c] is the plane of component c (Y, Cb, Cr; -1 for grey's
// chroma).
bool canonical_planes_of(pixel_format f, int plane_of[3]);

// The format of a name or alias, taken case-insensitively; false for none.
bool format_named(const std::string& name, pixel_format& out);
// The format a file name's words or extension give ("cap.v210",
// "cam_yuy2.raw", "2vuy_take"), if any: the extension first, then the
// words in order.
bool format_in_name(const std::string& name, pixel_format& out);
// Every name, for messages: "uyvy, yuy2, ..., gray10".
std::string format_names();
// Why a name is no format: "unknown format 'x': the formats are ...".
std::string unknown_format_message(const std::string& name);

const int most_planes = 3;

struct frame_layout {
    pixel_format format;
    int width, height, depth, planes;
    chroma_sampling sampling;
    size_t stride[most_planes];        // each plane's row bytes, padding included
    size_t row_bytes[most_planes];     // of which hold samples
    int rows[most_planes];             // each plane's rows: the height, or half of it for 4:2:0's chroma
    int row_shift[most_planes];        // a frame row r lies in plane row r >> row_shift
    size_t plane_offset[most_planes];  // where each plane starts in the frame
    size_t frame_bytes;                // every plane's rows, back to back
    uint64_t frame_header;             // bytes before every frame, the first included
    uint64_t file_header;              // bytes once, at the start of the file
};

// The canonical planes' sizes at a sampling: Y's is the frame's, Cb's and
// Cr's the frame's divided by the shifts (rounded up). Grey has Y only.
inline int chroma_width(const chroma_sampling& s, int width) { return (width + (1 << s.shift_x) - 1) >> s.shift_x; }
inline int chroma_height(const chroma_sampling& s, int height) { return (height + (1 << s.shift_y) - 1) >> s.shift_y; }
inline int component_width(const chroma_sampling& s, int width, int c) { return c == 0 ? width : chroma_width(s, width); }
inline int component_height(const chroma_sampling& s, int height, int c) {
    return c == 0 ? height : chroma_height(s, height);
}

// The layout of frames of `width` x `height` in format f: `stride` the first
// plane's row bytes (0 for the format's own; the other planes take theirs
// in proportion: an I420 chroma plane half, an NV24 chroma plane twice),
// and the two headers. False, with the reason, for a width or height that
// is not positive, a width that 4:2:2 or 4:2:0 needs even and is not, a
// height that 4:2:0 needs even and is not, a stride below a row's sample
// bytes (or odd where a plane takes half of it), or a frame too large to
// address here.
bool make_layout(pixel_format f, int width, int height, long long stride, long long frame_header,
                 long long file_header, frame_layout& out, std::string& why);

// The layout of a plain UYVY frame, as uyvy2ppm reads it: width even and
// positive, the frame within the address space.
frame_layout uyvy_layout(int width, int height);

// The bytes of the first plane's row of `width` pixels in format f at its
// own stride, whatever the height (0 for a width it cannot be).
size_t natural_row_bytes(pixel_format f, int width);

// The pixels of a run of the first plane's row, its smallest whole part (6
// for v210, 2 for a pair at 4:2:2 and 4:2:0, 1 at 4:4:4 and grey), and the
// bytes that hold the samples of a row's first `pixels` pixels, a whole
// number of runs (at the format's own stride, not padded).
int run_pixels(pixel_format f);
size_t first_plane_bytes(pixel_format f, size_t pixels);

// Where the bytes of frame n (from 0) start in the file, after its header;
// false when that lies past what 64 bits count.
bool frame_start(const frame_layout& l, uint64_t n, uint64_t& out);

// The frames a file of `file_size` bytes holds: whole ones, and a last one
// cut short when any of its bytes are there. `whole` says whether the file
// ends on a frame's end.
long long frames_in_file(const frame_layout& l, long long file_size, bool* whole = nullptr);

// What of a frame arrived, when its first `delivered` bytes (after its
// header) did: its first whole_rows rows, then partial_rows rows (one, or
// the two that share 4:2:0's chroma row) of which the first partial_pixels
// pixels, then nothing. A pixel arrived when every sample it is made of
// did (its Y, and its Cb and Cr); at 4:2:2 and 4:2:0 pixels arrive in
// pairs. A planar frame whose last plane has not begun has no pixel whole.
struct frame_arrival {
    int whole_rows, partial_rows, partial_pixels;
};
frame_arrival arrival_of(const frame_layout& l, size_t delivered);
// All of a frame of `height` rows.
inline frame_arrival whole_arrival(int height) { return {height, 0, 0}; }
// The pixels of row r that arrived, from its left, of a frame `width` wide.
inline int pixels_arrived(const frame_arrival& a, int r, int width) {
    return r < a.whole_rows ? width : r < a.whole_rows + a.partial_rows ? a.partial_pixels : 0;
}
inline bool arrived_whole(const frame_arrival& a, int height) { return a.whole_rows >= height; }
// What arrived of both of two frames of one size: row by row the least of
// the two (where that would take two partial lengths, the shorter for both).
frame_arrival arrived_in_both(const frame_arrival& a, const frame_arrival& b, int width);

// Row r of plane p (a row of the plane's own) as a converter reads a frame
// cut short: the row's sample bytes where they lie when they all arrived;
// otherwise a copy in `scratch` (row_bytes[p] of it) of the bytes that did,
// the rest as the plane's row before left them (zeros before the first),
// every row after the first cut short the same as it. `frame` holds the
// frame's first `delivered` bytes.
const uint8_t* plane_row(const frame_layout& l, const uint8_t* frame, size_t delivered, int p, int r,
                         uint8_t* scratch);

// Fills a plane's row that did not all arrive, given the `arrived` bytes at
// its start in `row` and the plane's row before it (null for none: zeros).
void fill_short_row(uint8_t* row, size_t arrived, size_t row_bytes, const uint8_t* before);

#endif
