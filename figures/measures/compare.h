// Two captures compared frame by frame: the figures of one frame of each,
// sample by sample, as the page shows them and writes them to CSV.
#ifndef COMPARE_H
#define COMPARE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame_layout.h"
#include "inspection/inspect.h"
#include "layout/canonical.h"
#include "layout/region.h"
#include "measures/psnr.h"
#include "measures/ssim.h"
#include "yuv_matrix.h"

struct frame_difference {
    // The samples of each plane at its own resolution, in the codes of the
    // depth they are compared at: Y, and Cb and Cr (none for grey).
    channel_difference y, cb, cr;
    // The converter's 8-bit samples of both frames under the matrix chosen,
    // a pixel each.
    channel_difference r, g, b;
    // Pixels that differ: at 8 bits, those whose R, G or B differ; at 10,
    // those of which a sample's code differs (its Y, its Cb or Cr), since
    // the 8-bit conversion of two close codes is often the same.
    uint64_t differing_pixels;
    long long first_x, first_y;  // the first of them in raster order; -1 when none
    // The SSIM of Y, Cb and Cr, where it was asked for (see ssim.h).
    bool with_ssim;
    ssim_sums ssim;
    // What was compared: the depth of the codes (the peak of Y, Cb and Cr
    // is 2^depth - 1; a lower depth is compared shifted up to it), the
    // formats of A and B, and their sampling.
    int depth;
    pixel_format format_a, format_b;
    chroma_sampling sampling;
    // A frame of either capture was cut short: every figure covers the
    // whole rows that arrived in both, and nothing after them.
    bool cut_short;
};

// A comparison of frames of these layouts, with nothing counted yet.
frame_difference no_difference(const frame_layout& a, const frame_layout& b);

// Why two captures' frames cannot be compared, or "" when they can: frames
// of one size and one chroma sampling. "a.uyvy is 64 x 48, b.uyvy 32 x 16:
// frames of one size compare"; "a.nv12 is 4:2:0 (nv12), b.uyvy 4:2:2
// (uyvy): ...".
std::string size_mismatch(const std::string& name_a, const frame_layout& a, const std::string& name_b,
                          const frame_layout& b);

// Compares frame A with frame B, of one size and sampling, over `region`
// (as region_in_frame gives it, not empty; first_x and first_y are still
// the frame's), their RGB under the matrix m, with their SSIM or not. A
// frame cut short is compared over the rows that arrived whole in both.
// False when memory cannot be had.
bool compare_frames(const whole_frame& a, const whole_frame& b, frame_region region, bool with_ssim,
                    const yuv_matrix& m, frame_difference& out);
// The same a part at a time: the figures of rows `from` to `to` (not
// included) added to `out`, which no_difference began (with_ssim set as
// asked). Parts that cover the frame once give compare_frames' figures.
bool add_rows_difference(const whole_frame& a, const whole_frame& b, frame_region region, const yuv_matrix& m,
                         int from, int to, frame_difference& out);

// The same figures a band of rows at a time, for frames read in bands:
// adds the rows of A's band and B's (the same rows) to `out`. Bands added
// to one frame in any order with add_difference give compare_frames'
// figures. False when memory for a row cannot be had.
bool add_band_difference(const yuv_band& a, const yuv_band& b, frame_region region, const yuv_matrix& m,
                         frame_difference& out);
void add_difference(frame_difference& frame, const frame_difference& band);

// The six channels of a comparison, in the page's order: y, cb, cr, r, g, b.
enum { channel_count = 6 };
extern const char* const channel_names[channel_count];
const channel_difference& channel_of(const frame_difference& d, int channel);
// A channel's peak: 2^depth - 1 for Y, Cb and Cr, 255 for R, G and B.
int channel_peak(const frame_difference& d, int channel);
// A channel's PSNR: infinity for equal samples, NaN where none was compared
// (grey's Cb and Cr, a frame of which nothing arrived).
double channel_psnr(const frame_difference& d, int channel);

// The figures of frame n (from 1) as the page's JSON:
// {"frame": n, "psnr": {"y": …, …}, "max": {…}, "differing_pixels": N,
// "first": [x, y] or null}, each PSNR to two decimals, or "inf", null for a
// channel of which nothing was compared (as its largest difference); then
// "ssim": {"y", "cb", "cr", "all"} where it was asked for; "short": whether
// a frame was cut short; last what was compared, "format": name
// ("format_b": name, where B's differs) and "depth": d.
std::string comparison_json(long long frame, const frame_difference& d);

// The difference view: |A - B| of each RGB sample of `pixels` RGBA pixels,
// times gain, limited to 255; alpha 255. Equal pixels are black.
void difference_rgba(const uint8_t* a, const uint8_t* b, size_t pixels, int gain, uint8_t* out);

// The difference of frames A and B, in their canonical forms at one depth,
// size and sampling, as the inspector takes it: each sample of what both
// hold as 2^(depth - 1) + A - B (128 at 8 bits), limited to the depth's
// codes, a frame in its canonical form in `memory` (canonical_frame_bytes
// of it); and each R, G and B of those pixels as converted (`a_rgba`,
// `b_rgba`) as 128 + A - B in `out_rgba`, alpha 255. A sample that did not
// change is at the middle.
void difference_frame(const canonical_frame& a, const canonical_frame& b, const uint8_t* a_rgba,
                      const uint8_t* b_rgba, uint8_t* memory, uint8_t* out_rgba, canonical_frame& out);

// A - B of one channel over a region: its least and greatest, the sum.
struct signed_figures {
    int min, max;  // 0 when nothing was counted
    int64_t sum;
    uint64_t count;
};

struct difference_statistics {
    frame_region region;
    signed_figures channels[6];  // y, cb, cr (as y_channel...), then r, g, b (3 + r_channel...)
    uint64_t differing_pixels;   // of those counted, with R, G or B not the same
    bool cut_short;              // the region holds pixels past the end of either file
    int depth;                   // of Y, Cb and Cr
};

// The figures of A - B over `region` (as region_in_frame gives it, not
// empty) of two frames in their canonical forms at one depth, size and
// sampling: each plane over its samples, in codes of the depth, R, G and B
// over pixels, of what both hold, R, G and B as converted (`a_rgba`,
// `b_rgba`).
difference_statistics inspect_difference(const canonical_frame& a, const canonical_frame& b, const uint8_t* a_rgba,
                                         const uint8_t* b_rgba, frame_region region);

// The figures as the page's JSON (see README): {"region": [x, y, w, h],
// "difference": {"y": {"min", "max", "mean"}, "cb", "cr", "r", "g", "b"},
// "differing_pixels", "short", "depth"}; the mean to two decimals, null where
// nothing was counted.
std::string difference_statistics_json(const difference_statistics& s);

// The CSV of a whole comparison: the header line, and one line a frame;
// with ssim_y, ssim_cb, ssim_cr, ssim_all after the rest where the SSIM
// was asked for (empty for a plane without windows), and short last.
std::string comparison_csv_header(bool with_ssim);
std::string comparison_csv_row(long long frame, const frame_difference& d);

#endif
