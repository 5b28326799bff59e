// Where every sample of a raw 4:2:2 frame lies: the capture family's
// formats, each plane's row stride, and the headers before each frame and
// at the start of the file. The one place that knows how many bytes a row
// or a frame takes, where frame n starts, and what a frame cut short holds.
//
// Multi-byte words are little-endian on disk, whatever the host; bits
// outside a sample are ignored.
#ifndef FRAME_LAYOUT_H
#define FRAME_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <string>

enum class pixel_format { uyvy, yuy2, yvyu, vyuy, nv16, i422, v210, y210, p210, i422p10, uyvp };
const int pixel_format_count = 11;

// The format's name as the options give it ("uyvy", "v210", ...), its
// aliases (ffmpeg's pix_fmt names and FourCCs), its bit depth, 8 or 10.
const char* format_name(pixel_format f);
const char* format_aliases(pixel_format f);
int format_depth(pixel_format f);
// The planes a frame of the format has, 1 to 3.
int format_planes(pixel_format f);
// The format of the same bytes with each byte pair swapped (as dd
// conv=swab makes them): UYVY's is YUY2, YVYU's VYUY and back; false for a
// format that has none.
bool byte_swapped_format(pixel_format f, pixel_format& out);

// The format of a name or alias, taken case-insensitively; false for none.
bool format_named(const std::string& name, pixel_format& out);
// Every name, for messages: "uyvy, yuy2, ..., uyvp".
std::string format_names();
// Why a name is no format: "unknown format 'x': the formats are ...".
std::string unknown_format_message(const std::string& name);

const int most_planes = 3;

struct frame_layout {
    pixel_format format;
    int width, height, depth, planes;
    size_t stride[most_planes];        // each plane's row bytes, padding included
    size_t row_bytes[most_planes];     // of which hold samples
    size_t plane_offset[most_planes];  // where each plane starts in the frame
    size_t frame_bytes;                // every plane's height rows, back to back
    uint64_t frame_header;             // bytes before every frame, the first included
    uint64_t file_header;              // bytes once, at the start of the file
};

// The layout of frames of `width` x `height` in format f: `stride` the first
// plane's row bytes (0 for the format's own; the other planes take theirs
// in proportion, a half-width plane half), and the two headers. False, with
// the reason, for a width that is not positive and even, a height that is
// not positive, a stride below a row's sample bytes (or odd where a plane
// takes half of it), or a frame too large to address here.
bool make_layout(pixel_format f, int width, int height, long long stride, long long frame_header,
                 long long file_header, frame_layout& out, std::string& why);

// The layout of a plain UYVY frame, as uyvy2ppm reads it: width even and
// positive, the frame within the address space.
frame_layout uyvy_layout(int width, int height);

// Where the bytes of frame n (from 0) start in the file, after its header;
// false when that lies past what 64 bits count.
bool frame_start(const frame_layout& l, uint64_t n, uint64_t& out);

// The frames a file of `file_size` bytes holds: whole ones, and a last one
// cut short when any of its bytes are there. `whole` says whether the file
// ends on a frame's end.
long long frames_in_file(const frame_layout& l, long long file_size, bool* whole = nullptr);

// Of a frame of which `delivered` bytes arrived (from its start, after its
// header): how many whole pixel pairs of row r arrived, every sample of
// each, from the row's left; width / 2 for a whole row.
int pairs_arrived(const frame_layout& l, int r, size_t delivered);

// Row r of plane p as a converter reads a frame cut short: the row's sample
// bytes where they lie when they all arrived; otherwise a copy in `scratch`
// (row_bytes[p] of it) of the bytes that did, the rest as the plane's row
// before left them (zeros before the first), every row after the first cut
// short the same as it. `frame` holds the frame's first `delivered` bytes.
const uint8_t* plane_row(const frame_layout& l, const uint8_t* frame, size_t delivered, int p, int r,
                         uint8_t* scratch);

// Fills a plane's row that did not all arrive, given the `arrived` bytes at
// its start in `row` and the plane's row before it (null for none: zeros).
void fill_short_row(uint8_t* row, size_t arrived, size_t row_bytes, const uint8_t* before);

#endif
