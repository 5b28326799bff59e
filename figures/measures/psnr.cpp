// PSNR and its text (see psnr.h).
#include "measures/psnr.h"

#include <cmath>
#include <cstdio>
#include <limits>

double psnr_of_mse(double mse, int peak) {
    if (mse == 0) return std::numeric_limits<double>::infinity();
    const double top = peak;
    // An error of 1 at peak 255 gives 10 log10(65025), about 48.13 dB.
    return 10 * std::log10(top * top / mse);
}

double psnr(const channel_difference& d, int peak) {
    // With no samples the sum is 0 too, so this returns before 0 / 0 could give NaN.
    if (d.squared == 0) return std::numeric_limits<double>::infinity();
    return psnr_of_mse(static_cast<double>(d.squared) / static_cast<double>(d.samples), peak);
}

std::string decibels_text(double value) {
    if (std::isnan(value)) return "";
    if (std::isinf(value)) return "inf";
    char text[48];
    snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string decibels_json(double value) {
    // decibels_text turns NaN into an empty string, which is no JSON value; infinity is quoted
    // below because JSON numbers cannot express it.
    if (std::isnan(value)) return "null";
    return std::isinf(value) ? "\"inf\"" : decibels_text(value);
}
