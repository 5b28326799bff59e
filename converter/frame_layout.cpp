// The frame layout (see frame_layout.h): the formats, their rows and planes,
// and frames cut short.
#include "frame_layout.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "messages.h"

namespace {

struct format_row {
    pixel_format format;
    const char* name;
    const char* aliases;  // space-separated
    int depth, planes;
    // Each plane's share of the first plane's stride: 1 the same, 2 half.
    int divisor[most_planes];
    // The format of the same bytes with each byte pair swapped, as dd
    // conv=swab makes them; the format itself where no format is.
    pixel_format swab;
};

const format_row formats[pixel_format_count] = {
    {pixel_format::uyvy, "uyvy", "uyvy422 2vuy hdyc", 8, 1, {1}, pixel_format::yuy2},
    {pixel_format::yuy2, "yuy2", "yuyv422 yuyv", 8, 1, {1}, pixel_format::uyvy},
    {pixel_format::yvyu, "yvyu", "yvyu422", 8, 1, {1}, pixel_format::vyuy},
    {pixel_format::vyuy, "vyuy", "", 8, 1, {1}, pixel_format::yvyu},
    {pixel_format::nv16, "nv16", "", 8, 2, {1, 1}, pixel_format::nv16},
    {pixel_format::i422, "i422", "yuv422p", 8, 3, {1, 2, 2}, pixel_format::i422},
    {pixel_format::v210, "v210", "", 10, 1, {1}, pixel_format::v210},
    {pixel_format::y210, "y210", "y210le", 10, 1, {1}, pixel_format::y210},
    {pixel_format::p210, "p210", "p210le", 10, 2, {1, 1}, pixel_format::p210},
    {pixel_format::i422p10, "i422p10", "yuv422p10le yuv422p10", 10, 3, {1, 2, 2}, pixel_format::i422p10},
    {pixel_format::uyvp, "uyvp", "", 10, 1, {1}, pixel_format::uyvp},
};

const format_row& row_of(pixel_format f) { return formats[static_cast<int>(f)]; }

bool same_text(const std::string& a, const char* b, size_t b_length) {
    if (a.size() != b_length) return false;
    for (size_t i = 0; i < b_length; ++i)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The bytes of plane p's row that hold the samples of `pairs` pixel pairs
// from the left: the most that a row of so many pairs needs.
size_t bytes_for_pairs(pixel_format f, int p, size_t pairs) {
    switch (f) {
        case pixel_format::v210: {
            // Six pixels (three pairs) in four 32-bit words: pair j of a
            // group ends in its word j + 1.
            const size_t groups = pairs / 3, rest = pairs % 3;
            return 16 * groups + (rest == 0 ? 0 : 4 * (rest + 1));
        }
        case pixel_format::uyvp:
            return 5 * pairs;
        case pixel_format::y210:
            return 8 * pairs;
        case pixel_format::nv16:
            return 2 * pairs;  // Y0 Y1, or Cb Cr
        case pixel_format::i422:
            return p == 0 ? 2 * pairs : pairs;
        case pixel_format::p210:
            return 4 * pairs;  // two words of Y, or Cb and Cr
        case pixel_format::i422p10:
            return p == 0 ? 4 * pairs : 2 * pairs;
        default:
            return 4 * pairs;  // the four 8-bit packed orders
    }
}

// The whole pairs whose bytes of plane p lie within `bytes` of the row.
size_t pairs_within(pixel_format f, int p, size_t bytes) {
    switch (f) {
        case pixel_format::v210: {
            const size_t groups = bytes / 16, words = bytes % 16 / 4;
            return 3 * groups + (words >= 2 ? words - 1 : 0);
        }
        default: {
            const size_t per_pair = bytes_for_pairs(f, p, 2) - bytes_for_pairs(f, p, 1);
            return bytes / per_pair;
        }
    }
}

bool fits(unsigned long long value) { return value <= SIZE_MAX; }

}  // namespace

const char* format_name(pixel_format f) { return row_of(f).name; }
const char* format_aliases(pixel_format f) { return row_of(f).aliases; }
int format_depth(pixel_format f) { return row_of(f).depth; }
int format_planes(pixel_format f) { return row_of(f).planes; }

bool byte_swapped_format(pixel_format f, pixel_format& out) {
    out = row_of(f).swab;
    return out != f;
}

bool format_named(const std::string& name, pixel_format& out) {
    for (const format_row& r : formats) {
        bool found = same_text(name, r.name, strlen(r.name));
        for (const char* a = r.aliases; !found && *a != '\0';) {
            const char* end = strchr(a, ' ');
            const size_t length = end == nullptr ? strlen(a) : static_cast<size_t>(end - a);
            found = same_text(name, a, length);
            a += length + (end == nullptr ? 0 : 1);
        }
        if (found) {
            out = r.format;
            return true;
        }
    }
    return false;
}

std::string format_names() {
    std::string out;
    for (const format_row& r : formats) out += std::string(out.empty() ? "" : ", ") + r.name;
    return out;
}

std::string unknown_format_message(const std::string& name) {
    return "unknown format '" + name + "': the formats are " + format_names();
}

bool make_layout(pixel_format f, int width, int height, long long stride, long long frame_header,
                 long long file_header, frame_layout& out, std::string& why) {
    const format_row& info = row_of(f);
    if (width <= 0 || height <= 0) return why = "the width and height must be positive", false;
    if (width % 2 != 0) return why = odd_width_message(width), false;
    if (stride < 0 || frame_header < 0 || file_header < 0)
        return why = "a stride or header cannot be negative", false;
    out = {};
    out.format = f;
    out.width = width;
    out.height = height;
    out.depth = info.depth;
    out.planes = info.planes;
    out.frame_header = static_cast<uint64_t>(frame_header);
    out.file_header = static_cast<uint64_t>(file_header);
    const unsigned long long pairs = static_cast<unsigned>(width) / 2;
    // A v210 row is padded to 128 bytes, as the capture cards write it.
    const unsigned long long natural =
        f == pixel_format::v210 ? (pairs * 2 + 47) / 48 * 128 : bytes_for_pairs(f, 0, 1) * pairs;
    const unsigned long long first = stride == 0 ? natural : static_cast<unsigned long long>(stride);
    unsigned long long offset = 0;
    for (int p = 0; p < info.planes; ++p) {
        const unsigned long long sample_bytes =
            f == pixel_format::v210 ? (pairs * 2 + 5) / 6 * 16 : bytes_for_pairs(f, p, 1) * pairs;
        if (first % static_cast<unsigned>(info.divisor[p]) != 0)
            return why = std::string(info.name) + "'s chroma planes take half the stride, which must be even: not " +
                         std::to_string(first),
                   false;
        const unsigned long long plane_stride = first / static_cast<unsigned>(info.divisor[p]);
        if (plane_stride < sample_bytes)
            return why = "a stride of " + std::to_string(first) + " bytes is less than the " +
                         std::to_string(sample_bytes * static_cast<unsigned>(info.divisor[p])) + " bytes of a " +
                         info.name + " row " + std::to_string(width) + " pixels wide",
                   false;
        const unsigned long long plane_bytes = plane_stride * static_cast<unsigned>(height);
        if (plane_stride > (1ULL << 62) / static_cast<unsigned>(height) || !fits(offset + plane_bytes))
            return why = std::to_string(width) + " x " + std::to_string(height) + " is too large here", false;
        out.stride[p] = static_cast<size_t>(plane_stride);
        out.row_bytes[p] = static_cast<size_t>(sample_bytes);
        out.plane_offset[p] = static_cast<size_t>(offset);
        offset += plane_bytes;
    }
    // Every buffer made of a frame (its RGBA rows, twice its bytes) stays
    // countable too.
    if (offset > SIZE_MAX / 4 || static_cast<unsigned long long>(width) * static_cast<unsigned>(height) > SIZE_MAX / 16)
        return why = std::to_string(width) + " x " + std::to_string(height) + " is too large here", false;
    out.frame_bytes = static_cast<size_t>(offset);
    return true;
}

frame_layout uyvy_layout(int width, int height) {
    frame_layout l;
    std::string why;
    if (!make_layout(pixel_format::uyvy, width, height, 0, 0, 0, l, why)) l = {};
    return l;
}

bool frame_start(const frame_layout& l, uint64_t n, uint64_t& out) {
    const uint64_t period = l.frame_header + l.frame_bytes;
    if (n != 0 && period > (UINT64_MAX - l.file_header - l.frame_header) / n) return false;
    out = l.file_header + n * period + l.frame_header;
    return true;
}

long long frames_in_file(const frame_layout& l, long long file_size, bool* whole) {
    const uint64_t size = file_size < 0 ? 0 : static_cast<uint64_t>(file_size);
    const uint64_t period = l.frame_header + l.frame_bytes;
    if (size <= l.file_header || period == 0) {
        if (whole != nullptr) *whole = size == l.file_header;
        return 0;
    }
    const uint64_t rest = size - l.file_header, frames = rest / period, left = rest % period;
    if (whole != nullptr) *whole = left == 0;
    return static_cast<long long>(frames + (left > l.frame_header ? 1 : 0));
}

int pairs_arrived(const frame_layout& l, int r, size_t delivered) {
    const size_t pairs = static_cast<size_t>(l.width) / 2;
    size_t least = pairs;
    for (int p = 0; p < l.planes; ++p) {
        const size_t start = l.plane_offset[p] + static_cast<size_t>(r) * l.stride[p];
        if (start + l.row_bytes[p] <= delivered) continue;
        least = std::min(least, start >= delivered ? 0 : pairs_within(l.format, p, delivered - start));
    }
    return static_cast<int>(least);
}

void fill_short_row(uint8_t* row, size_t arrived, size_t row_bytes, const uint8_t* before) {
    if (before != nullptr) memcpy(row + arrived, before + arrived, row_bytes - arrived);
    else memset(row + arrived, 0, row_bytes - arrived);
}

const uint8_t* plane_row(const frame_layout& l, const uint8_t* frame, size_t delivered, int p, int r,
                         uint8_t* scratch) {
    const size_t bytes = l.row_bytes[p], stride = l.stride[p], offset = l.plane_offset[p];
    const size_t start = offset + static_cast<size_t>(r) * stride;
    if (start + bytes <= delivered) return frame + start;
    // The plane's first row cut short: every row of it and after reads as it.
    const size_t whole_rows = delivered < offset + bytes ? 0 : (delivered - offset - bytes) / stride + 1;
    const size_t cut = offset + whole_rows * stride;
    const size_t arrived = delivered > cut ? std::min(bytes, delivered - cut) : 0;
    if (arrived > 0) memcpy(scratch, frame + cut, arrived);
    fill_short_row(scratch, arrived, bytes, whole_rows == 0 ? nullptr : frame + cut - stride);
    return scratch;
}
