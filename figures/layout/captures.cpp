// Captures read frame by frame (see captures.h).
#include "layout/captures.h"

#include <cerrno>

#include "platform.h"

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
    long long size = -1;
    if (pm_stream_kind_of(out.file, &size) == PM_STREAM_REGULAR) out.size = size;
    else out.size = -1;
    return true;
}

void close_capture(capture& c) {
    if (c.file != nullptr && c.file != stdin) fclose(c.file);
    c.file = nullptr;
}

size_t read_capture(capture& c, uint8_t* out, size_t bytes) {
    if (c.ended || c.file == nullptr) return 0;
    size_t got = 0;
    while (got < bytes) {
        const size_t n = fread(out + got, 1, bytes - got, c.file);
        got += n;
        if (n == 0) break;
    }
    if (got < bytes) {
        c.ended = true;
        if (ferror(c.file)) c.error = errno != 0 ? errno : EIO;
    }
    return c.error != 0 ? 0 : got;
}

size_t read_frame(capture& c, size_t frame_bytes, std::vector<uint8_t>& frame) {
    if (c.ended || c.file == nullptr) return 0;
    if (frame.size() < frame_bytes) frame.resize(frame_bytes);
    const size_t got = read_capture(c, frame.data(), frame_bytes);
    if (got > 0) ++c.frames_read;
    return got;
}

bool seek_capture(capture& c, long long at) {
#if defined(_WIN32)
    return _fseeki64(c.file, at, SEEK_SET) == 0;
#else
    return fseeko(c.file, static_cast<off_t>(at), SEEK_SET) == 0;
#endif
}

bool skip_frames(capture& c, size_t frame_bytes, long long frames) {
    // A file is sought past; a pipe is read through.
    if (c.size >= 0) {
        // Past the file's end, a product too large to hold included.
        if (frames > c.size / static_cast<long long>(frame_bytes)) {
            c.ended = true;
            return false;
        }
        const long long at = static_cast<long long>(frame_bytes) * frames;
        if (at >= c.size) {
            c.ended = true;
            return false;
        }
        if (!seek_capture(c, at)) return false;
        c.frames_read = frames;
        return true;
    }
    std::vector<uint8_t> scratch;
    for (long long k = 0; k < frames; ++k)
        if (read_frame(c, frame_bytes, scratch) < frame_bytes) return false;
    return true;
}
