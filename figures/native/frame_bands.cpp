// Captures read in bands of rows and worked on every core (see
// frame_bands.h). Reads take turns under one lock, so that each capture is
// read in order (a pipe too); the unpacking into the canonical form and
// the work run outside it.
#include "native/frame_bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Raw bytes of each capture in a band: small enough that a worker's bands
// of both captures stay in its core's cache between the read and the
// figures.
const size_t band_bytes = 128 * 1024;

// One capture's reading: its layout, what it delivered of the frame read
// last, and each plane's last rows read (the rows before the next band,
// and the row a row cut short is filled from).
struct source {
    capture* cap;
    const frame_layout* layout;
    size_t delivered;    // of the frame being read: what arrived, from its start
    size_t known;        // what a file holds of the frame (all it will deliver); unknown for a pipe
    bool file;
    std::vector<uint8_t> tail[most_planes];
};

struct stream {
    source sources[2];
    int count, height, depth, band_rows, bands_per_frame;
    int rows_before, tail_rows;  // rows given before each band; rows kept of the frame so far (at least 1)
    long long most;              // frames to stream, 0 for all
    const band_work* work;
    const frame_done* done;

    // The reading, under read_lock: the band to read next.
    std::mutex read_lock;
    std::condition_variable room;  // a frame's slot is free again
    long long frame = 0;
    int band = 0;
    bool cut_short = false;  // a capture cut the frame read last short

    // The frames worked, under done_lock.
    std::mutex done_lock;
    int worked[band_frame_slots] = {};
    size_t frame_delivered[band_frame_slots][2] = {};
    std::atomic<long long> finished{0};  // frames done
    std::atomic<bool> stop{false}, failed{false};
};

// A worker's memory for the raw rows of each capture, plane by plane (the
// rows before the band, then the band's), and for their canonical form.
struct worker_memory {
    std::vector<uint8_t> raw[2];
    canonical_memory canonical[2] = {};
    ~worker_memory() {
        for (canonical_memory& m : canonical) release_canonical(m);
    }
};

// The rows of plane p that hold `rows` frame rows from a row a whole number
// of band_row_step.
int plane_rows_of(const frame_layout& l, int p, int rows) {
    return (rows + (1 << l.row_shift[p]) - 1) >> l.row_shift[p];
}
size_t plane_part(const frame_layout& l, int p, int rows) {
    return static_cast<size_t>(plane_rows_of(l, p, rows)) * l.stride[p];
}
size_t raw_part(const frame_layout& l, int rows) {
    size_t bytes = 0;
    for (int p = 0; p < l.planes; ++p) bytes += plane_part(l, p, rows);
    return bytes;
}

// Reads band `band` of source s's frame into `raw` (plane by plane, each
// with the rows before it) and fills what did not arrive; false when the
// read failed.
bool read_rows(stream& s, source& src, uint8_t* raw, raw_band& out) {
    const frame_layout& l = *src.layout;
    capture& cap = *src.cap;
    const int first_row = s.band * s.band_rows, rows = std::min(s.band_rows, s.height - first_row);
    out = {{nullptr, nullptr, nullptr}, first_row, rows, std::min(s.rows_before, first_row)};
    uint8_t* at = raw;
    for (int p = 0; p < l.planes; ++p) {
        const int shift = l.row_shift[p];
        const size_t kept = static_cast<size_t>(s.tail_rows >> shift), before = static_cast<size_t>(s.rows_before >> shift);
        const int plane_first = first_row >> shift, plane_rows = plane_rows_of(l, p, rows);
        const size_t stride = l.stride[p], bytes = static_cast<size_t>(plane_rows) * stride;
        uint8_t* tail = src.tail[p].data();
        memcpy(at, tail + (kept - before) * stride, before * stride);  // the plane's rows before the band
        uint8_t* band = at + before * stride;
        out.plane[p] = band;
        // The rows' place in the frame; a file's planes are sought, a pipe's
        // come in order (a pipe's planar frame is one band).
        const uint64_t place = cap.frame_begin + l.plane_offset[p] + static_cast<uint64_t>(plane_first) * stride;
        size_t got = 0;
        if (src.file) {
            const size_t frame_place = static_cast<size_t>(place - cap.frame_begin);
            const size_t there = src.known > frame_place ? std::min(bytes, src.known - frame_place) : 0;
            if (there > 0 && (cap.position == place || seek_capture(cap, place))) got = read_capture(cap, band, there);
            if (cap.error != 0) return false;
            if (got < there) src.known = frame_place + got;  // the file shrank
        } else {
            got = read_capture(cap, band, bytes);
            if (cap.error != 0) return false;
            src.delivered = static_cast<size_t>(cap.position - cap.frame_begin);
        }
        // Rows that did not all arrive, as the converter reads them.
        for (int r = 0; r < plane_rows; ++r) {
            uint8_t* row = band + static_cast<size_t>(r) * stride;
            const size_t start = static_cast<size_t>(r) * stride;
            const size_t arrived = got > start ? std::min(l.row_bytes[p], got - start) : 0;
            if (arrived == l.row_bytes[p]) continue;
            const uint8_t* previous = r > 0 ? row - stride : plane_first > 0 ? tail + (kept - 1) * stride : nullptr;
            fill_short_row(row, arrived, l.row_bytes[p], previous);
        }
        // The plane's last rows so far.
        const size_t keep = kept * stride;
        if (bytes >= keep) {
            memcpy(tail, band + bytes - keep, keep);
        } else {
            memmove(tail, tail + bytes, keep - bytes);
            memcpy(tail + keep - bytes, band, bytes);
        }
        at += (before + static_cast<size_t>(plane_rows)) * stride;
    }
    if (src.file) src.delivered = std::min(src.known, l.frame_bytes);
    return true;
}

// Reads the next band of every capture under the read lock; false when the
// stream is over or has failed.
bool read_band(stream& s, worker_memory& memory, frame_band& out, raw_band raws[2]) {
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
            source& src = s.sources[c];
            if (!enter_frame(*src.cap, *src.layout)) {
                s.stop = true;
                s.failed = src.cap->error != 0;
                return false;
            }
            src.delivered = 0;
            const uint64_t left = src.file && static_cast<uint64_t>(src.cap->size) > src.cap->frame_begin
                                      ? static_cast<uint64_t>(src.cap->size) - src.cap->frame_begin
                                      : 0;
            src.known = static_cast<size_t>(std::min<uint64_t>(left, src.layout->frame_bytes));
            for (std::vector<uint8_t>& t : src.tail) std::fill(t.begin(), t.end(), 0);  // zeros before the first row
        }
    }
    for (int c = 0; c < s.count; ++c) {
        source& src = s.sources[c];
        if (!read_rows(s, src, memory.raw[c].data(), raws[c])) {
            s.stop = s.failed = true;
            return false;
        }
    }
    if (s.band == 0) {
        for (int c = 0; c < s.count; ++c) {
            if (s.sources[c].delivered == 0) {
                s.stop = true;
                return false;
            }
        }
        for (int c = 0; c < s.count; ++c) ++s.sources[c].cap->frames_read;
    }
    if (s.band + 1 == s.bands_per_frame)
        for (int c = 0; c < s.count; ++c) s.cut_short = s.cut_short || s.sources[c].delivered < s.sources[c].layout->frame_bytes;
    out.frame = s.frame;
    out.slot = static_cast<int>(s.frame % band_frame_slots);
    out.first_row = raws[0].first_row;
    out.rows = raws[0].rows;
    for (int c = 0; c < s.count; ++c) out.delivered[c] = s.sources[c].delivered;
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
        for (int c = 0; c < s.count; ++c) s.frame_delivered[band.slot][c] = band.delivered[c];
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

void stop_failed(stream& s) {
    {
        std::lock_guard<std::mutex> lock(s.read_lock);
        s.stop = s.failed = true;
    }
    s.room.notify_all();
}

void run_worker(stream& s) {
    worker_memory memory;
    try {
        for (int c = 0; c < s.count; ++c) memory.raw[c].resize(raw_part(*s.sources[c].layout, s.rows_before + s.band_rows));
    } catch (const std::bad_alloc&) {
        stop_failed(s);
        return;
    }
    frame_band band;
    raw_band raws[2];
    while (read_band(s, memory, band, raws)) {
        bool fine = true;
        for (int c = 0; c < s.count && fine; ++c)
            fine = canonical_band(*s.sources[c].layout, arrival_of(*s.sources[c].layout, band.delivered[c]), raws[c],
                                  s.depth, memory.canonical[c], band.bands[c]);
        if (!fine || !(*s.work)(band)) {
            stop_failed(s);
            return;
        }
        band_worked(s, band);
    }
    s.room.notify_all();  // a stream that ended wakes the others waiting for room
}

}  // namespace

bool stream_bands(capture* const captures[], const frame_layout* const layouts[], int count, int depth,
                  long long frames, int rows_before, const band_work& work, const frame_done& done) {
    stream s;
    s.count = count;
    s.height = layouts[0]->height;
    s.depth = depth;
    const int step = band_row_step(*layouts[0]);
    s.rows_before = rows_before;
    s.tail_rows = std::max(step, rows_before);
    // Bands of several times the rows before them, so that those stay a
    // small part of what is copied; a pipe's planar frame is one band, as
    // its planes come one after the other.
    size_t row_bytes = 0;
    bool whole_frames = false;
    for (int c = 0; c < count; ++c) {
        row_bytes = std::max(row_bytes, raw_part(*layouts[c], 1));
        whole_frames = whole_frames || (layouts[c]->planes > 1 && captures[c]->size < 0);
    }
    const size_t rows = std::max<size_t>({1, band_bytes / row_bytes, 4 * static_cast<size_t>(rows_before)});
    s.band_rows = whole_frames ? s.height
                               : std::max(step, static_cast<int>(std::min<size_t>(static_cast<size_t>(s.height), rows)) / step * step);
    s.bands_per_frame = (s.height + s.band_rows - 1) / s.band_rows;
    s.most = frames;
    s.work = &work;
    s.done = &done;
    try {
        for (int c = 0; c < count; ++c) {
            source& src = s.sources[c];
            src.cap = captures[c];
            src.layout = layouts[c];
            src.file = captures[c]->size >= 0;
            for (int p = 0; p < layouts[c]->planes; ++p) src.tail[p].resize(plane_part(*layouts[c], p, s.tail_rows));
        }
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
