// The figures of plain UYVY frames (the converter's own layout, BT.601),
// for the tests of figures that do not depend on the layout.
#ifndef UYVY_FRAMES_H
#define UYVY_FRAMES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "inspection/inspect.h"
#include "kernels/figure_kernels.h"
#include "measures/compare.h"

inline bool compare_uyvy(const uint8_t* a, size_t a_bytes, const uint8_t* b, size_t b_bytes, int width, int height,
                         frame_region region, bool with_ssim, frame_difference& out) {
    const frame_layout l = uyvy_layout(width, height);
    return compare_frames({&l, a, a_bytes}, {&l, b, b_bytes}, region, with_ssim, bt601_matrix, out);
}

inline frame_statistics inspect_uyvy(const uint8_t* frame, size_t delivered, int width, int height,
                                     frame_region region) {
    const frame_layout l = uyvy_layout(width, height);
    return inspect_frame({&l, frame, delivered}, region, bt601_matrix);
}

// A UYVY frame of which `delivered` bytes arrived, in its canonical form
// (rows cut short filled as the converter fills them), with the memory it
// may take.
struct held_frame {
    std::vector<uint8_t> memory;
    canonical_frame frame;
};
inline held_frame canonical_uyvy(const uint8_t* bytes, size_t delivered, int width, int height) {
    const frame_layout l = uyvy_layout(width, height);
    held_frame h{std::vector<uint8_t>(canonical_frame_bytes(width, height, 8, l.sampling)), {}};
    make_canonical_frame({&l, bytes, delivered}, 8, h.memory.data(), h.frame);
    return h;
}

// The region figures of a UYVY frame cover.
inline frame_region uyvy_region(frame_region asked, int width, int height) {
    return region_in_frame(asked, width, height, format_sampling(pixel_format::uyvy));
}

inline void uyvy_to_rgba(const uint8_t* yuv, int width, uint8_t* rgba) {
    figure_kernels_of_cpu().uyvy_to_rgba(yuv, width, rgba, bt601_matrix);
}

#endif
