// Two captures compared frame by frame on every core: A's frame n against
// B's frame n + offset, over the frames asked for, each frame's figures
// handed over in order, then what the frames left uncompared say. Both
// uyvyprobe compare and the Python module's compare_captures are this.
#ifndef COMPARE_CAPTURES_H
#define COMPARE_CAPTURES_H

#include <functional>
#include <string>

#include "layout/captures.h"
#include "measures/compare.h"
#include "measures/pairing.h"
#include "reports/reports.h"

struct capture_comparison {
    frame_region region;  // as region_in_frame gives it, not empty
    const yuv_matrix* matrix;
    bool ssim;
    long long first, last, offset;  // A's frames first .. last (0: to the end), B's moved by offset
};

// What the comparison found once it ended: the summary, each capture's
// frames (-1 when not known), whether each holds whole frames, the frames
// of each without a partner, and the frames at the end of one that the
// other lacks (see frames_missing_at_end).
struct compared_captures {
    comparison_summary summary;
    long long frames_a = -1, frames_b = -1;
    bool whole_a = true, whole_b = true;
    unpaired_frames unpaired = {0, 0};
    unpaired_frames missing = {0, 0};
};

// Runs once a frame is compared, frame by frame in order and one at a time,
// with its number (A's, from 1) and figures; it may add the frame to
// summary.failed. Returns false to end the comparison there.
using compared_frame = std::function<bool(long long frame, const frame_difference& d, comparison_summary& summary)>;

// Compares captures a and b, laid out by la and lb (of one size), neither
// read from yet. False when a read fails (see each capture's error), when
// memory cannot be had (`why` says so), or when `each` ended it: `out`
// then holds the frames compared so far.
bool compare_captures(capture& a, const frame_layout& la, capture& b, const frame_layout& lb,
                      const capture_comparison& how, const compared_frame& each, compared_captures& out,
                      std::string& why);

// The summary line of a comparison: uyvyprobe compare's last JSON line.
std::string compared_captures_json(const compared_captures& c, long long offset);

// Whether the comparison did not cover both captures whole: a frame of
// either was cut short, or one ends before the other. A comparison that
// passes every threshold still fails then, unless short captures are
// allowed.
bool incomplete(const compared_captures& c);
// What makes it so, as a report ("frame 3 of b.uyvy was cut short; b.uyvy
// ends 2 frames before a.uyvy"), or "" when it is not.
std::string incompleteness(const compared_captures& c, const std::string& name_a, const std::string& name_b);

#endif
