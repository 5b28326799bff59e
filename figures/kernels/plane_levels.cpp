// The plain levels (see plane_levels.h).
#include "kernels/plane_levels.h"

#include <algorithm>

// Folds samples of either width into running figures: least and most start at the values that the
// first sample replaces, so runs counted apart merge in any order.
level_sums no_levels() { return {UINT32_MAX, 0, 0, 0, 0, 0}; }

void add_levels(level_sums& to, const level_sums& from) {
    to.least = std::min(to.least, from.least);
    to.most = std::max(to.most, from.most);
    to.sum += from.sum;
    to.below += from.below;
    to.above += from.above;
    to.count += from.count;
}

namespace {

template <typename T>
void add_plain(const T* samples, size_t count, int black, int top, level_sums& out) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t s = samples[i];
        out.least = std::min(out.least, s);
        out.most = std::max(out.most, s);
        out.sum += s;
        // The comparison adds 0 or 1, and both bounds are exclusive: with black 16 and top 235,
        // samples of 16 and 235 count in neither. black must not be negative, as the cast would
        // make it huge.
        out.below += s < static_cast<uint32_t>(black);
        out.above += s > static_cast<uint32_t>(top);
    }
    out.count += count;
}

}  // namespace

void add_levels8_c(const uint8_t* samples, size_t count, int black, int top, level_sums& out) {
    add_plain(samples, count, black, top, out);
}

void add_levels16_c(const uint16_t* samples, size_t count, int black, int top, level_sums& out) {
    add_plain(samples, count, black, top, out);
}
