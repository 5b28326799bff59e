// Regions of a frame (see region.h).
#include "layout/region.h"

#include <algorithm>

frame_region region_in_frame(frame_region asked, int width, int height) {
    if (asked.width <= 0 || asked.height <= 0) return {0, 0, width, height};
    const long long left = std::max<long long>(asked.x, 0), top = std::max<long long>(asked.y, 0);
    const long long right = std::min<long long>(static_cast<long long>(asked.x) + asked.width, width);
    const long long bottom = std::min<long long>(static_cast<long long>(asked.y) + asked.height, height);
    if (left >= right || top >= bottom) return {0, 0, 0, 0};
    const long long x = left / 2 * 2, end = (right + 1) / 2 * 2;  // whole pairs; width is even
    return {static_cast<int>(x), static_cast<int>(top), static_cast<int>(end - x), static_cast<int>(bottom - top)};
}

int region_pairs_arrived(const frame_layout& l, frame_region region, int r, size_t delivered) {
    const int arrived = pairs_arrived(l, r, delivered) - region.x / 2;
    return std::min(std::max(arrived, 0), region.width / 2);
}
