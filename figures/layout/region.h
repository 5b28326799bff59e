// The region of a frame that figures cover, in whole chroma samples.
#ifndef REGION_H
#define REGION_H

#include <cstddef>

#include "frame_layout.h"

struct frame_region {
    int x, y, width, height;
};

// The region the figures cover, for a frame of width x height sampled as
// s: the whole frame when the one asked for is empty (no width or no
// height); otherwise the part of it inside the frame, widened to whole
// chroma samples (at 4:2:2 whole pixel pairs, at 4:2:0 whole two-by-two
// blocks: its left and top edges down, its right and bottom edges up to
// even columns and rows) so that each chroma sample it touches counts once
// and whole. Empty (all zero) when nothing of it lies inside the frame.
frame_region region_in_frame(frame_region asked, int width, int height, const chroma_sampling& s);

// The region's pixels of row r that arrived, from its left, of a frame
// `width` wide of which `arrival` arrived.
int region_pixels_arrived(const frame_arrival& arrival, frame_region region, int r, int width);

// The end of the rows of a region that a comparison of two frames counts:
// up to the first that did not arrive whole in both.
int compared_rows_end(const frame_arrival& a, const frame_arrival& b, frame_region region);

#endif
