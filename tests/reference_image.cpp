/*
 * Runs a whole frame through the plain row converter under the BT.601 matrix and flattens the
 * pixels to bytes, which the PPM form only prefixes with a header.
 */
#include "reference_image.h"

#include <vector>

#include "convert_yuv_row.h"

std::string reference_rgb(const std::string& yuv, int width, int height) {
    const size_t columns = static_cast<size_t>(width);
    std::vector<pixel> row(columns);
    std::string rgb;
    rgb.reserve(3 * columns * static_cast<size_t>(height));
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        // Two bytes per pixel: at width 4, row 3 starts at byte 24. The length of yuv is not
        // checked here.
        convert_yuv_row_c(reinterpret_cast<const uint8_t*>(yuv.data()) + 2 * columns * y, width, row.data(), bt601_matrix);
        for (const pixel& p : row) {
            rgb.push_back(static_cast<char>(p.r));
            rgb.push_back(static_cast<char>(p.g));
            rgb.push_back(static_cast<char>(p.b));
        }
    }
    return rgb;
}

std::string reference_ppm(const std::string& yuv, int width, int height) {
    return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
           reference_rgb(yuv, width, height);
}
