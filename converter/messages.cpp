// The converter's reports (see messages.h).
#include "messages.h"

#include <cstdio>

namespace {

// Measures with one snprintf, then writes with a second. The arguments pass through C varargs, so
// each must match its conversion exactly: a std::string goes in as c_str(), a %lld takes a long
// long.
template <typename... Args>
std::string formatted(const char* format, Args... args) {
    const int length = snprintf(nullptr, 0, format, args...);
    std::string out(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The extra byte is for snprintf's closing null, which lands on the string's own terminator.
    if (length > 0) snprintf(&out[0], out.size() + 1, format, args...);
    return out;
}

}  // namespace

std::string odd_width_message(int width) { return formatted(odd_width_format, width); }

std::string frame_size_warning(const std::string& name, long long size, long long frame_bytes) {
    return formatted(frame_size_format, name.c_str(), size, frame_bytes);
}

std::string short_input_message(const std::string& name, long long got, long long bytes, int width, int height,
                                const char* format) {
    std::string out = formatted(short_input_format, name.c_str(), got, bytes, width, height);
    // Relies on short_input_format ending in these five characters: with "v210", "(720 x 486 x 2)"
    // becomes "(720 x 486, v210)".
    if (format != nullptr) out.replace(out.size() - 5, 5, std::string(", ") + format + ")");  // " x 2)"
    return out;
}

// Unlike short_input_message's, this format must not be null: it is appended to a std::string.
std::string grey_matrix_note(const char* format) {
    return std::string("the matrix does not apply to ") + format +
           " frames: grey is full range, R = G = B, from Y alone";
}

// Prints the number as given, so a caller counting from 0 adds 1 first.
std::string frame_cut_short_message(long long frame, const std::string& name) {
    return "frame " + std::to_string(frame) + " of " + name + " is cut short: its figures cover what arrived";
}

std::string empty_input_message(const std::string& name) { return name + " is empty: there is no frame to read"; }
