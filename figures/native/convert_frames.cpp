// Frames converted to files on every core (see convert_frames.h).
#include "native/convert_frames.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <mutex>

#include "native/frame_bands.h"
#include "platform.h"
#include "reports/images.h"

// Bands of several frames may be in work at once, so each slot keeps the open file of the frame
// using it. The work callback fills the file in whatever order bands come, and the done callback
// closes it and counts the frame.
converted_frames convert_frames(capture& c, const frame_layout& l, const yuv_matrix& m, bool deep, long long frames,
                                long long first, const std::string& pattern, frame_namer name) {
    converted_frames out = {};
    const std::string header = pnm_header('6', l.width, l.height, deep ? 65535 : 255);
    const size_t row_bytes = ppm_row_bytes(l.width, deep);
    // Each frame's file, opened by the first of its bands to be converted
    // and closed once all are written.
    FILE* files[band_frame_slots] = {};
    std::mutex files_lock, problem_lock;
    // Keeps the first problem reported, and returns false so that work can report and stop the
    // stream in one statement.
    const auto failed = [&](const std::string& why) {
        std::lock_guard<std::mutex> lock(problem_lock);
        if (out.problem.empty()) out.problem = why;
        return false;
    };
    const band_work work = [&](const frame_band& band) {
        FILE* file = nullptr;
        const std::string path = name(pattern, first + band.frame);
        {
            // Held through the opening and the header, so that a frame's file is opened once,
            // however many of its bands arrive together.
            std::lock_guard<std::mutex> lock(files_lock);
            if (files[band.slot] == nullptr) {
                files[band.slot] = pm_open_for_writing(path.c_str());
                if (files[band.slot] == nullptr) return failed("cannot write " + path + ": " + strerror(errno));
                const int error = pm_write_at(fileno(files[band.slot]), header.data(), header.size(), 0);
                if (error != 0) return failed("cannot write " + path + ": " + strerror(error));
            }
            file = files[band.slot];
        }
        uint8_t* rows = static_cast<uint8_t*>(malloc(row_bytes * static_cast<size_t>(band.rows)));
        if (rows == nullptr) return failed("out of memory");
        band_ppm_rows(band.bands[0], m, deep, rows);
        // Each band has its own offset, so bands can be written outside the lock and in any order:
        // at 8 bits and 720 pixels a row takes 2160 bytes, and a band from row 32 starts 69120
        // bytes after the header.
        const int error = pm_write_at(fileno(file), rows, row_bytes * static_cast<size_t>(band.rows),
                                      header.size() + row_bytes * static_cast<size_t>(band.first_row));
        free(rows);
        if (error != 0) return failed("cannot write " + path + ": " + strerror(error));
        return true;
    };
    const frame_done done = [&](long long frame, int slot, const size_t delivered[2]) {
        FILE* file = nullptr;
        {
            // The slot is emptied before stream_bands can reuse it, so the next frame there opens
            // its own file.
            std::lock_guard<std::mutex> lock(files_lock);
            file = files[slot];
            files[slot] = nullptr;
        }
        if (file != nullptr && fclose(file) != 0) failed("cannot write " + name(pattern, first + frame) + ": " + strerror(errno));
        ++out.frames;
        out.last_frame = first + frame;
        out.last_delivered = delivered[0];
        if (delivered[0] < l.frame_bytes) ++out.cut_short;
    };
    capture* const one[1] = {&c};
    const frame_layout* const layouts[1] = {&l};
    // A failure in work also makes stream_bands return false; its own message is kept, and this
    // one covers failures that left none.
    if (!stream_bands(one, layouts, 1, l.depth, frames, 0, work, done) && out.problem.empty())
        out.problem = c.error != 0 ? read_failure(c) : "out of memory";
    // When the stream stops early, frames with bands still unworked never reach done, and their
    // files are closed here.
    for (FILE*& f : files)
        if (f != nullptr) fclose(f);
    return out;
}

converted_frames convert_frame_to(capture& c, const frame_layout& l, const yuv_matrix& m, bool deep, FILE* out) {
    converted_frames result = {};
    const std::string header = pnm_header('6', l.width, l.height, deep ? 65535 : 255);
    const size_t row_bytes = ppm_row_bytes(l.width, deep);
    const int fd = fileno(out);
    // The rows written so far; a band waits for those before it.
    std::mutex turn;
    std::condition_variable next;
    int written = -1;  // -1: not even the header
    int error = 0;
    const band_work work = [&](const frame_band& band) {
        // Conversion happens before the lock is taken, so bands convert in parallel and only the
        // writing takes turns.
        uint8_t* rows = static_cast<uint8_t*>(malloc(row_bytes * static_cast<size_t>(band.rows)));
        if (rows == nullptr) return false;
        band_ppm_rows(band.bands[0], m, deep, rows);
        std::unique_lock<std::mutex> lock(turn);
        // Whichever band gets the lock first writes the header, even if it is not the top one.
        // With no frame to read, work never runs and the output stays empty.
        if (written < 0) {
            if (error == 0) error = pm_write_descriptor(fd, header.data(), header.size());
            written = 0;
        }
        // With bands of 32 rows, the one from row 64 waits until written is 64. A write error also
        // ends the wait, as nothing more will be written.
        next.wait(lock, [&] { return written == band.first_row || error != 0; });
        if (error == 0) error = pm_write_descriptor(fd, rows, row_bytes * static_cast<size_t>(band.rows));
        written = band.first_row + band.rows;
        // Waiting bands each need a different row, so all are woken and the one whose turn it is
        // goes on.
        next.notify_all();
        free(rows);
        return error == 0;
    };
    const frame_done done = [&](long long frame, int, const size_t delivered[2]) {
        result.frames = 1;
        result.last_frame = frame + 1;
        result.last_delivered = delivered[0];
        if (delivered[0] < l.frame_bytes) result.cut_short = 1;
    };
    capture* const one[1] = {&c};
    const frame_layout* const layouts[1] = {&l};
    const bool streamed = stream_bands(one, layouts, 1, l.depth, 1, 0, work, done);
    // Checked first, because a failed write also makes stream_bands return false and would
    // otherwise be reported as a read failure or lack of memory.
    if (error != 0) result.problem = std::string("cannot write the output: ") + strerror(error);
    else if (!streamed) result.problem = c.error != 0 ? read_failure(c) : "out of memory";
    return result;
}
