// ppm_writeppminit and ppm_writeppmrow: PPM output, in the binary (P6) or
// plain (P3) form of the published format.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "state.h"
#include "tolvex.h"

// The row as it goes out, kept between rows so that rows after the first
// allocate nothing.
static unsigned char* out_row = nullptr;
static size_t out_row_size = 0;

static bool plain_form(int forceplain) { return forceplain != 0 || pm_settings_now.plain; }

static void check_maxval(int maxval) {
    if (maxval < 1 || maxval > 65535) pm_error("maxval %d is outside 1 to 65535", maxval);
}

static void write_out(FILE* file, const void* bytes, size_t count) {
    if (fwrite(bytes, 1, count, file) != count)
        pm_error("error writing %s: %s", pm_stream_name(file), strerror(errno));
}

static unsigned char* row_space(size_t bytes) {
    if (bytes > out_row_size) {
        free(out_row);
        out_row = static_cast<unsigned char*>(malloc(bytes));
        out_row_size = out_row != nullptr ? bytes : 0;
        if (out_row == nullptr) pm_error("out of memory: cannot allocate an output row of %zu bytes", bytes);
    }
    return out_row;
}

void pm_release_output() {
    free(out_row);
    out_row = nullptr;
    out_row_size = 0;
}

void ppm_writeppminit(FILE* file, int cols, int rows, int maxval, int forceplain) {
    check_maxval(maxval);
    if (cols <= 0 || rows <= 0) pm_error("cannot write an image of %d x %d pixels", cols, rows);
    char header[64];
    const int length = snprintf(header, sizeof header, "P%c\n%d %d\n%d\n", plain_form(forceplain) ? '3' : '6', cols,
                                rows, maxval);
    write_out(file, header, static_cast<size_t>(length));
}

// Binary form: one byte per sample up to maxval 255, else two, most
// significant first.
static size_t pack_raw(unsigned char* out, const pixel* row, int cols, int maxval) {
    unsigned char* p = out;
    if (maxval < 256) {
        for (int i = 0; i < cols; ++i) {
            *p++ = static_cast<unsigned char>(row[i].r);
            *p++ = static_cast<unsigned char>(row[i].g);
            *p++ = static_cast<unsigned char>(row[i].b);
        }
    } else {
        for (int i = 0; i < cols; ++i) {
            const int32_t samples[3] = {row[i].r, row[i].g, row[i].b};
            for (int32_t sample : samples) {
                *p++ = static_cast<unsigned char>(sample >> 8);
                *p++ = static_cast<unsigned char>(sample);
            }
        }
    }
    return static_cast<size_t>(p - out);
}

// Plain form: decimal samples separated by blanks, no line longer than 70
// characters, each row starting on a line of its own.
// A sample takes at most 11 characters ("-2147483648"), whatever the caller stored.
enum { PLAIN_LINE_MAX = 70, PLAIN_SAMPLE_MAX = 11 };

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
    const bool plain = plain_form(forceplain);
    const size_t per_pixel = plain ? 3 * (PLAIN_SAMPLE_MAX + 1) : (maxval < 256 ? 3 : 6);
    unsigned char* out = row_space(static_cast<size_t>(cols) * per_pixel + 1);
    const size_t length = plain ? pack_plain(out, row, cols) : pack_raw(out, row, cols, maxval);
    write_out(file, out, length);
}
