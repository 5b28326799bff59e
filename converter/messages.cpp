// The converter's reports (see messages.h).
#include "messages.h"

std::string odd_width_message(int width) {
    return "Number of columns (" + std::to_string(width) + ") is odd.  A YUV image must have an even number of columns.";
}

std::string frame_size_warning(const std::string& name, long long size, long long frame_bytes) {
    return name + " holds " + std::to_string(size) + " bytes, not a whole number of frames of " +
           std::to_string(frame_bytes) + " bytes: the width or height may be wrong";
}

std::string short_input_message(const std::string& name, long long got, long long bytes, int width, int height,
                                const char* format) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    return "short input: " + name + " ended after " + std::to_string(got) + " of " + std::to_string(bytes) +
           " bytes (" + size + (format == nullptr ? " x 2" : std::string(", ") + format) + ")";
}
