// Frames paired at an offset (see pairing.h).
#include "measures/pairing.h"

#include <algorithm>

frame_pairing pair_frames(long long first, long long last, long long offset) {
    frame_pairing p;
    p.first = std::max(first, 1 - offset);
    p.frames = last == 0 ? 0 : last - p.first + 1;
    p.any = last == 0 || p.frames > 0;
    return p;
}

namespace {

// Frames of a capture from `from` (from 1) to `to` (0: its end), of the
// `frames` it holds (-1 when not known, giving -1).
long long frames_between(long long frames, long long from, long long to) {
    if (frames < 0) return -1;
    const long long end = to == 0 ? frames : std::min(to, frames);
    return std::max(0LL, end - std::max(from, 1LL) + 1);
}

}  // namespace

unpaired_frames frames_without_partner(long long frames_a, long long frames_b, long long first, long long last,
                                       long long offset, long long compared) {
    const long long in_a = frames_between(frames_a, first, last);
    // B's frames in the range, A's moved by the offset; all of them when
    // the range is all of A.
    const long long in_b = frames_between(frames_b, first == 1 ? 1 : first + offset, last == 0 ? 0 : last + offset);
    const auto left = [&](long long in_range) { return in_range < 0 ? -1 : std::max(0LL, in_range - compared); };
    return {left(in_a), left(in_b)};
}

unpaired_frames frames_missing_at_end(long long frames_a, long long frames_b, long long first, long long last,
                                      long long offset, long long compared) {
    const long long after_a = frames_between(frames_a, first + compared, last);
    const long long after_b = frames_between(frames_b, first + offset + compared, last == 0 ? 0 : last + offset);
    return {after_b, after_a};
}

common_frames frames_in_common(long long frames_a, long long frames_b, long long offset) {
    common_frames c;
    c.first = std::max(1LL, 1 - offset);
    c.last = std::min(frames_a, frames_b - offset);
    c.count = std::max(0LL, c.last - c.first + 1);
    return c;
}
