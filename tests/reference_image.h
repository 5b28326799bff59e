// The image the reference conversion makes of packed 4:2:2 input: the oracle
// the program's output is held to.
#ifndef REFERENCE_IMAGE_H
#define REFERENCE_IMAGE_H

#include <string>

// Packed RGB bytes of width x height pixels from the first 2 x width x
// height bytes of yuv, row by row through the plain reference kernel.
std::string reference_rgb(const std::string& yuv, int width, int height);

// The binary PPM that a complete run writes for that input.
std::string reference_ppm(const std::string& yuv, int width, int height);

#endif
