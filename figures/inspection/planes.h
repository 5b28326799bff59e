// One plane of a frame (Y, Cb or Cr) and one field of it (its even or odd
// rows), as the page shows them and saves them.
#ifndef PLANES_H
#define PLANES_H

#include <cstddef>
#include <cstdint>

enum class plane_channel { rgb, y, cb, cr };
enum class frame_field { both, top, bottom };  // top: rows 0, 2, 4...; bottom: rows 1, 3, 5...

// The rows of a field: all, or every other from row 0 or row 1.
int field_rows(frame_field field, int height);

// The view of a frame (`delivered` bytes of it, rows read as the converter
// reads them) as RGBA, width x field_rows(field, height) pixels: its
// converted pixels (`rgba`, the whole frame) for rgb, else the plane as
// grey levels, each pair's Cb or Cr over both its pixels. False when memory
// for a row cannot be had.
bool plane_view(const uint8_t* frame, size_t delivered, const uint8_t* rgba, int width, int height,
                plane_channel channel, frame_field field, uint8_t* out);

// The plane as a binary PGM (P5): Y width x height, Cb or Cr (width / 2) x
// height, rows read as the converter reads them, written into `out`, which
// holds plane_pgm_bytes of it. False when memory for a row cannot be had.
size_t plane_pgm_bytes(int width, int height, plane_channel channel);
bool plane_pgm(const uint8_t* frame, size_t delivered, int width, int height, plane_channel channel, uint8_t* out);

#endif
