// The structural similarity (SSIM) of two frames, as ffmpeg's ssim filter
// computes it: each plane at its own resolution (Y width x height; Cb and
// Cr as the sampling has them) scores the 8 x 8 windows that lie wholly in
// it, placed on a grid of 4
// samples, each by
//   (2 m1 m2 + C1) (2 cov + C2) / ((m1^2 + m2^2 + C1) (v1 + v2 + C2))
// with means m, variances v and covariance of the window's 64 samples (the
// variances and covariance over 63), C1 = (0.01 * 255)^2 and
// C2 = (0.03 * 255)^2; a plane's SSIM is its windows' mean. "All" is the
// planes' mean weighted by their samples.
//
// The windows are built from sums over 4 x 4 blocks, each block in four
// windows. ffmpeg's filter scores the last window of a row wrongly where a
// plane's row holds 4k + 1 windows (the chroma of frames 720 wide, say):
// here every window is scored by the formula.
#ifndef SSIM_H
#define SSIM_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "layout/canonical.h"
#include "layout/region.h"
#include "kernels/ssim_blocks.h"

// The windows' SSIM added up, by plane (y_channel, cb_channel, cr_channel),
// and the samples each plane has in the region compared.
struct ssim_sums {
    double sum[3];
    uint64_t windows[3];
    uint64_t samples[3];
};
void add_ssim(ssim_sums& to, const ssim_sums& from);

// A plane's SSIM, the mean of its windows'; NaN where it has none (a plane
// under 8 x 8 samples).
double plane_ssim(const ssim_sums& s, int plane);
// The planes', weighted by their samples (at 4:2:2 Y twice as many as Cb
// or Cr, at 4:2:0 four times); NaN where a plane with samples has no
// window.
double all_ssim(const ssim_sums& s);
// As ffmpeg gives it beside All: -10 log10(1 - All); infinity when equal.
double ssim_decibels(double all);

// The SSIM of one window from its four blocks (top left, top right,
// bottom left, bottom right), of samples whose peak is `peak`.
double window_ssim(const ssim_block& t0, const ssim_block& t1, const ssim_block& b0, const ssim_block& b1, int peak);

// Adds the windows of `region` (as region_in_frame gives it; each plane's
// windows' grid starts at its corner) whose last row is a row of the plane
// that the bands hold (a chroma row with the first frame row it covers), of
// A's band and B's (the same rows, at one depth), with ssim_rows_before
// rows before them readable too. Of frames cut short, only windows in the
// rows that arrived whole in both count. Bands added to one frame give the
// whole frame's figures. False when memory cannot be had.
bool add_band_ssim(const yuv_band& a, const yuv_band& b, frame_region region, ssim_sums& out);

// The frame rows a band needs before its first for add_band_ssim: a
// window's 7 rows before its last, of the plane with the fewest.
inline int ssim_rows_before(const frame_layout& l) { return 7 << l.sampling.shift_y; }

// {"y", "cb", "cr", "all"}: six decimals, null for a plane without windows.
std::string ssim_json(const ssim_sums& s);

// The map of where B departs: the SSIM of each window of Y, in rows,
// (width / 4 - 1) x (height / 4 - 1) of them (none for a frame under 8 x 8),
// of two frames of one size, as the converter reads them. False, with no
// map, when memory cannot be had; release_map gives its memory back.
struct ssim_map {
    int columns, rows;  // windows
    float* windows;     // null when there are none
};
bool map_ssim(const whole_frame& a, const whole_frame& b, ssim_map& out);
void release_map(ssim_map& m);

// The window drawn at pixel (x, y): the one whose middle is nearest.
int map_column(const ssim_map& m, int x);
int map_row(const ssim_map& m, int y);

// The map as width x height RGBA: each pixel grey by its window's SSIM,
// 255 (white) for 1, where A and B are alike, down to 0 for 0 and below.
void ssim_map_rgba(const ssim_map& m, int width, int height, uint8_t* out);

#endif
