// Frames written as images: the PNM headers (PPM and PGM), and a frame's
// rows as the PPM rows that uyvy2ppm writes (maxval 255), or 16-bit ones
// (maxval 65535, each sample big-endian, as the format says).
#ifndef IMAGES_H
#define IMAGES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "layout/canonical.h"
#include "yuv_matrix.h"

// "P<kind>\n<width> <height>\n<maxval>\n": kind '6' a PPM, '5' a PGM.
std::string pnm_header(char kind, int width, int height, int maxval);

// The bytes of one PPM row of `width` pixels, 8-bit or 16-bit samples.
size_t ppm_row_bytes(int width, bool deep);

// Converts a frame row by row under the matrix, as the converter draws it
// (a frame cut short included), into PPM rows: emit(r, bytes) takes row
// r's ppm_row_bytes, in order. False when memory cannot be had or emit
// says false.
using ppm_row_visit = std::function<bool(int r, const uint8_t* bytes)>;
bool ppm_rows(const whole_frame& frame, const yuv_matrix& m, bool deep, const ppm_row_visit& emit);

// Writes a frame as a whole PPM image (header and rows) to a stream, past
// stdio, a large buffer at a time. False, with errno set, when a write
// fails or memory cannot be had.
bool write_ppm(const whole_frame& frame, const yuv_matrix& m, bool deep, FILE* out);

// The same of a band of canonical rows (at the band's depth), for frames
// read in bands; `rows` has room for ppm_row_bytes of each of its rows.
void band_ppm_rows(const yuv_band& band, const yuv_matrix& m, bool deep, uint8_t* rows);

#endif
