// The converter's reports, word for word, for every face that gives them:
// uyvy2ppm itself, uyvyprobe, the page and the Python module.
#ifndef MESSAGES_H
#define MESSAGES_H

#include <string>

// An odd width: "Number of columns (W) is odd.  A YUV image must have an
// even number of columns."
std::string odd_width_message(int width);

// A file that is not a whole number of frames: "NAME holds N bytes, not a
// whole number of frames of F bytes: the width or height may be wrong".
std::string frame_size_warning(const std::string& name, long long size, long long frame_bytes);

// A frame cut short: "short input: NAME ended after GOT of BYTES bytes
// (W x H x 2)"; for another layout than UYVY's, its format instead of x 2.
std::string short_input_message(const std::string& name, long long got, long long bytes, int width, int height,
                                const char* format = nullptr);

#endif
