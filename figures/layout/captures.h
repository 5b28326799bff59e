// Captures read frame by frame: a file or standard input, one frame's bytes
// at a time, whatever the capture's length; a YUV4MPEG2 stream known by its
// first bytes and laid out by its header.
#ifndef CAPTURES_H
#define CAPTURES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frame_layout.h"

struct capture {
    std::string name;       // as the reports give it: the file's, or "standard input"
    FILE* file;             // null once closed
    long long size;         // the file's size in bytes, or -1 when not known (a pipe)
    long long frames_read;  // frames delivered so far, the last perhaps short
    bool ended;             // no more bytes
    int error;              // errno of a failed read, or 0
    std::string problem;    // what was wrong with bytes that were read, where error is EINVAL
    uint64_t position;      // bytes of the stream read or skipped so far
    uint64_t frame_begin;   // where the bytes of the frame being read start
    bool started;           // a frame was entered or skipped: the next one's header is at next_header
    uint64_t next_header;
    bool y4m;               // a YUV4MPEG2 stream, whose every frame has its FRAME line
    std::vector<uint8_t> ahead;  // bytes read to look at the start, to be read first
};

// Opens a capture: "-" is standard input. False, with errno set, when it
// cannot be opened or is a directory (errno EISDIR).
bool open_capture(const char* path, capture& out);
void close_capture(capture& c);

// How a capture is to be read, as the options say: 0 for a width, height
// or stride not given (a YUV4MPEG2 stream's header gives them).
struct layout_options {
    bool format_given = false;  // asked for: a YUV4MPEG2 stream's must be it
    pixel_format format = pixel_format::uyvy;
    int width = 0, height = 0;
    long long stride = 0, frame_header = 0, file_header = 0;
    // The size, and the stride and headers, taken from another capture (B's
    // from A's) rather than asked for: a YUV4MPEG2 stream's header stands
    // over them.
    bool size_taken = false, layout_taken = false;
};

// What is asked of B alone, where B is compared with A: its format, its
// stride and headers (each where given).
struct b_options {
    bool format_given = false;
    pixel_format format = pixel_format::uyvy;
    bool stride_given = false, frame_header_given = false, file_header_given = false;
    long long stride = 0, frame_header = 0, file_header = 0;
};

// How B is read where it is compared with A, laid out as `a` (a YUV4MPEG2
// stream's frames or not): A's size; the format asked for, else the one
// B's name gives, else A's; A's stride and headers where that is A's
// format and A's frames are raw, that format's own otherwise; then B's own
// stride and headers where given. A YUV4MPEG2 B's header stands over all
// that was not asked for. The one rule of every face.
layout_options layout_of_b(const frame_layout& a, bool a_y4m, const b_options& asked, const std::string& b_name);

// The layout of a capture not read from yet: a YUV4MPEG2 stream's from its
// header (whose size and format the options, where they give them, must
// match), any other's from the options. False, with the reason (which
// names the capture), when they cannot be, or when the headers lie past
// the end of a file.
bool capture_layout(capture& c, const layout_options& o, frame_layout& out, std::string& why);

// The same of a capture of `size` bytes (-1 when not known) named `name`,
// whose first `got` bytes are `start` (as much as there is of a YUV4MPEG2
// header and its first FRAME line): `y4m` says whether it is such a
// stream.
bool layout_from_start(const std::string& name, long long size, const uint8_t* start, size_t got,
                       const layout_options& o, bool& y4m, frame_layout& out, std::string& why);

// Reads the next `bytes` bytes into `out`: how many arrived, `bytes` but at
// the end, and 0 on a read error (see error). Counts no frame.
size_t read_capture(capture& c, uint8_t* out, size_t bytes);

// Reads past what lies before the next frame's bytes: the file's header
// before the first, then the frame's own (a YUV4MPEG2 FRAME line, checked).
// False when the capture ends there or fails (see error).
bool enter_frame(capture& c, const frame_layout& l);

// Reads the next frame into `frame` (resized to hold it): the bytes that
// arrived, frame_bytes but for a last frame cut short, and 0 at the end or
// on a read error (see error).
size_t read_frame(capture& c, const frame_layout& l, std::vector<uint8_t>& frame);

// Skips the first `frames` frames of a capture not read yet; false when the
// capture ends or fails first.
bool skip_frames(capture& c, const frame_layout& l, long long frames);

// Moves a file's reading to byte `at`; false when it cannot.
bool seek_capture(capture& c, uint64_t at);

// The frames of a capture at this layout: of a file, those it holds (the
// last perhaps short); of a pipe read to its end, those read; -1 otherwise.
long long frames_of(const capture& c, const frame_layout& l);

// Why reading a capture failed, for a report.
std::string read_failure(const capture& c);

#endif
