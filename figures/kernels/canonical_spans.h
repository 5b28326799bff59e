// A span of a row of the canonical form (see canonical.h) converted at any
// sampling and depth, by the kernels of the figures' table: to the
// converter's pixel records, to 16-bit samples, to RGBA, and the counts of
// its limited pixels. The one place that chooses the conversion for a
// sampling: at 4:2:2 and 4:2:0 a pair's arithmetic (8-bit rows through the
// converter's own UYVY kernels), at 4:4:4 a pixel's, and grey's full range.
#ifndef CANONICAL_SPANS_H
#define CANONICAL_SPANS_H

#include <cstddef>
#include <cstdint>

#include "kernels/pixel_limits.h"
#include "layout/canonical.h"
#include "tolvex.h"
#include "yuv_matrix.h"

// `pixels` pixels of one frame row from its pixel x: y at that pixel's Y,
// cb and cr at the chroma that covers it (x a whole number of chroma
// samples: even at 4:2:2 and 4:2:0), bytes at depth 8 and 16-bit samples
// above; cb and cr null for grey.
struct canonical_span {
    const uint8_t *y, *cb, *cr;
    int pixels, depth;
    chroma_sampling sampling;
};
canonical_span span_of_band(const yuv_band& b, int r, int x, int pixels);
canonical_span span_of_frame(const canonical_frame& f, int r, int x, int pixels);

// The converter's 8-bit samples of the span's pixels, under the matrix
// (none for grey).
void span_pixels(const canonical_span& s, pixel* out, const yuv_matrix& m);
// The same as 16-bit samples: R, G, B of each pixel.
void span_deep(const canonical_span& s, uint16_t* rgb, const yuv_matrix& m);
// The same as RGB bytes, as a PPM's rows hold them.
void span_rgb(const canonical_span& s, uint8_t* rgb, const yuv_matrix& m);
// The same as RGBA bytes, alpha 255.
void span_rgba(const canonical_span& s, uint8_t* rgba, const yuv_matrix& m);
// Adds the counts of the span's pixels whose R, G or B is limited or lies
// outside EBU R 103's range (none for grey: it never is).
void add_span_limits(const canonical_span& s, const yuv_matrix& m, pixel_limits& out);

#endif
