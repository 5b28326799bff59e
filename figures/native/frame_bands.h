// Captures read in bands of rows and worked on every core, for the command
// line: while one thread reads the next band, the others work on theirs,
// and a band is small enough to stay in the core's cache from the read to
// the figures. Memory stays a few bands, whatever the frame size or count.
#ifndef FRAME_BANDS_H
#define FRAME_BANDS_H

#include <cstddef>
#include <cstdint>
#include <functional>

#include "frame_layout.h"
#include "layout/canonical.h"
#include "layout/captures.h"

// A band of rows of one frame of each capture, in the canonical form.
struct frame_band {
    long long frame;     // from 0, the first frame streamed
    int slot;            // frame % band_frame_slots: where a frame's sums may be kept until it is done
    int first_row, rows; // the frame's rows it holds
    // Each capture's rows, every one whole: a row that did not all arrive
    // is filled as the converter reads it (frame_layout.h); the frame's
    // rows before the band, up to rows_before of them, are readable too.
    // Each band's arrival is what the capture delivered of the frame.
    yuv_band bands[2];
    size_t delivered[2];  // the bytes of the frame each capture delivered
};

// Frames whose bands may be in work at once.
const int band_frame_slots = 8;

// Streams the frames of `count` captures (1 or 2) laid out by `layouts` (of
// one size and sampling), each from where it stands, at most `frames`
// frames (0: to the end), in the canonical form of `depth`, each band with
// up to `rows_before` of its frame's rows before it (a whole number of
// band_row_step). work(band) runs on every
// worker thread, bands in any order; done(frame, slot, delivered) runs
// once every band of a frame is worked, frame by frame in order and one at
// a time, with the bytes each capture delivered of it. Streaming ends
// before the first frame of which a capture has no byte, or after a frame
// that a capture cut short. False when a read fails (see capture.error),
// work returns false, or memory cannot be had: frames not done by then
// are left out.
using band_work = std::function<bool(const frame_band& band)>;
using frame_done = std::function<void(long long frame, int slot, const size_t delivered[2])>;
bool stream_bands(capture* const captures[], const frame_layout* const layouts[], int count, int depth,
                  long long frames, int rows_before, const band_work& work, const frame_done& done);

#endif
