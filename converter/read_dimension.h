// How uyvy2ppm reads its width and height; the browser page reads typed
// sizes with the same function, so that the two never disagree.
#ifndef READ_DIMENSION_H
#define READ_DIMENSION_H

#include <climits>
#include <cstdint>

// Reads a number as atoi does (leading blanks, one sign, digits up to the
// first non-digit, no digits reading as 0), except that a value beyond the
// 32-bit range reads as the nearest limit instead of wrapping round into
// some unrelated smaller number.
inline int read_dimension(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative) return static_cast<int>(-value);
    return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

#endif
