// The region of a frame that figures cover, in whole pixel pairs.
#ifndef REGION_H
#define REGION_H

#include <cstddef>

#include "frame_layout.h"

struct frame_region {
    int x, y, width, height;
};

// The region the figures cover, for a frame of width x height: the whole
// frame when the one asked for is empty (no width or no height); otherwise
// the part of it inside the frame, widened to whole pixel pairs (x rounded
// down, its right edge up to even columns) so that each pair's Cb and Cr
// count once. Empty (all zero) when nothing of it lies inside the frame.
frame_region region_in_frame(frame_region asked, int width, int height);

// The region's pairs of row r that arrived whole, from its left, of a frame
// laid out by l of which `delivered` bytes arrived.
int region_pairs_arrived(const frame_layout& l, frame_region region, int r, size_t delivered);

#endif
