// The plain RGB differences, and those through the table's kernels (see
// rgb_differences.h): both rows packed as UYVY and converted to RGBA a
// piece at a time, in buffers on the stack.
#include "kernels/rgb_differences.h"

#include <algorithm>

#include "kernels/figure_kernels.h"

namespace {

enum { piece = 256 };  // pixels, even

void through_rgba(pack_uyvy_kernel pack, rgba_row_kernel to_rgba, difference_sums_kernel differences,
                  const pair_planes8& a, const pair_planes8& b, int pixels, const yuv_matrix& m,
                  difference_sums& sums) {
    uint8_t uyvy[2 * piece], rgba_a[4 * piece], rgba_b[4 * piece];
    for (int x = 0; x < pixels; x += piece) {
        const int n = std::min<int>(piece, pixels - x);
        const size_t pairs = static_cast<size_t>(n / 2);
        pack(a.y + x, a.cb + x / 2, a.cr + x / 2, pairs, uyvy);
        to_rgba(uyvy, n, rgba_a, m);
        pack(b.y + x, b.cb + x / 2, b.cr + x / 2, pairs, uyvy);
        to_rgba(uyvy, n, rgba_b, m);
        differences(rgba_a, rgba_b, 4 * static_cast<size_t>(n), sums);
    }
}

}  // namespace

void add_rgb_differences8_c(const pair_planes8& a, const pair_planes8& b, int pixels, const yuv_matrix& m,
                            difference_sums& sums) {
    through_rgba(pack_uyvy_c, uyvy_to_rgba_c, add_difference_sums_c, a, b, pixels, m, sums);
}

void add_rgb_differences8_rows(const pair_planes8& a, const pair_planes8& b, int pixels, const yuv_matrix& m,
                               difference_sums& sums) {
    const figure_kernels& k = figure_kernels_of_cpu();
    through_rgba(k.pack_uyvy, k.uyvy_to_rgba, k.difference_sums, a, b, pixels, m, sums);
}
