// The converter's reports, word for word, for every face that gives them:
// uyvy2ppm itself (which passes the printf formats to the library's
// reports, as they end the run), uyvyprobe, the page and the Python module.
#ifndef MESSAGES_H
#define MESSAGES_H

#include <string>

// An odd width (%d: the width).
inline constexpr char odd_width_format[] =
    "Number of columns (%d) is odd.  A YUV image must have an even number of columns.";
std::string odd_width_message(int width);

// A file that is not a whole number of frames (%s: its name, %lld: its size,
// %lld: a frame's bytes).
inline constexpr char frame_size_format[] =
    "%s holds %lld bytes, not a whole number of frames of %lld bytes: the width or height may be wrong";
std::string frame_size_warning(const std::string& name, long long size, long long frame_bytes);

// A frame cut short (%s: the name, %lld: the bytes that arrived, %lld: the
// frame's, %d x %d: its size); for another layout than UYVY's, the format
// takes the place of "x 2".
inline constexpr char short_input_format[] = "short input: %s ended after %lld of %lld bytes (%d x %d x 2)";
std::string short_input_message(const std::string& name, long long got, long long bytes, int width, int height,
                                const char* format = nullptr);

// That an input holds no byte at all: no frame to read.
std::string empty_input_message(const std::string& name);

// That a matrix asked for does not apply to a grey format's frames.
std::string grey_matrix_note(const char* format);

// That frame n (from 1) of a capture was cut short.
std::string frame_cut_short_message(long long frame, const std::string& name);

#endif
