// Two captures compared frame by frame: the figures of one frame of each,
// sample by sample, as the page shows them and writes them to CSV.
#ifndef COMPARE_H
#define COMPARE_H

#include <cstddef>
#include <cstdint>
#include <string>

// One kind of sample of two frames, A against B.
struct channel_difference {
    uint64_t squared;   // sum of squared differences
    int largest;        // largest absolute difference
    uint64_t samples;   // how many were compared
};

struct frame_difference {
    // The bytes both frames hold: Y (2 a pair), Cb and Cr (1 a pair).
    channel_difference y, cb, cr;
    // The converter's samples of both frames, as it draws them (a frame cut
    // short included): width x height each.
    channel_difference r, g, b;
    uint64_t differing_pixels;   // pixels whose R, G or B differ
    long long first_x, first_y;  // the first of them in raster order; -1 when none
};

// Compares frame A (its first a_bytes bytes) with frame B (b_bytes), both
// width x height (width positive and even). False when memory for a row
// cannot be had.
bool compare_frames(const uint8_t* a, size_t a_bytes, const uint8_t* b, size_t b_bytes, int width, int height,
                    frame_difference& out);

// The peak signal-to-noise ratio in dB, peak 255; infinity when equal (or
// nothing was compared).
double psnr(const channel_difference& d);

// The figures of frame n (from 1) as the page's JSON:
// {"frame": n, "psnr": {"y": …, …}, "max": {…}, "differing_pixels": N, "first": [x, y] or null},
// each PSNR to two decimals, or "inf".
std::string comparison_json(long long frame, const frame_difference& d);

// The difference view: |A - B| of each RGB sample of `pixels` RGBA pixels,
// times gain, limited to 255; alpha 255. Equal pixels are black.
void difference_rgba(const uint8_t* a, const uint8_t* b, size_t pixels, int gain, uint8_t* out);

// The CSV of a whole comparison: the header line, and one line a frame.
extern const char comparison_csv_header[];
std::string comparison_csv_row(long long frame, const frame_difference& d);

#endif
