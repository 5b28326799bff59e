// The plain RGBA rows, and those through the converter's row kernels.
#include "kernels/rgba_rows.h"

#include "convert_yuv16_row.h"
#include "convert_yuv_row.h"
#include "kernels/figure_kernels.h"
#include "pack_bytes.h"

namespace {

// Pixel records, a piece of the row at a time, as RGBA bytes: the samples
// lie in 0..255 already.
enum { piece = 64 };  // pixels, even

// The casts keep the low byte without limiting, so the row kernel must have limited the samples
// before.
void as_rgba(const pixel* pixels, int n, uint8_t* out) {
    for (int i = 0; i < n; ++i) {
        out[4 * i] = static_cast<uint8_t>(pixels[i].r);
        out[4 * i + 1] = static_cast<uint8_t>(pixels[i].g);
        out[4 * i + 2] = static_cast<uint8_t>(pixels[i].b);
        out[4 * i + 3] = 255;
    }
}

// Takes the n records as one flat run of 3 * n samples from the first r, which relies on r, g and
// b lying in that order without padding.
void as_rgb(const pixel* pixels, int n, uint8_t* out) { pm_pack_bytes(&pixels[0].r, 3 * static_cast<size_t>(n), out); }

// `channels`: 4 for RGBA, 3 for RGB.
void through_records(yuv_row_kernel convert, const uint8_t* yuv, int width, uint8_t* out, const yuv_matrix& m,
                     int channels) {
    pixel pixels[piece];
    for (int x = 0; x < width; x += piece) {
        // The last piece takes what is left: a width of 150 goes as 64, 64 and 22. With an even
        // width and an even piece, no pair is split between two calls.
        const int n = width - x < piece ? width - x : piece;
        // A pair is 4 bytes, so a pixel advances the input by 2: the piece at x = 64 starts at
        // byte 128, and its RGBA at byte 256.
        convert(yuv + 2 * x, n, pixels, m);
        if (channels == 4) as_rgba(pixels, n, out + 4 * x);
        else as_rgb(pixels, n, out + 3 * x);
    }
}

// `shift`: the chroma's, 1 where a pair shares it, 0 at 4:4:4.
void through_records16(yuv16_row_kernel convert, const yuv16_row& in, int width, int depth, int shift, uint8_t* rgba,
                       const yuv_matrix& m) {
    pixel pixels[piece];
    for (int x = 0; x < width; x += piece) {
        const int n = width - x < piece ? width - x : piece;
        // The offsets count samples, not bytes. At x = 64 the chroma starts at 32 where pairs
        // share it and at 64 in 4:4:4; x is even here, so the shift drops nothing.
        convert(in.y + x, in.cb + (x >> shift), in.cr + (x >> shift), n, depth, pixels, m);
        as_rgba(pixels, n, rgba + 4 * x);
    }
}

}  // namespace

void uyvy_to_rgba_c(const uint8_t* yuv, int width, uint8_t* rgba, const yuv_matrix& m) {
    through_records(convert_yuv_row_c, yuv, width, rgba, m, 4);
}

void uyvy_to_rgba_rows(const uint8_t* yuv, int width, uint8_t* rgba, const yuv_matrix& m) {
    // The table's kernel fills the same pixel records as the reference row, so just the conversion
    // step differs from the plain version.
    through_records(figure_kernels_of_cpu().convert_row, yuv, width, rgba, m, 4);
}

void uyvy_to_rgb_c(const uint8_t* yuv, int width, uint8_t* rgb, const yuv_matrix& m) {
    through_records(convert_yuv_row_c, yuv, width, rgb, m, 3);
}

void uyvy_to_rgb_rows(const uint8_t* yuv, int width, uint8_t* rgb, const yuv_matrix& m) {
    through_records(figure_kernels_of_cpu().convert_row, yuv, width, rgb, m, 3);
}

void yuv16_to_rgba_c(const yuv16_row& in, int width, int depth, uint8_t* rgba, const yuv_matrix& m) {
    through_records16(convert_yuv16_row_c, in, width, depth, 1, rgba, m);
}

void yuv16_to_rgba_rows(const yuv16_row& in, int width, int depth, uint8_t* rgba, const yuv_matrix& m) {
    through_records16(figure_kernels_of_cpu().convert_row16, in, width, depth, 1, rgba, m);
}

void yuv444_to_rgba_c(const yuv16_row& in, int width, int depth, uint8_t* rgba, const yuv_matrix& m) {
    // The shift has to match the kernel: with 1 here, the pieces after the first would read their
    // chroma from half the right offset.
    through_records16(convert_yuv444_row_c, in, width, depth, 0, rgba, m);
}

void yuv444_to_rgba_rows(const yuv16_row& in, int width, int depth, uint8_t* rgba, const yuv_matrix& m) {
    through_records16(figure_kernels_of_cpu().convert_row444, in, width, depth, 0, rgba, m);
}
