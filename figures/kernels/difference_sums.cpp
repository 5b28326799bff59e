// The plain difference sums and the choice of kernel.
#include "kernels/difference_sums.h"


void add_difference_sums_c(const uint8_t* a, const uint8_t* b, size_t bytes, difference_sums& sums) {
    for (size_t i = 0; i < bytes; i += 4) {
        bool differs = false;
        for (size_t j = 0; j < 4; ++j) {
            const uint32_t d = a[i + j] > b[i + j] ? a[i + j] - b[i + j] : b[i + j] - a[i + j];
            sums.squared[j] += d * d;
            if (d > sums.largest[j]) sums.largest[j] = d;
            differs = differs || d != 0;
        }
        sums.differing_groups += differs;
    }
}

void add_yuv16_differences_c(const yuv16_row& a, const yuv16_row& b, size_t pairs, yuv16_difference_sums& sums) {
    const auto add = [&](int channel, uint16_t x, uint16_t y) {
        const uint32_t d = x > y ? x - y : y - x;
        sums.squared[channel] += d * d;
        if (d > sums.largest[channel]) sums.largest[channel] = d;
        return d != 0;
    };
    for (size_t k = 0; k < pairs; ++k) {
        // Every sum is added to: no test stops short.
        const bool cb = add(1, a.cb[k], b.cb[k]), cr = add(2, a.cr[k], b.cr[k]);
        const bool y0 = add(0, a.y[2 * k], b.y[2 * k]), y1 = add(0, a.y[2 * k + 1], b.y[2 * k + 1]);
        sums.differing_pixels += static_cast<uint64_t>(y0 || cb || cr) + static_cast<uint64_t>(y1 || cb || cr);
    }
}
