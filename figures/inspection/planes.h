// One plane of a frame (Y, Cb or Cr) and one field of it (its even or odd
// rows), as the page shows them and saves them.
#ifndef PLANES_H
#define PLANES_H

#include <cstddef>
#include <cstdint>

#include "layout/canonical.h"

enum class plane_channel { rgb, y, cb, cr };
enum class frame_field { both, top, bottom };  // top: rows 0, 2, 4...; bottom: rows 1, 3, 5...

// The rows of a field: all, or every other from row 0 or row 1.
int field_rows(frame_field field, int height);

// The view of a frame in its canonical form as RGBA, width x
// field_rows(field, height) pixels: its converted pixels (`rgba`, the whole
// frame) for rgb, else the plane as grey levels (its codes scaled to 8
// bits), each chroma sample over every pixel it covers. Grey's Cb and Cr
// show as its middle level, 128.
void plane_view(const canonical_frame& f, const uint8_t* rgba, plane_channel channel, frame_field field,
                uint8_t* out);

// The plane as a binary PGM (P5) of its codes at its own size (Y width x
// height, Cb or Cr as the sampling has them), maxval 255 at 8 bits and
// 1023 at 10 (two bytes a sample, big-endian), written into `out`, which
// holds plane_pgm_bytes of it. None of grey's Cb or Cr: 0 bytes.
size_t plane_pgm_bytes(const canonical_frame& f, plane_channel channel);
void plane_pgm(const canonical_frame& f, plane_channel channel, uint8_t* out);

// The plane's size, and its codes row after row into `out`, uint8_t at 8
// bits and uint16_t at 10.
int plane_columns(const canonical_frame& f, plane_channel channel);
int plane_rows(const canonical_frame& f, plane_channel channel);
void plane_codes(const canonical_frame& f, plane_channel channel, void* out);

#endif
