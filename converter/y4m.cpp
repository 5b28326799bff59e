// The YUV4MPEG2 header (see y4m.h).
#include "y4m.h"

#include <cstring>

bool is_y4m(const uint8_t* bytes, size_t size) {
    return size >= y4m_magic_bytes && memcmp(bytes, y4m_magic, y4m_magic_bytes) == 0;
}

// `length` counts the newline, so the shortest line accepted is the six bytes "FRAME\n". The
// length test comes first, so a length of 0 is refused before a byte is read. The last test
// refuses a newline before the final byte, which would mean two lines.
bool is_frame_line(const uint8_t* bytes, size_t length) {
    return length >= 6 && memcmp(bytes, "FRAME", 5) == 0 && (bytes[5] == ' ' || bytes[5] == '\n') &&
           bytes[length - 1] == '\n' && memchr(bytes, '\n', length - 1) == nullptr;
}

namespace {

// A positive decimal number of at most 7 digits, all of the text.
bool dimension(const std::string& text, int& out) {
    // Seven digits give at most 9999999, so the sum below cannot overflow an int.
    if (text.empty() || text.size() > 7) return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // Written even when the result is false: "0" stores 0 and is refused.
    out = value;
    return value > 0;
}

// The colour spaces read, each as a format: 4:2:0 of every chroma siting
// alike (chroma is replicated, never interpolated, so siting does not
// change a pixel), 4:2:2, 4:4:4 and mono, at 8 or 10 bits.
const struct {
    const char* colour;
    pixel_format format;
} colour_spaces[] = {
    {"420jpeg", pixel_format::i420}, {"420mpeg2", pixel_format::i420}, {"420paldv", pixel_format::i420},
    {"420", pixel_format::i420},     {"420p10", pixel_format::i420p10}, {"422", pixel_format::i422},
    {"422p10", pixel_format::i422p10}, {"444", pixel_format::i444},   {"444p10", pixel_format::i444p10},
    {"mono", pixel_format::gray},     {"mono10", pixel_format::gray10},
};

// The match is exact, case included, and `out` is left alone when nothing matches.
bool format_of_colour_space(const std::string& colour, pixel_format& out) {
    for (const auto& c : colour_spaces)
        if (colour == c.colour) return out = c.format, true;
    return false;
}

}  // namespace

// Quoted in the refusal of an unknown colour space; keep it in step with the table above by hand.
const char y4m_colour_spaces[] = "C420jpeg, C420mpeg2, C420paldv, C420, C420p10, C422, C422p10, C444, C444p10, Cmono "
                                 "and Cmono10";

bool read_y4m_header(const uint8_t* bytes, size_t size, y4m_stream& out, std::string& why) {
    if (!is_y4m(bytes, size)) return why = "not a YUV4MPEG2 stream", false;
    const size_t most = size < y4m_most_header_bytes ? size : y4m_most_header_bytes;
    const void* newline = memchr(bytes, '\n', most);
    if (newline == nullptr) return why = "a YUV4MPEG2 header without its end", false;
    // The two refusals above leave the caller's `out` as it was; later ones leave it partly
    // filled.
    out = {};
    out.header_bytes = static_cast<size_t>(static_cast<const uint8_t*>(newline) - bytes) + 1;
    // The parameters without magic or newline. The magic holds no newline, so the length cannot go
    // below zero: "YUV4MPEG2 W4 H2\n" has header_bytes 16, and 16 - 1 - 10 = 5 leaves "W4 H2".
    const std::string line(reinterpret_cast<const char*>(bytes) + y4m_magic_bytes,
                           out.header_bytes - 1 - y4m_magic_bytes);
    // Without a C parameter a stream is 4:2:0, as the format says.
    std::string colour = "420jpeg";
    bool width = false, height = false;
    for (size_t at = 0; at < line.size();) {
        size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        const std::string token = line.substr(at, end - at);
        // Past the space; after the last token this is line.size() + 1, which ends the loop.
        at = end + 1;
        if (token.empty()) continue;
        const std::string value = token.substr(1);
        // A repeated parameter replaces the earlier one, and letters other than W, H and C are
        // skipped.
        if (token[0] == 'W' && !(width = dimension(value, out.width)))
            return why = "a YUV4MPEG2 header with the width '" + value + "'", false;
        if (token[0] == 'H' && !(height = dimension(value, out.height)))
            return why = "a YUV4MPEG2 header with the height '" + value + "'", false;
        if (token[0] == 'C') colour = value;
    }
    if (!width || !height) return why = "a YUV4MPEG2 header without its width and height", false;
    if (!format_of_colour_space(colour, out.format))
        return why = "a YUV4MPEG2 stream of colour space C" + colour + ": only " + y4m_colour_spaces + " are read",
               false;
    // The length of a bare "FRAME\n", kept when the bytes end with the header.
    out.frame_line_bytes = 6;
    if (size > out.header_bytes) {
        const uint8_t* frame = bytes + out.header_bytes;
        const size_t left = size - out.header_bytes;
        const size_t look = left < y4m_most_frame_line_bytes ? left : y4m_most_frame_line_bytes;
        const void* end = memchr(frame, '\n', look);
        // No newline within the window gives length 0, which is_frame_line refuses.
        const size_t length = end == nullptr ? 0 : static_cast<size_t>(static_cast<const uint8_t*>(end) - frame) + 1;
        if (!is_frame_line(frame, length)) return why = "a YUV4MPEG2 stream whose first frame has no FRAME line", false;
        out.frame_line_bytes = length;
    }
    return true;
}
