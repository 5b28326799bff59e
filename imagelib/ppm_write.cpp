// ppm_writeppminit and ppm_writeppmrow: PPM output, in the binary (P6) or
// plain (P3) form of the published format.
//
// Rows are packed straight into a large buffer of the library's, which goes
// to the stream's descriptor in one write when the next row would not fit:
// no row is copied after it is packed, and a row costs no system call of its
// own. The buffer is made with the header, so writing a row allocates
// nothing; pm_close delivers what is left.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pack_bytes.h"
#include "platform.h"
#include "state.h"
#include "tolvex.h"

// A plain sample takes at most 11 characters ("-2147483648"), whatever the
// caller stored.
enum { PLAIN_LINE_MAX = 70, PLAIN_SAMPLE_MAX = 11 };
// As large as the input's buffer, for the same reason (see buffers.cpp).
static const size_t MIN_BUFFER = 128 * 1024;

// The image being written: where it goes, its form, and what is packed but
// not yet delivered.
static struct {
    FILE* file;
    int cols;
    int maxval;
    bool plain;
    unsigned char* data;
    size_t used;
    size_t size;
} image = {};

static_assert(sizeof(pixel) == 3 * sizeof(int32_t), "a pixel row is a plain array of samples");

static bool plain_form(int forceplain) { return forceplain != 0 || pm_settings_now.plain; }

// The most bytes a row of cols pixels takes, a newline included; 0 when the
// buffer for it could not even be counted in a size_t (a 32-bit system and
// a width in the hundreds of millions).
static size_t row_bytes(int cols, int maxval, bool plain) {
    const unsigned long long per_pixel = plain ? 3 * (PLAIN_SAMPLE_MAX + 1) : (maxval < 256 ? 3 : 6);
    const unsigned long long bytes = static_cast<unsigned long long>(cols) * per_pixel + 1;
    return bytes <= SIZE_MAX - 64 ? static_cast<size_t>(bytes) : 0;
}

static void deliver() {
    const int error = pm_write_descriptor(fileno(image.file), image.data, image.used);
    if (error != 0) pm_error("error writing %s: %s", pm_stream_name(image.file), strerror(error));
    image.used = 0;
}

bool pm_flush_output(FILE* file) {
    if (image.file != file || image.data == nullptr) return false;
    deliver();
    free(image.data);
    image = {};
    return true;
}

void pm_discard_output() {
    free(image.data);
    image = {};
}

void ppm_writeppminit(FILE* file, int cols, int rows, int maxval, int forceplain) {
    if (maxval < 1 || maxval > 65535) pm_error("maxval %d is outside 1 to 65535", maxval);
    if (cols <= 0 || rows <= 0) pm_error("cannot write an image of %d x %d pixels", cols, rows);
    if (image.data != nullptr) pm_flush_output(image.file);

    const bool plain = plain_form(forceplain);
    const size_t row = row_bytes(cols, maxval, plain);
    if (row == 0) pm_error("out of memory: a row of %d pixels is more than this system can address", cols);
    const size_t size = row + 64 > MIN_BUFFER ? row + 64 : MIN_BUFFER;
    unsigned char* data = static_cast<unsigned char*>(malloc(size));
    if (data == nullptr) pm_error("out of memory: cannot allocate an output buffer of %zu bytes", size);
    // Anything the stream holds already goes out before the image.
    if (fflush(file) != 0) pm_error("error writing %s: %s", pm_stream_name(file), strerror(errno));
    image = {file, cols, maxval, plain, data, 0, size};

    const int length =
        snprintf(reinterpret_cast<char*>(data), 64, "P%c\n%d %d\n%d\n", plain ? '3' : '6', cols, rows, maxval);
    image.used = static_cast<size_t>(length);
}

// Binary form: one byte per sample up to maxval 255 (limited to 0..255),
// else two, most significant first.
static size_t pack_raw(unsigned char* out, const pixel* row, int cols, int maxval) {
    // A pixel row is one plain array of 3 * cols samples.
    const int32_t* samples = reinterpret_cast<const int32_t*>(row);
    const size_t count = 3 * static_cast<size_t>(cols);
    if (maxval < 256) {
        pm_pack_bytes(samples, count, out);
        return count;
    }
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = static_cast<unsigned char>(samples[i] >> 8);
        out[2 * i + 1] = static_cast<unsigned char>(samples[i]);
    }
    return 2 * count;
}

// Plain form: decimal samples separated by blanks, no line longer than 70
// characters, each row starting on a line of its own.
static size_t pack_plain(unsigned char* out, const pixel* row, int cols) {
    char* p = reinterpret_cast<char*>(out);
    int line = 0;
    for (int i = 0; i < cols; ++i) {
        const int32_t samples[3] = {row[i].r, row[i].g, row[i].b};
        for (int32_t sample : samples) {
            char digits[12];
            const int length = snprintf(digits, sizeof digits, "%d", static_cast<int>(sample));
            if (line > 0 && line + 1 + length > PLAIN_LINE_MAX) {
                *p++ = '\n';
                line = 0;
            }
            if (line > 0) {
                *p++ = ' ';
                ++line;
            }
            memcpy(p, digits, static_cast<size_t>(length));
            p += length;
            line += length;
        }
    }
    *p++ = '\n';
    return static_cast<size_t>(p - reinterpret_cast<char*>(out));
}

void ppm_writeppmrow(FILE* file, const pixel* row, int cols, int maxval, int forceplain) {
    if (file != image.file || image.data == nullptr || cols != image.cols || maxval != image.maxval ||
        plain_form(forceplain) != image.plain)
        pm_error("a row of %d pixels does not belong to the image being written", cols);
    if (image.size - image.used < row_bytes(cols, maxval, image.plain)) deliver();
    unsigned char* out = image.data + image.used;
    image.used += image.plain ? pack_plain(out, row, cols) : pack_raw(out, row, cols, maxval);
}
