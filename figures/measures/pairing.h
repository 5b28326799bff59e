// Which frames of two captures are compared when B's frames are moved by an
// offset: A's frame n against B's frame n + offset, over the frames asked
// for; and the frames of each that had no partner.
#ifndef PAIRING_H
#define PAIRING_H

struct frame_pairing {
    long long first;   // A's first frame compared, from 1 (B's is first + offset)
    long long frames;  // how many at most; 0 for all to the end of either
    bool any;          // whether any frame can be compared at all
};

// The pairing of A's frames first .. last (last 0: to the end) with B's at
// `offset`: A's frames before B's first have no partner.
frame_pairing pair_frames(long long first, long long last, long long offset);

// Of the frames in the range asked for, those of each capture (frames_a
// and frames_b in all, -1 when not known) that had no partner once
// `compared` were compared; -1 when not known.
struct unpaired_frames {
    long long a, b;
};
unpaired_frames frames_without_partner(long long frames_a, long long frames_b, long long first, long long last,
                                       long long offset, long long compared);

// The frames at the end of each capture, in the range asked for, that the
// other lacks, once `compared` were compared from A's frame `first` (as
// pair_frames gives it): `a` those A lacks (B's after its last compared),
// `b` those B lacks; -1 when not known. Frames that the offset leaves
// without a partner at the start are not among them.
unpaired_frames frames_missing_at_end(long long frames_a, long long frames_b, long long first, long long last,
                                      long long offset, long long compared);

// A's frames that have a partner in B when B's are moved by `offset`, of
// captures of frames_a and frames_b frames: first to last (from 1), and
// how many (0, with last before first, when none).
struct common_frames {
    long long first, last, count;
};
common_frames frames_in_common(long long frames_a, long long frames_b, long long offset);

#endif
