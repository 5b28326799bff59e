// Frames as images (see images.h).
#include "reports/images.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernels/canonical_spans.h"
#include "platform.h"

// Turns canonical YUV rows into binary PPM rows and whole images. Rows of a band and rows of a
// whole frame both go through ppm_row, so a row gives the same bytes either way. write_ppm puts
// the header in a buffer, has ppm_rows add row after row, and passes the buffer to
// pm_write_descriptor when the next row would not fit. A failed write stops the rows by returning
// false from the callback.
std::string pnm_header(char kind, int width, int height, int maxval) {
    char header[64];
    snprintf(header, sizeof header, "P%c\n%d %d\n%d\n", kind, width, height, maxval);
    return header;
}

size_t ppm_row_bytes(int width, bool deep) { return (deep ? 6 : 3) * static_cast<size_t>(width); }

namespace {

// Row r of a band as PPM bytes: 8-bit samples, or 16-bit ones, big-endian,
// a piece at a time.
void ppm_row(const yuv_band& band, int r, const yuv_matrix& m, bool deep, uint8_t* out) {
    const int width = band.layout->width;
    if (!deep) {
        span_rgb(span_of_band(band, r, 0, width), out, m);
        return;
    }
    // An even piece keeps each start x even, so no pair of pixels is split between pieces. A width
    // of 600 goes as 256, 256 and 88.
    enum { piece = 256 };  // pixels, even
    uint16_t deep_samples[3 * piece];
    for (int x = 0; x < width; x += piece) {
        const int n = width - x < piece ? width - x : piece;
        span_deep(span_of_band(band, r, x, n), deep_samples, m);
        uint8_t* to = out + ppm_row_bytes(x, true);
        for (int i = 0; i < 3 * n; ++i) {
            to[2 * i] = static_cast<uint8_t>(deep_samples[i] >> 8);
            to[2 * i + 1] = static_cast<uint8_t>(deep_samples[i] & 0xFF);
        }
    }
}

}  // namespace

void band_ppm_rows(const yuv_band& band, const yuv_matrix& m, bool deep, uint8_t* rows) {
    const size_t bytes = ppm_row_bytes(band.layout->width, deep);
    for (int i = 0; i < band.rows; ++i) ppm_row(band, band.first_row + i, m, deep, rows + static_cast<size_t>(i) * bytes);
}

bool ppm_rows(const whole_frame& frame, const yuv_matrix& m, bool deep, const ppm_row_visit& emit) {
    uint8_t* row = static_cast<uint8_t*>(malloc(ppm_row_bytes(frame.layout->width, deep)));
    if (row == nullptr) return false;
    // The one row buffer is reused, so emit must finish with the bytes before it returns.
    const bool done = for_each_band(&frame, 1, frame.layout->depth, 0, [&](const yuv_band bands[]) {
        for (int r = bands[0].first_row; r < bands[0].first_row + bands[0].rows; ++r) {
            ppm_row(bands[0], r, m, deep, row);
            if (!emit(r, row)) return false;
        }
        return true;
    });
    free(row);
    return done;
}

bool write_ppm(const whole_frame& frame, const yuv_matrix& m, bool deep, FILE* out) {
    const frame_layout& l = *frame.layout;
    // The buffer holds at least one row, so a row fits once the buffer has been emptied.
    const size_t row = ppm_row_bytes(l.width, deep), most = std::max<size_t>(row, 128 * 1024);
    uint8_t* buffer = static_cast<uint8_t*>(malloc(most));
    if (buffer == nullptr) {
        errno = ENOMEM;
        return false;
    }
    const std::string header = pnm_header('6', l.width, l.height, deep ? 65535 : 255);
    memcpy(buffer, header.data(), header.size());
    size_t used = header.size();
    int error = 0;
    // Writes bypass stdio: a caller that has printed to this stream must flush it first.
    const int fd = fileno(out);
    const bool done = ppm_rows(frame, m, deep, [&](int, const uint8_t* bytes) {
        if (used + row > most) {
            if ((error = pm_write_descriptor(fd, buffer, used)) != 0) return false;
            used = 0;
        }
        memcpy(buffer + used, bytes, row);
        used += row;
        return true;
    });
    if (done && error == 0) error = pm_write_descriptor(fd, buffer, used);
    free(buffer);
    // The callback records its own write errors, so a false without one is reported as lack of
    // memory.
    if (!done && error == 0) error = ENOMEM;
    errno = error;
    return error == 0;
}
