// Captures read frame by frame (see captures.h).
#include "layout/captures.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "messages.h"
#include "platform.h"
#include "y4m.h"

// Opens a file or standard input, finds where its frames lie from options or a YUV4MPEG2 header,
// and hands the frames out in order. capture_layout has to come before other reads: it takes the
// stream's first bytes and leaves them in `ahead`, which read_capture drains before it goes back
// to the stream. enter_frame works from `position` and `next_header` to reach the next frame's
// bytes, and read_frame is built on it. A failure stays in the capture as `error`, `problem` and
// `ended`, for read_failure to put into words.
bool open_capture(const char* path, capture& out) {
    out = {};
    const bool standard = path[0] == '-' && path[1] == '\0';
    out.name = standard ? "standard input" : path;
    if (!standard && pm_is_directory(path)) {
        errno = EISDIR;
        return false;
    }
    out.file = standard ? stdin : pm_open_for_reading(path);
    if (out.file == nullptr) return false;
    // No buffer of stdio's own: frames and bands are read whole, straight
    // into the caller's memory, a read each.
    setvbuf(out.file, nullptr, _IONBF, 0);
    // Stays -1 for anything but a regular file. The sign decides later how bytes are passed over:
    // by a seek from 0 up, by reading them when it is -1.
    long long size = -1;
    if (pm_stream_kind_of(out.file, &size) == PM_STREAM_REGULAR) out.size = size;
    else out.size = -1;
    return true;
}

void close_capture(capture& c) {
    // Standard input was not opened here, so it is left open. The null set below makes a second
    // close do nothing and later reads return 0.
    if (c.file != nullptr && c.file != stdin) fclose(c.file);
    c.file = nullptr;
}

namespace {

// Reads from the stream itself, past the bytes read ahead.
size_t read_stream(capture& c, uint8_t* out, size_t bytes) {
    size_t got = 0;
    while (got < bytes) {
        const size_t n = fread(out + got, 1, bytes - got, c.file);
        got += n;
        if (n == 0) break;
    }
    // A nonzero error is how the callers know a failed read from a plain end, so EIO stands in
    // where errno says nothing.
    if (got < bytes && ferror(c.file)) c.error = errno != 0 ? errno : EIO;
    return got;
}

// Records a fault in the contents rather than in the reading: EINVAL with its own text, and no
// more bytes after it.
void fail(capture& c, const std::string& problem) {
    c.error = EINVAL;
    c.problem = problem;
    c.ended = true;
}

}  // namespace

size_t read_capture(capture& c, uint8_t* out, size_t bytes) {
    if (c.ended || c.file == nullptr) return 0;
    size_t got = 0;
    // Bytes looked at by capture_layout are delivered first and count in `position` now, since
    // they did not when they were read ahead.
    if (!c.ahead.empty()) {
        got = std::min(bytes, c.ahead.size());
        memcpy(out, c.ahead.data(), got);
        c.ahead.erase(c.ahead.begin(), c.ahead.begin() + static_cast<ptrdiff_t>(got));
    }
    if (got < bytes) got += read_stream(c, out + got, bytes - got);
    c.position += got;
    if (got < bytes) c.ended = true;
    // After an error the bytes that did arrive are withheld, though `position` has counted them.
    return c.error != 0 ? 0 : got;
}

bool seek_capture(capture& c, uint64_t at) {
    // What was read ahead belongs to the old place and would otherwise be delivered as the bytes
    // at `at`.
    c.ahead.clear();
    c.ended = false;
#if defined(_WIN32)
    const bool done = _fseeki64(c.file, static_cast<long long>(at), SEEK_SET) == 0;
#else
    const bool done = fseeko(c.file, static_cast<off_t>(at), SEEK_SET) == 0;
#endif
    if (done) c.position = at;
    return done;
}

bool capture_layout(capture& c, const layout_options& o, frame_layout& out, std::string& why) {
    // The start of the stream, kept to be read again.
    uint8_t start[y4m_most_header_bytes + y4m_most_frame_line_bytes];
    const size_t got = read_stream(c, start, sizeof start);
    c.ahead.assign(start, start + got);
    // The comma operator sets `why` and then returns false; the refusals below are written the
    // same way.
    if (c.error != 0) return why = "cannot read " + c.name + ": " + strerror(c.error), false;
    if (got == 0) return why = empty_input_message(c.name), false;
    return layout_from_start(c.name, c.size, start, got, o, c.y4m, out, why);
}

bool layout_from_start(const std::string& name, long long size, const uint8_t* start, size_t got,
                       const layout_options& o, bool& y4m, frame_layout& out, std::string& why) {
    y4m = is_y4m(start, got);
    if (!y4m) {
        if (o.width == 0 || o.height == 0) return why = "the width and height must be given", false;
        if (!make_layout(o.format, o.width, o.height, o.stride, o.frame_header, o.file_header, out, why))
            return false;
    } else {
        y4m_stream s;
        if (!read_y4m_header(start, got, s, why)) return why = name + " is " + why, false;
        const std::string frame_size = std::to_string(s.width) + " x " + std::to_string(s.height);
        if (!o.size_taken && ((o.width != 0 && o.width != s.width) || (o.height != 0 && o.height != s.height)))
            return why = name + " is a YUV4MPEG2 stream of " + frame_size + ", not " + std::to_string(o.width) +
                         " x " + std::to_string(o.height),
                   false;
        if (o.format_given && o.format != s.format)
            return why = name + " is a YUV4MPEG2 stream of " + format_name(s.format) + ", not " +
                         format_name(o.format),
                   false;
        if (!o.layout_taken && (o.stride != 0 || o.frame_header != 0 || o.file_header != 0))
            return why = name + " is a YUV4MPEG2 stream, whose header says how its frames lie: no stride or "
                                "header options",
                   false;
        // The first FRAME line's length is taken as every frame's header length, so that frames
        // lie at even steps and can be sought. enter_frame refuses a frame that breaks this.
        if (!make_layout(s.format, s.width, s.height, 0, static_cast<long long>(s.frame_line_bytes),
                         static_cast<long long>(s.header_bytes), out, why))
            return why = name + ": " + why, false;
    }
    // An empty file has to hold the file header alone. With a file header of 0 and frame headers
    // of 8 bytes, size 0 passes and size 5 is refused.
    if (size >= 0 && static_cast<uint64_t>(size) < out.file_header + (size > 0 ? out.frame_header : 0))
        return why = "the headers (" + std::to_string(out.file_header) + " bytes, and " +
                     std::to_string(out.frame_header) + " before each frame) lie past the end of " + name + " (" +
                     std::to_string(size) + " bytes)",
               false;
    return true;
}

layout_options layout_of_b(const frame_layout& a, bool a_y4m, const b_options& asked, const std::string& b_name) {
    layout_options b;
    b.width = a.width;
    b.height = a.height;
    b.size_taken = true;
    // Only the last part of the path is searched for a format, so a directory's name cannot choose
    // it.
    const size_t slash = b_name.find_last_of("/\\");
    pixel_format named;
    if (asked.format_given) {
        b.format_given = true;
        b.format = asked.format;
    } else {
        b.format = format_in_name(slash == std::string::npos ? b_name : b_name.substr(slash + 1), named) ? named : a.format;
    }
    if (b.format == a.format && !a_y4m) {
        b.stride = static_cast<long long>(a.stride[0]);
        b.frame_header = static_cast<long long>(a.frame_header);
        b.file_header = static_cast<long long>(a.file_header);
        b.layout_taken = true;
    }
    // One value asked for makes the whole layout count as asked for: layout_from_start then
    // refuses a YUV4MPEG2 B if any of the three is not 0.
    if (asked.stride_given || asked.frame_header_given || asked.file_header_given) {
        if (asked.stride_given) b.stride = asked.stride;
        if (asked.frame_header_given) b.frame_header = asked.frame_header;
        if (asked.file_header_given) b.file_header = asked.file_header;
        b.layout_taken = false;
    }
    return b;
}

bool enter_frame(capture& c, const frame_layout& l) {
    if (c.ended || c.file == nullptr) return false;
    // Where the frame's header starts: after the file's header, or after
    // the frame before (whose planes may have been read out of order).
    const uint64_t at = c.started ? c.next_header : l.file_header;
    if (c.position != at && c.size >= 0 && !seek_capture(c, at)) return false;
    // At most 1 MiB at a time: a gap of 3,000,000 bytes in a pipe takes at least three reads, and
    // no gap gives an empty buffer and no read.
    std::vector<uint8_t> skipped(static_cast<size_t>(std::min<uint64_t>(at - std::min(at, c.position), 1 << 20)));
    while (c.position < at)  // a pipe is read through
        if (read_capture(c, skipped.data(), static_cast<size_t>(std::min<uint64_t>(at - c.position, skipped.size()))) == 0)
            return false;
    if (l.frame_header > 0) {
        std::vector<uint8_t> header(static_cast<size_t>(l.frame_header));
        const size_t got = read_capture(c, header.data(), header.size());
        if (got < header.size()) return false;
        if (c.y4m && !is_frame_line(header.data(), header.size())) {
            fail(c, "frame " + std::to_string(c.frames_read + 1) + " of " + c.name +
                        " does not start with a FRAME line of the first one's length");
            return false;
        }
    }
    c.frame_begin = c.position;
    // Set before the planes are read, so a caller may leave a frame half read and the next call
    // still finds the following header. With frame_begin 6 and 100 frame bytes it is 106.
    c.next_header = c.frame_begin + l.frame_bytes;
    c.started = true;
    return true;
}

size_t read_frame(capture& c, const frame_layout& l, std::vector<uint8_t>& frame) {
    if (!enter_frame(c, l)) return 0;
    // The buffer grows but does not shrink, so the count returned, not its size, says what is
    // valid.
    if (frame.size() < l.frame_bytes) frame.resize(l.frame_bytes);
    const size_t got = read_capture(c, frame.data(), l.frame_bytes);
    if (got > 0) ++c.frames_read;
    return got;
}

bool skip_frames(capture& c, const frame_layout& l, long long frames) {
    if (frames <= 0) return true;
    // A file is sought past; a pipe is read through.
    if (c.size >= 0) {
        uint64_t at = 0;
        // Past the file's end, a place too far to count included.
        if (!frame_start(l, static_cast<uint64_t>(frames), at) || at - l.frame_header >= static_cast<uint64_t>(c.size)) {
            // Nothing is sought here; enter_frame goes to next_header later. With 100-byte frames,
            // no headers and 250 bytes, skipping 2 leaves the short third frame to read, and
            // skipping 3 ends the capture.
            c.ended = true;
            return false;
        }
        c.started = true;
        c.next_header = at - l.frame_header;
        c.frames_read = frames;
        return true;
    }
    std::vector<uint8_t> scratch;
    for (long long k = 0; k < frames; ++k)
        if (read_frame(c, l, scratch) < l.frame_bytes) return false;
    return true;
}

long long frames_of(const capture& c, const frame_layout& l) {
    if (c.size < 0) return c.ended ? c.frames_read : -1;
    return frames_in_file(l, c.size);
}

std::string read_failure(const capture& c) {
    if (!c.problem.empty()) return c.problem;
    return "cannot read " + c.name + ": " + strerror(c.error);
}
