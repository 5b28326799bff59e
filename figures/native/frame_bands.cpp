// Captures read in bands of rows and worked on every core (see
// frame_bands.h). Reads take turns under one lock, so that each capture is
// read in order (a pipe too); the work runs outside it.
#include "native/frame_bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Bytes of each capture in a band: small enough that a worker's bands of
// both captures stay in its core's cache between the read and the figures.
const size_t band_bytes = 128 * 1024;

struct stream {
    capture* const* captures;
    int count, width, height, band_rows, bands_per_frame;
    int rows_before, tail_rows;  // rows given before each band; rows kept of the frame so far (at least 1)
    size_t row_bytes;
    long long most;  // frames to stream, 0 for all
    const band_work* work;
    const frame_done* done;

    // The reading, under read_lock: the band to read next, what each
    // capture delivered of its frame so far and its last rows read.
    std::mutex read_lock;
    std::condition_variable room;  // a frame's slot is free again
    long long frame = 0;
    int band = 0;
    bool cut_short = false;        // a capture cut the frame read last short
    size_t delivered[2] = {0, 0};
    std::vector<uint8_t> tail[2];

    // The frames worked, under done_lock.
    std::mutex done_lock;
    int worked[band_frame_slots] = {};
    size_t frame_delivered[band_frame_slots][2] = {};
    std::atomic<long long> finished{0};  // frames done
    std::atomic<bool> stop{false}, failed{false};
};

// Rows that did not all arrive, filled as the converter reads them: of
// `got` bytes of a band of `rows` rows, the first row cut short keeps the
// rest of the row before (`before` for the band's first), and every row
// after it is the same.
void fill_short_rows(uint8_t* rows_at, size_t got, int rows, size_t row_bytes, const uint8_t* before) {
    const size_t cut = got / row_bytes, arrived = got - cut * row_bytes;
    uint8_t* row = rows_at + cut * row_bytes;
    const uint8_t* previous = cut == 0 ? before : row - row_bytes;
    memcpy(row + arrived, previous + arrived, row_bytes - arrived);
    for (size_t r = cut + 1; r < static_cast<size_t>(rows); ++r) memcpy(rows_at + r * row_bytes, row, row_bytes);
}

// Reads the next band into `buffers` under the read lock; false when the
// stream is over or has failed.
bool read_band(stream& s, uint8_t* const buffers[2], frame_band& out) {
    // A read takes some microseconds: a worker whose turn is next waits
    // for it awake before it sleeps, which costs a wake-up each band.
    std::unique_lock<std::mutex> lock(s.read_lock, std::defer_lock);
    for (int tries = 0; !lock.try_lock();)
        if (++tries == 20000) {
            lock.lock();
            break;
        }
    s.room.wait(lock, [&] { return s.stop || s.frame - s.finished < band_frame_slots; });
    if (s.stop) return false;
    if (s.band == 0) {
        if ((s.most > 0 && s.frame >= s.most) || s.cut_short) {
            s.stop = true;
            return false;
        }
        for (int c = 0; c < s.count; ++c) {
            s.delivered[c] = 0;
            std::fill(s.tail[c].begin(), s.tail[c].end(), 0);  // zeros before the first row
        }
    }
    const int first_row = s.band * s.band_rows, rows = std::min(s.band_rows, s.height - first_row);
    const size_t bytes = static_cast<size_t>(rows) * s.row_bytes;
    const size_t before = static_cast<size_t>(s.rows_before) * s.row_bytes, kept = static_cast<size_t>(s.tail_rows) * s.row_bytes;
    for (int c = 0; c < s.count; ++c) {
        capture& cap = *s.captures[c];
        uint8_t* band = buffers[c] + before;
        uint8_t* tail = s.tail[c].data();
        memcpy(buffers[c], tail + kept - before, before);  // the frame's rows before the band
        const size_t got = read_capture(cap, band, bytes);
        if (cap.error != 0) {
            s.stop = s.failed = true;
            return false;
        }
        if (s.band == 0 && got > 0) ++cap.frames_read;
        if (got < bytes) {
            fill_short_rows(band, got, rows, s.row_bytes, tail + kept - s.row_bytes);
            s.cut_short = true;
        }
        // The frame's last rows so far.
        if (bytes >= kept) {
            memcpy(tail, band + bytes - kept, kept);
        } else {
            memmove(tail, tail + bytes, kept - bytes);
            memcpy(tail + kept - bytes, band, bytes);
        }
        s.delivered[c] += got;
    }
    if (s.band == 0 && std::any_of(s.delivered, s.delivered + s.count, [](size_t d) { return d == 0; })) {
        s.stop = true;
        return false;
    }
    out = {s.frame, static_cast<int>(s.frame % band_frame_slots), first_row, rows,
           {buffers[0] + before, buffers[1] + before}, {s.delivered[0], s.delivered[1]}};
    if (++s.band == s.bands_per_frame) {
        s.band = 0;
        ++s.frame;
    }
    return true;
}

// Counts a band worked; a frame whose bands are all worked is done, in
// order of frames.
void band_worked(stream& s, const frame_band& band) {
    std::lock_guard<std::mutex> lock(s.done_lock);
    if (band.first_row + band.rows == s.height)  // the frame's last band: what each capture delivered of it
        for (int c = 0; c < 2; ++c) s.frame_delivered[band.slot][c] = band.delivered[c];
    ++s.worked[band.slot];
    for (;;) {
        const long long next = s.finished;
        const int slot = static_cast<int>(next % band_frame_slots);
        if (s.worked[slot] < s.bands_per_frame) break;
        (*s.done)(next, slot, s.frame_delivered[slot]);
        s.worked[slot] = 0;
        {
            // Under the read lock, so that a reader waiting for room sees it.
            std::lock_guard<std::mutex> read(s.read_lock);
            s.finished = next + 1;
        }
        s.room.notify_all();
    }
}

void run_worker(stream& s) {
    std::vector<uint8_t> memory;
    try {
        memory.resize(2 * static_cast<size_t>(s.rows_before + s.band_rows) * s.row_bytes);
    } catch (const std::bad_alloc&) {
        s.stop = s.failed = true;
        s.room.notify_all();
        return;
    }
    uint8_t* const buffers[2] = {memory.data(), memory.data() + memory.size() / 2};
    frame_band band;
    while (read_band(s, buffers, band)) {
        if (!(*s.work)(band)) {
            {
                std::lock_guard<std::mutex> lock(s.read_lock);
                s.stop = s.failed = true;
            }
            s.room.notify_all();
            return;
        }
        band_worked(s, band);
    }
    s.room.notify_all();  // a stream that ended wakes the others waiting for room
}

}  // namespace

bool stream_bands(capture* const captures[], int count, int width, int height, long long frames, int rows_before,
                  const band_work& work, const frame_done& done) {
    stream s;
    s.captures = captures;
    s.count = count;
    s.width = width;
    s.height = height;
    s.row_bytes = 2 * static_cast<size_t>(width);
    s.rows_before = rows_before;
    s.tail_rows = std::max(1, rows_before);
    // Bands of several times the rows before them, so that those stay a
    // small part of what is copied.
    const size_t rows = std::max<size_t>({1, band_bytes / s.row_bytes, 4 * static_cast<size_t>(rows_before)});
    s.band_rows = static_cast<int>(std::min<size_t>(static_cast<size_t>(height), rows));
    s.bands_per_frame = (height + s.band_rows - 1) / s.band_rows;
    s.most = frames;
    s.work = &work;
    s.done = &done;
    try {
        for (int c = 0; c < count; ++c) s.tail[c].resize(static_cast<size_t>(s.tail_rows) * s.row_bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Up to four workers (the reading takes turns, so more would wait),
    // this thread one of them.
    const unsigned cores = std::thread::hardware_concurrency();
    const int workers = static_cast<int>(std::min(std::max(cores, 1u), 4u));
    std::vector<std::thread> others;
    for (int w = 1; w < workers; ++w) {
        try {
            others.emplace_back(run_worker, std::ref(s));
        } catch (const std::system_error&) {
            break;  // fewer threads do the same work
        }
    }
    run_worker(s);
    for (std::thread& t : others) t.join();
    return !s.failed;
}
