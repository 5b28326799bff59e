// Captures read frame by frame, for the command line: a file or standard
// input, one frame's bytes at a time, whatever the capture's length.
#ifndef CAPTURES_H
#define CAPTURES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct capture {
    std::string name;       // as the reports give it: the file's, or "standard input"
    FILE* file;             // null once closed
    long long size;         // the file's size in bytes, or -1 when not known (a pipe)
    long long frames_read;  // frames delivered so far, the last perhaps short
    bool ended;             // no more bytes
    int error;              // errno of a failed read, or 0
};

// Opens a capture: "-" is standard input. False, with errno set, when it
// cannot be opened or is a directory (errno EISDIR).
bool open_capture(const char* path, capture& out);
void close_capture(capture& c);

// Reads the next frame of frame_bytes into `frame` (resized to hold it):
// the bytes that arrived, frame_bytes but for a last frame cut short, and 0
// at the end or on a read error (see error).
size_t read_frame(capture& c, size_t frame_bytes, std::vector<uint8_t>& frame);

// Reads the next `bytes` bytes into `out`: how many arrived, `bytes` but
// at the end, and 0 on a read error (see error). Counts no frame.
size_t read_capture(capture& c, uint8_t* out, size_t bytes);

// Skips the first `frames` frames of a capture not read yet; false when the
// capture ends or fails first.
bool skip_frames(capture& c, size_t frame_bytes, long long frames);

// Moves a file's reading to byte `at`; false when it cannot.
bool seek_capture(capture& c, long long at);

#endif
