// Regions of a frame (see region.h).
#include "layout/region.h"

#include <algorithm>

// Clips the rectangle asked for to the frame, widens it to whole chroma samples, and tells how
// much of such a region arrived, in one row or in two frames at once.
frame_region region_in_frame(frame_region asked, int width, int height, const chroma_sampling& s) {
    if (asked.width <= 0 || asked.height <= 0) return {0, 0, width, height};
    const long long left = std::max<long long>(asked.x, 0), top = std::max<long long>(asked.y, 0);
    const long long right = std::min<long long>(static_cast<long long>(asked.x) + asked.width, width);
    const long long bottom = std::min<long long>(static_cast<long long>(asked.y) + asked.height, height);
    if (left >= right || top >= bottom) return {0, 0, 0, 0};
    // Whole chroma samples; a width or height that the sampling halves is even.
    const long long across = 1LL << s.shift_x, down = 1LL << s.shift_y;
    // Where chroma is halved across, left 3 and right 8 give x 2 and end 8: five columns asked for
    // become six.
    const long long x = left / across * across, end = (right + across - 1) / across * across;
    const long long y = top / down * down, foot = (bottom + down - 1) / down * down;
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(end - x), static_cast<int>(foot - y)};
}

int region_pixels_arrived(const frame_arrival& arrival, frame_region region, int r, int width) {
    const int arrived = pixels_arrived(arrival, r, width) - region.x;
    // With region.x 4, width 6 and 7 pixels arrived this gives 3; with 2 arrived, 0.
    return std::min(std::max(arrived, 0), region.width);
}

int compared_rows_end(const frame_arrival& a, const frame_arrival& b, frame_region region) {
    return std::min({region.y + region.height, a.whole_rows, b.whole_rows});
}
