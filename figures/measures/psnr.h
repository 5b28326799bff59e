// The peak signal-to-noise ratio of one kind of sample of two frames, and
// the one way it is written: two decimals, or "inf" for equal samples.
#ifndef PSNR_H
#define PSNR_H

#include <cstdint>
#include <string>

// One kind of sample of two frames, A against B.
struct channel_difference {
    uint64_t squared;   // sum of squared differences
    int largest;        // largest absolute difference
    uint64_t samples;   // how many were compared
};

// The PSNR in dB of samples whose peak is `peak` (255 at 8 bits, 1023 at
// 10); infinity when equal (or nothing was compared).
double psnr(const channel_difference& d, int peak);
// The same from a mean squared error; infinity for 0.
double psnr_of_mse(double mse, int peak);

// A PSNR as the figures write it: two decimals, or inf (quoted in JSON);
// NaN, where nothing was compared, as nothing (null in JSON).
std::string decibels_text(double psnr);
std::string decibels_json(double psnr);

#endif
