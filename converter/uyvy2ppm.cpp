// uyvy2ppm: converts a raw packed 4:2:2 YUV image (Cb Y Cr Y per pixel pair),
// whose width and height are given on the command line, into a PPM image on
// standard output, one row at a time.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "convert_yuv_row.h"
#include "frame_layout.h"
#include "messages.h"
#include "read_dimension.h"
#include "tolvex.h"

#ifndef UYVY2PPM_VERSION
#error "UYVY2PPM_VERSION is set by the build"
#endif

const pm_program_info pm_program = {"uyvy2ppm", UYVY2PPM_VERSION,
                                    "Reads a raw, headerless image of packed 4:2:2 YUV (per pixel pair the bytes\n"
                                    "Cb, Y, Cr, Y; video range) of the given width and height from yuvfile, or\n"
                                    "from standard input when it is absent or \"-\", converts every pixel to RGB\n"
                                    "with 16.16 fixed-point arithmetic and writes a PPM image, maxval 255, on\n"
                                    "standard output. The width must be even."};

static const char usage[] = "<width> <height> [yuvfile]";
static const int maxval = 255;

// Raw images carry no header, so wrong dimensions are the commonest mistake.
// A file that holds a whole number of frames is taken as a capture of
// several; anything else larger than one frame is suspicious.
static void warn_if_size_mismatch(FILE* input, const char* name, int64_t frame_bytes) {
    const long long size = pm_regular_file_size(input);
    if (size > frame_bytes && size % frame_bytes != 0)
        pm_warning(frame_size_format, name, size, static_cast<long long>(frame_bytes));
}

int main(int argc, char* argv[]) {
    ppm_init(&argc, argv);
    if (argc <= 2) pm_usage(usage);

    const int cols = read_dimension(argv[1]);
    const int rows = read_dimension(argv[2]);
    if (cols <= 0 || rows <= 0) pm_usage(usage);

    FILE* input = stdin;
    const char* input_name = "standard input";
    int next_arg = 3;
    if (argc > 3) {
        input = pm_openr(argv[3]);
        if (input != stdin) input_name = argv[3];
        next_arg = 4;
    }
    if (next_arg != argc) pm_usage(usage);

    if (cols % 2 != 0)
        pm_error(odd_width_format, cols);
    // One input row is 2 * cols bytes, a count that must fit a signed 32-bit int.
    if (cols > INT_MAX / 2)
        pm_error("Number of columns (%d) is too large: a row of 2 x %d bytes exceeds %d bytes.", cols, cols, INT_MAX);

    const int row_bytes = static_cast<int>(natural_row_bytes(pixel_format::uyvy, cols));
    const int64_t image_bytes = static_cast<int64_t>(row_bytes) * rows;
    if (input != stdin) warn_if_size_mismatch(input, input_name, image_bytes);

    ppm_writeppminit(stdout, cols, rows, maxval, 0);
    pixel* pixels = static_cast<pixel*>(pm_allocrow(cols, sizeof(pixel)));
    // Zeroed, so that a first row read short converts from known bytes.
    uint8_t* yuv = static_cast<uint8_t*>(calloc(static_cast<size_t>(row_bytes), 1));
    if (yuv == nullptr) pm_error("out of memory: cannot allocate an input row of %d bytes", row_bytes);

    // A short read leaves the rest of the buffer as the previous row left it;
    // every row is still written, and the shortfall is reported at the end.
    int64_t bytes_read = 0, bytes_before_error = 0;
    int read_errno = 0;
    for (int r = 0; r < rows; ++r) {
        const size_t got = pm_read(input, yuv, static_cast<size_t>(row_bytes));
        if (got < static_cast<size_t>(row_bytes) && read_errno == 0 && ferror(input)) {
            read_errno = errno != 0 ? errno : EIO;
            bytes_before_error = bytes_read + static_cast<int64_t>(got);
        }
        bytes_read += static_cast<int64_t>(got);
        convert_yuv_row(yuv, cols, pixels);
        ppm_writeppmrow(stdout, pixels, cols, maxval, 0);
    }

    free(yuv);
    pm_freerow(pixels);
    pm_close(input);
    pm_close(stdout);

    if (read_errno != 0)
        pm_error("error reading %s after %lld of %lld bytes: %s", input_name,
                 static_cast<long long>(bytes_before_error), static_cast<long long>(image_bytes), strerror(read_errno));
    if (bytes_read < image_bytes)
        pm_error(short_input_format, input_name, static_cast<long long>(bytes_read),
                 static_cast<long long>(image_bytes), cols, rows);
    exit(0);
}
