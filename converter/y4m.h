// YUV4MPEG2 (.y4m) streams, as encoders' test sets and ffmpeg pipes write
// them: a header line ("YUV4MPEG2 W1920 H1080 F25:1 Ip A1:1 C422p10"), then
// each frame after a line of its own ("FRAME", perhaps with parameters).
// Read natively: the header gives the frame size and the format.
#ifndef Y4M_H
#define Y4M_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame_layout.h"

// Whether bytes start as a YUV4MPEG2 stream does.
const char y4m_magic[] = "YUV4MPEG2 ";
const size_t y4m_magic_bytes = sizeof y4m_magic - 1;
bool is_y4m(const uint8_t* bytes, size_t size);

// The most bytes a header line and a FRAME line may take.
const size_t y4m_most_header_bytes = 4096, y4m_most_frame_line_bytes = 256;

struct y4m_stream {
    int width, height;
    pixel_format format;  // C420 (any siting) i420, C420p10 i420p10, C422 i422, C444 i444, Cmono gray, ...
    size_t header_bytes;  // the header line, its newline included
    size_t frame_line_bytes;  // the first FRAME line, its newline included (6 without a frame)
};

// Reads the header of a stream whose first `size` bytes are `bytes` (its
// header line and the first FRAME line, where the stream has a frame).
// False, with the reason, for a header this does not read: not YUV4MPEG2,
// no size, or a colour space other than those below (named). A header
// without a colour space is 4:2:0, as the format says.
extern const char y4m_colour_spaces[];
bool read_y4m_header(const uint8_t* bytes, size_t size, y4m_stream& out, std::string& why);

// Whether bytes are a FRAME line of `length` bytes, as every frame's must be.
bool is_frame_line(const uint8_t* bytes, size_t length);

#endif
