// What a raw capture's bytes say of one way of reading them, for the
// ranking of frame sizes (suggest_sizes.h): every sample is read through
// the frame layout and the format's own unpacker, from the parts of the
// file at hand (its head, then the ranges the ranking asked for).
#ifndef SIZE_SIGNALS_H
#define SIZE_SIGNALS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame_layout.h"

// A range of the file's bytes, and the parts of the file read so far.
struct byte_range {
    long long offset;
    size_t bytes;
};
struct file_part {
    long long offset;
    const uint8_t* bytes;
    size_t size;
};
struct file_view {
    long long file_size;
    std::vector<file_part> parts;
};
// The bytes [offset, offset + n), where one part holds them all; else null.
const uint8_t* bytes_at(const file_view& v, long long offset, size_t n);

// A layout of a format's frames at a size, as read for the ranking: no
// stride of its own, no headers. frame_bytes 0 where there is none.
frame_layout layout_at(pixel_format f, int width, int height);

// Samples of pixel (x, y) of the frame that starts at byte `frame` of the
// file, scaled to 8 bits: Y, and (unless luma_only) the Cb and Cr that
// cover it. False where the run of pixels that holds x is not at hand.
struct pixel_samples {
    int y, cb, cr;
};
bool samples_at(const frame_layout& l, const file_view& v, long long frame, int x, int y, bool luma_only,
                pixel_samples& out);
// The ranges samples_at reads for pixels x .. x + count - 1 of row y.
void ranges_of_pixels(const frame_layout& l, long long frame, int x, int count, int y, bool luma_only,
                      std::vector<byte_range>& out);

// How unlike rows `lag` rows apart are when the first `bytes` of `head`
// are read as rows of the first plane of format f at `width`: the mean
// difference of Y over up to 64 row pairs spread over them and up to 128
// columns of each; -1 when they hold fewer than lag + 2 rows.
double row_unlikeness(pixel_format f, const uint8_t* head, size_t bytes, int width, size_t lag = 1);

// The same of neighbouring rows of a layout's first plane, in the frames
// the head holds (rows of other planes, which may be of other lengths and
// kinds, excluded).
double plane_row_unlikeness(const frame_layout& l, const uint8_t* head, size_t bytes);

// The widths at which rows of format f's first plane, read from the head,
// are most alike, best first, `most` of them: every width tried at a few
// places, each less alike than neither neighbour tried again at many.
std::vector<int> alike_widths(pixel_format f, const uint8_t* head, size_t bytes, size_t most);

// The height at which frames of format f at `width` repeat in the head,
// where it holds two of them: rows of the first plane alike with the same
// rows a frame on, the shortest about as alike as the most alike, where
// that is clearly more alike than most heights; 0 for none.
int repeating_height(pixel_format f, int width, const uint8_t* head, size_t bytes);

// How a layout's chroma continues in the first frame that starts at byte
// `frame`: at `spots` places over the frame (see chroma_spots), each of a
// few rows, where the right layout reads Cb and Cr whose neighbouring rows
// are about as alike as neighbouring columns, and whose edges lie where
// the luma's do. known false where nothing was at hand or nothing varies.
struct chroma_fit {
    bool known;
    double alignment;  // correlation of the edges of Y and of Cb and Cr, -1 .. 1
    double rows_ratio;  // (chroma row-to-row difference + 1) / (column-to-column + 1)
    double outside;    // of the pixels read, the share R 103's range does not hold
};
const int chroma_spots = 12, chroma_spot_pixels = 64, chroma_step = 2;
// Where spot k lies: its first row and column. Its samples are read there,
// chroma_step pixels to the right and chroma_step rows down.
void chroma_spot(const frame_layout& l, int k, int& x, int& y);
chroma_fit fit_of_chroma(const frame_layout& l, const file_view& v, long long frame);

// Whether a frame's chroma after its first plane alternates Cb and Cr
// sample by sample (semi-planar) or lies in a plane of each: 1, 0, or -1
// when what is at hand does not tell (too little of it, or flat chroma).
int chroma_interleaved(const frame_layout& l, const file_view& v, long long frame);

#endif
