// The byte-order diagnosis (see byte_order.h).
//
// The rule: luma changes from pixel to pixel along a row but is a single
// smooth signal, so its neighbouring samples (two bytes apart) differ less
// than samples two pixels apart (four bytes apart). The bytes between the
// luma samples alternate between Cb and Cr, two different signals that each
// change slowly, so neighbours two bytes apart (a Cb and a Cr) differ more
// than those four bytes apart (the same kind, one pair on). So for each
// parity of byte, d4 - d2 (the mean differences four and two bytes apart)
// is clearly positive for luma and near zero or negative for chroma; the
// order is the one that puts luma where that figure is clearly larger.
// Flat content (no differences) and noise (every difference alike) leave
// the two parities alike, and the answer unknown.
#include "inspection/byte_order.h"

#include <cstdlib>

byte_order diagnose_byte_order(const uint8_t* frame, size_t size, size_t row_bytes) {
    if (row_bytes < 16 || row_bytes % 4 != 0) return byte_order::unknown;
    const size_t rows = size / row_bytes, most = size_t{1} << 20;
    if (rows == 0) return byte_order::unknown;
    const size_t step = rows * row_bytes > most ? rows * row_bytes / most + 1 : 1;
    uint64_t near[2] = {}, far[2] = {}, counted = 0;  // by parity: two bytes apart, four apart
    for (size_t r = 0; r < rows; r += step) {
        const uint8_t* row = frame + r * row_bytes;
        for (size_t i = 0; i + 4 < row_bytes; ++i) {
            near[i % 2] += static_cast<uint64_t>(std::abs(row[i] - row[i + 2]));
            far[i % 2] += static_cast<uint64_t>(std::abs(row[i] - row[i + 4]));
        }
        counted += (row_bytes - 4) / 2;
    }
    if (counted < 256) return byte_order::unknown;  // too little to tell
    const double n = static_cast<double>(counted);
    const double luma_like[2] = {(static_cast<double>(far[0]) - static_cast<double>(near[0])) / n,
                                 (static_cast<double>(far[1]) - static_cast<double>(near[1])) / n};
    // Clearly: by a twentieth of how much the bytes change four apart, and by
    // half a level at least.
    const double margin = 0.05 * (static_cast<double>(far[0]) + static_cast<double>(far[1])) / n + 0.5;
    if (luma_like[1] > luma_like[0] + margin) return byte_order::cb_y_cr_y;
    if (luma_like[0] > luma_like[1] + margin) return byte_order::y_first;
    return byte_order::unknown;
}

const char* byte_order_name(byte_order order) {
    switch (order) {
        case byte_order::cb_y_cr_y: return "cb-y-cr-y";
        case byte_order::y_first: return "y-first";
        default: return "unknown";
    }
}
