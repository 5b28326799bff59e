// The plain difference sums and the choice of kernel.
#include "kernels/difference_sums.h"

// Adds the absolute differences of two byte runs to what sums already holds, so one struct can
// gather many rows. Whole groups of four are read, so a count that is no multiple of 4 would read
// past the runs.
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

void add_sample16_differences_c(const uint16_t* a, const uint16_t* b, size_t count, sample_difference_sums& sums) {
    for (size_t i = 0; i < count; ++i) {
        // Taking the smaller from the larger keeps the unsigned difference from wrapping.
        const uint32_t d = a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
        sums.squared += d * d;
        if (d > sums.largest) sums.largest = d;
    }
}
