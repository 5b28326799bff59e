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

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "yuv_matrix.h"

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

namespace {

// Pixels of sampled rows whose R, G or B, by BT.601 with the pair's chroma
// bytes at cb_at and cr_at and its luma at y_at, y_at + 2, falls outside
// R 103's range (-5 % to 105 %).
uint64_t outside_gamut(const uint8_t* frame, size_t rows, size_t stride, int width, size_t step, int cb_at, int cr_at,
                       int y_at) {
    const int32_t low = -835584, high = 17547264;  // -5 %, 105 % of 255 levels of 65536
    uint64_t outside = 0;
    for (size_t r = 0; r < rows; r += step) {
        const uint8_t* row = frame + r * stride;
        for (int k = 0; k < width / 2; ++k) {
            const uint8_t* pair = row + 4 * k;
            const yuv_chroma_terms chroma = yuv_chroma(pair[cb_at], pair[cr_at], 8, bt601_matrix);
            for (int i = 0; i < 2; ++i) {
                const int32_t luma = yuv_luma_term(pair[y_at + 2 * i], 8, bt601_matrix);
                bool out = false;
                for (const int32_t term : {chroma.red, chroma.green, chroma.blue})
                    out = out || luma + term < low || luma + term > high;
                outside += out;
            }
        }
    }
    return outside;
}

}  // namespace

packed_order diagnose_packed_order(const uint8_t* frame, size_t size, size_t stride, int width, bool* chroma_told) {
    if (chroma_told != nullptr) *chroma_told = false;
    const size_t row_bytes = 2 * static_cast<size_t>(width);
    if (width < 2 || stride < row_bytes) return packed_order::unknown;
    // Luma's place, from rows without their padding.
    const size_t rows = size / stride + (size % stride >= row_bytes ? 1 : 0);
    if (rows == 0) return packed_order::unknown;
    const size_t most = size_t{1} << 20, step = rows * row_bytes > most ? rows * row_bytes / most + 1 : 1;
    // Rows without padding are read where they lie; padded ones are
    // gathered first.
    uint8_t* gathered = nullptr;
    if (stride != row_bytes) {
        if ((gathered = static_cast<uint8_t*>(malloc(rows * row_bytes))) == nullptr) return packed_order::unknown;
        for (size_t r = 0; r < rows; ++r) memcpy(gathered + r * row_bytes, frame + r * stride, row_bytes);
    }
    const uint8_t* packed = gathered != nullptr ? gathered : frame;
    const byte_order luma = diagnose_byte_order(packed, rows * row_bytes, row_bytes);
    packed_order order = packed_order::unknown;
    if (luma != byte_order::unknown) {
        const bool odd = luma == byte_order::cb_y_cr_y;
        // Chroma in bytes 0 and 2 (luma odd) or 1 and 3 (luma even).
        const int first = odd ? 0 : 1, second = odd ? 2 : 3, y_at = odd ? 1 : 0;
        const uint64_t as_is = outside_gamut(packed, rows, row_bytes, width, step, first, second, y_at);
        const uint64_t swapped = outside_gamut(packed, rows, row_bytes, width, step, second, first, y_at);
        const uint64_t counted = (rows + step - 1) / step * static_cast<uint64_t>(width);
        // Clearly: four times as many outside, and a part in five hundred of
        // the pixels at least.
        const uint64_t clearly = std::max<uint64_t>(16, counted / 500);
        const bool cr_first = swapped * 4 < as_is && as_is - swapped >= clearly;
        const bool cb_first = as_is * 4 < swapped && swapped - as_is >= clearly;
        if (chroma_told != nullptr) *chroma_told = cr_first || cb_first;
        order = odd ? (cr_first ? packed_order::vyuy : packed_order::uyvy)
                    : (cr_first ? packed_order::yvyu : packed_order::yuy2);
    }
    free(gathered);
    return order;
}

const char* packed_order_name(packed_order order) {
    switch (order) {
        case packed_order::uyvy: return "uyvy";
        case packed_order::yuy2: return "yuy2";
        case packed_order::yvyu: return "yvyu";
        case packed_order::vyuy: return "vyuy";
        default: return "unknown";
    }
}

namespace {

// A name as one shell word.
std::string shell_word(const std::string& name) {
    std::string out = "'";
    for (const char ch : name) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

}  // namespace

order_fix fix_of_order(packed_order order, bool certain, pixel_format read_as, const std::string& path) {
    order_fix f;
    if (order == packed_order::unknown) return f;
    pixel_format named = pixel_format::uyvy;
    format_named(packed_order_name(order), named);
    if (named != read_as) f.fix = std::string("--format ") + packed_order_name(order);
    // A swab turns YUY2 into UYVY, but YVYU into VYUY: only a certain
    // order is rewritten.
    if (order == packed_order::yuy2 && certain) f.rewrite = swab_command(path);
    return f;
}

std::string swab_command(const std::string& path) {
    if (path == "-") return "dd conv=swab";
    const size_t dot = path.find_last_of('.'), slash = path.find_last_of("/\\");
    const std::string stem =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
    return "dd conv=swab if=" + shell_word(path) + " of=" + shell_word(stem + "_swab.uyvy");
}

