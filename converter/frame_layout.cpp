// The frame layout (see frame_layout.h): the formats, their planes and
// subsampling, and frames cut short.
#include "frame_layout.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// One plane of a format as its file lays it out.
struct plane_shape {
    // A run of the plane's row: its bytes, and the pixels whose samples it
    // holds (two for a 4:2:2 or 4:2:0 pair, so that pairs arrive whole).
    int run_bytes, run_pixels;
    // Its stride: the first plane's times `times` over `over`.
    int times, over;
    // Its rows: the frame's >> this (1 for 4:2:0's chroma planes).
    int row_shift;
};

struct format_row {
    pixel_format format;
    const char* name;
    const char* aliases;  // space-separated
    int depth;
    chroma_sampling sampling;
    int planes;
    plane_shape shape[most_planes];
    // The format of the same bytes with each byte pair swapped, as dd
    // conv=swab makes them; the format itself where no format is.
    pixel_format swab;
    // The 8-bit packed 4:2:2 orders: where Cb, Y0, Cr and Y1 lie in each
    // four bytes; -1 for the rest.
    packed_places places;
    // Where the format's planes are the canonical ones as they lie (8-bit
    // planar formats): the plane of Y, Cb and Cr, as digits ("021": Cr's
    // plane before Cb's); null for the rest.
    const char* component_planes = nullptr;
};

const chroma_sampling s444 = {0, 0, 3}, s422 = {1, 0, 3}, s420 = {1, 1, 3}, s400 = {0, 0, 1};
const packed_places not_packed = {-1, -1, -1, -1};

// v210 is six pixels in 16 bytes, with rules of its own (below).
const format_row formats[pixel_format_count] = {
    {pixel_format::uyvy, "uyvy", "uyvy422 2vuy hdyc", 8, s422, 1, {{4, 2, 1, 1, 0}}, pixel_format::yuy2, {0, 1, 2, 3}},
    {pixel_format::yuy2, "yuy2", "yuyv422 yuyv", 8, s422, 1, {{4, 2, 1, 1, 0}}, pixel_format::uyvy, {1, 0, 3, 2}},
    {pixel_format::yvyu, "yvyu", "yvyu422", 8, s422, 1, {{4, 2, 1, 1, 0}}, pixel_format::vyuy, {3, 0, 1, 2}},
    {pixel_format::vyuy, "vyuy", "", 8, s422, 1, {{4, 2, 1, 1, 0}}, pixel_format::yvyu, {2, 1, 0, 3}},
    {pixel_format::nv16, "nv16", "", 8, s422, 2, {{2, 2, 1, 1, 0}, {2, 2, 1, 1, 0}}, pixel_format::nv16, not_packed},
    {pixel_format::i422, "i422", "yuv422p", 8, s422, 3, {{2, 2, 1, 1, 0}, {1, 2, 1, 2, 0}, {1, 2, 1, 2, 0}},
     pixel_format::i422, not_packed, "012"},
    {pixel_format::v210, "v210", "", 10, s422, 1, {{16, 6, 1, 1, 0}}, pixel_format::v210, not_packed},
    {pixel_format::y210, "y210", "y210le", 10, s422, 1, {{8, 2, 1, 1, 0}}, pixel_format::y210, not_packed},
    {pixel_format::p210, "p210", "p210le", 10, s422, 2, {{4, 2, 1, 1, 0}, {4, 2, 1, 1, 0}}, pixel_format::p210,
     not_packed},
    {pixel_format::i422p10, "i422p10", "yuv422p10le yuv422p10", 10, s422, 3,
     {{4, 2, 1, 1, 0}, {2, 2, 1, 2, 0}, {2, 2, 1, 2, 0}}, pixel_format::i422p10, not_packed},
    {pixel_format::uyvp, "uyvp", "", 10, s422, 1, {{5, 2, 1, 1, 0}}, pixel_format::uyvp, not_packed},
    {pixel_format::i420, "i420", "yuv420p iyuv", 8, s420, 3, {{2, 2, 1, 1, 0}, {1, 2, 1, 2, 1}, {1, 2, 1, 2, 1}},
     pixel_format::i420, not_packed, "012"},
    {pixel_format::yv12, "yv12", "", 8, s420, 3, {{2, 2, 1, 1, 0}, {1, 2, 1, 2, 1}, {1, 2, 1, 2, 1}},
     pixel_format::yv12, not_packed, "021"},
    {pixel_format::nv12, "nv12", "", 8, s420, 2, {{2, 2, 1, 1, 0}, {2, 2, 1, 1, 1}}, pixel_format::nv12, not_packed},
    {pixel_format::nv21, "nv21", "", 8, s420, 2, {{2, 2, 1, 1, 0}, {2, 2, 1, 1, 1}}, pixel_format::nv21, not_packed},
    {pixel_format::i420p10, "i420p10", "yuv420p10le yuv420p10", 10, s420, 3,
     {{4, 2, 1, 1, 0}, {2, 2, 1, 2, 1}, {2, 2, 1, 2, 1}}, pixel_format::i420p10, not_packed},
    {pixel_format::p010, "p010", "p010le", 10, s420, 2, {{4, 2, 1, 1, 0}, {4, 2, 1, 1, 1}}, pixel_format::p010,
     not_packed},
    {pixel_format::i444, "i444", "yuv444p", 8, s444, 3, {{1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}},
     pixel_format::i444, not_packed, "012"},
    {pixel_format::nv24, "nv24", "", 8, s444, 2, {{1, 1, 1, 1, 0}, {2, 1, 2, 1, 0}}, pixel_format::nv24, not_packed},
    {pixel_format::i444p10, "i444p10", "yuv444p10le yuv444p10", 10, s444, 3,
     {{2, 1, 1, 1, 0}, {2, 1, 1, 1, 0}, {2, 1, 1, 1, 0}}, pixel_format::i444p10, not_packed},
    {pixel_format::p410, "p410", "p410le", 10, s444, 2, {{2, 1, 1, 1, 0}, {4, 1, 2, 1, 0}}, pixel_format::p410,
     not_packed},
    {pixel_format::v410, "v410", "", 10, s444, 1, {{4, 1, 1, 1, 0}}, pixel_format::v410, not_packed},
    {pixel_format::v308, "v308", "", 8, s444, 1, {{3, 1, 1, 1, 0}}, pixel_format::v308, not_packed},
    {pixel_format::ayuv, "ayuv", "", 8, s444, 1, {{4, 1, 1, 1, 0}}, pixel_format::ayuv, not_packed},
    {pixel_format::gray, "gray", "y800 grey gray8", 8, s400, 1, {{1, 1, 1, 1, 0}}, pixel_format::gray, not_packed, "0"},
    {pixel_format::gray10, "gray10", "gray10le y10", 10, s400, 1, {{2, 1, 1, 1, 0}}, pixel_format::gray10, not_packed},
};

const format_row& row_of(pixel_format f) { return formats[static_cast<int>(f)]; }

bool same_text(const std::string& a, const char* b, size_t b_length) {
    if (a.size() != b_length) return false;
    for (size_t i = 0; i < b_length; ++i)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The bytes of plane p's row that hold the samples of its first `pixels`
// pixels: the most that a row of so many pixels needs.
unsigned long long bytes_for_pixels(const format_row& f, int p, unsigned long long pixels) {
    const plane_shape& s = f.shape[p];
    if (f.format == pixel_format::v210) {
        // Six pixels (three pairs) in four 32-bit words: pair j of a group
        // ends in its word j + 1.
        const unsigned long long pairs = pixels / 2, groups = pairs / 3, rest = pairs % 3;
        return 16 * groups + (rest == 0 ? 0 : 4 * (rest + 1));
    }
    const unsigned long long runs = (pixels + static_cast<unsigned>(s.run_pixels) - 1) / static_cast<unsigned>(s.run_pixels);
    return runs * static_cast<unsigned>(s.run_bytes);
}

// The pixels whose samples of plane p lie wholly within the first `bytes`
// of its row.
unsigned long long pixels_within(const format_row& f, int p, size_t bytes) {
    if (f.format == pixel_format::v210) {
        const size_t groups = bytes / 16, words = bytes % 16 / 4;
        return 2 * (3 * groups + (words >= 2 ? words - 1 : 0));
    }
    const plane_shape& s = f.shape[p];
    return bytes / static_cast<unsigned>(s.run_bytes) * static_cast<unsigned>(s.run_pixels);
}

// The first plane's row bytes at the format's own stride: a v210 row is
// padded to 128 bytes, as the capture cards write it.
unsigned long long natural_stride(const format_row& f, unsigned long long width) {
    if (f.format == pixel_format::v210) return (width + 47) / 48 * 128;
    return bytes_for_pixels(f, 0, width);
}

bool fits(unsigned long long value) { return value <= SIZE_MAX; }

std::string too_large(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height) + " is too large here";
}

}  // namespace

const char* format_name(pixel_format f) { return row_of(f).name; }
const char* format_aliases(pixel_format f) { return row_of(f).aliases; }
int format_depth(pixel_format f) { return row_of(f).depth; }
int format_planes(pixel_format f) { return row_of(f).planes; }
chroma_sampling format_sampling(pixel_format f) { return row_of(f).sampling; }

const char* sampling_name(const chroma_sampling& s) {
    if (s.components == 1) return "4:0:0";
    return s.shift_y == 1 ? "4:2:0" : s.shift_x == 1 ? "4:2:2" : "4:4:4";
}

bool packed_order_places(pixel_format f, packed_places& out) {
    out = row_of(f).places;
    return out.cb >= 0;
}

bool canonical_planes_of(pixel_format f, int plane_of[3]) {
    const char* planes = row_of(f).component_planes;
    if (planes == nullptr) return false;
    const size_t given = strlen(planes);
    for (size_t c = 0; c < 3; ++c) plane_of[c] = c < given ? planes[c] - '0' : -1;
    return true;
}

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

bool format_in_name(const std::string& name, pixel_format& out) {
    const size_t dot = name.find_last_of('.'), slash = name.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && format_named(name.substr(dot + 1), out))
        return true;
    std::string word;
    for (size_t i = slash == std::string::npos ? 0 : slash + 1; i <= name.size(); ++i) {
        const char c = i < name.size() ? name[i] : '.';
        if (isalnum(static_cast<unsigned char>(c))) {
            word += c;
            continue;
        }
        if (!word.empty() && format_named(word, out)) return true;
        word.clear();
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

int run_pixels(pixel_format f) { return row_of(f).shape[0].run_pixels; }

size_t first_plane_bytes(pixel_format f, size_t pixels) {
    return static_cast<size_t>(bytes_for_pixels(row_of(f), 0, pixels));
}

size_t natural_row_bytes(pixel_format f, int width) {
    if (width <= 0) return 0;
    const unsigned long long bytes = natural_stride(row_of(f), static_cast<unsigned>(width));
    return fits(bytes) ? static_cast<size_t>(bytes) : 0;
}

bool make_layout(pixel_format f, int width, int height, long long stride, long long frame_header,
                 long long file_header, frame_layout& out, std::string& why) {
    const format_row& info = row_of(f);
    if (width <= 0 || height <= 0) return why = "the width and height must be positive", false;
    const std::string kind = std::string(info.name) + " frames (" + sampling_name(info.sampling) + ")";
    if (info.sampling.shift_x == 1 && width % 2 != 0)
        return why = "a width of " + std::to_string(width) + " is odd: " + kind + " need an even width", false;
    if (info.sampling.shift_y == 1 && height % 2 != 0)
        return why = "a height of " + std::to_string(height) + " is odd: " + kind + " need an even height", false;
    if (stride < 0 || frame_header < 0 || file_header < 0)
        return why = "a stride or header cannot be negative", false;
    out = {};
    out.format = f;
    out.width = width;
    out.height = height;
    out.depth = info.depth;
    out.planes = info.planes;
    out.sampling = info.sampling;
    out.frame_header = static_cast<uint64_t>(frame_header);
    out.file_header = static_cast<uint64_t>(file_header);
    const unsigned long long first = stride == 0 ? natural_stride(info, static_cast<unsigned>(width))
                                                 : static_cast<unsigned long long>(stride);
    unsigned long long offset = 0;
    for (int p = 0; p < info.planes; ++p) {
        const plane_shape& s = info.shape[p];
        const unsigned times = static_cast<unsigned>(s.times), over = static_cast<unsigned>(s.over);
        // A v210 row's last group is written whole, as the cards write it.
        const unsigned long long sample_bytes = f == pixel_format::v210
                                                    ? (static_cast<unsigned long long>(width) + 5) / 6 * 16
                                                    : bytes_for_pixels(info, p, static_cast<unsigned>(width));
        if (first % over != 0)
            return why = std::string(info.name) + "'s chroma planes take half the stride, which must be even: not " +
                         std::to_string(first),
                   false;
        const unsigned long long plane_stride = first / over * times;
        if (plane_stride < sample_bytes)
            return why = "a stride of " + std::to_string(first) + " bytes is less than the " +
                         std::to_string(sample_bytes * over / times) + " bytes of a " + info.name + " row " +
                         std::to_string(width) + " pixels wide",
                   false;
        const int rows = height >> s.row_shift;
        const unsigned long long plane_bytes = plane_stride * static_cast<unsigned>(rows);
        if (plane_stride > (1ULL << 62) / static_cast<unsigned>(rows) || !fits(offset + plane_bytes))
            return why = too_large(width, height), false;
        out.stride[p] = static_cast<size_t>(plane_stride);
        out.row_bytes[p] = static_cast<size_t>(sample_bytes);
        out.rows[p] = rows;
        out.row_shift[p] = s.row_shift;
        out.plane_offset[p] = static_cast<size_t>(offset);
        offset += plane_bytes;
    }
    // Every buffer made of a frame (its RGBA rows, twice its bytes) stays
    // countable too.
    if (offset > SIZE_MAX / 4 || static_cast<unsigned long long>(width) * static_cast<unsigned>(height) > SIZE_MAX / 16)
        return why = too_large(width, height), false;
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

frame_arrival arrival_of(const frame_layout& l, size_t delivered) {
    if (delivered >= l.frame_bytes) return whole_arrival(l.height);
    const format_row& info = row_of(l.format);
    // The planes come one after another: every plane before the one the
    // frame ends in is whole, every one after it empty.
    for (int p = 0; p < l.planes; ++p) {
        const size_t start = l.plane_offset[p], bytes = l.row_bytes[p], stride = l.stride[p];
        const int rows = l.rows[p];
        if (delivered >= start + static_cast<size_t>(rows - 1) * stride + bytes) continue;
        if (p + 1 < l.planes) {
            // A later plane has nothing: unless this is the last, no pixel
            // has all of its samples.
            return {0, 0, 0};
        }
        const size_t whole = delivered < start + bytes ? 0 : (delivered - start - bytes) / stride + 1;
        const size_t cut = start + whole * stride;
        const size_t arrived = delivered > cut ? std::min(bytes, delivered - cut) : 0;
        const int pixels = static_cast<int>(std::min<unsigned long long>(pixels_within(info, p, arrived),
                                                                          static_cast<unsigned>(l.width)));
        const int shift = l.row_shift[p];
        return {static_cast<int>(whole) << shift, pixels > 0 ? 1 << shift : 0, pixels};
    }
    return whole_arrival(l.height);
}

frame_arrival arrived_in_both(const frame_arrival& a, const frame_arrival& b, int width) {
    frame_arrival out = {std::min(a.whole_rows, b.whole_rows), 0, 0};
    // The rows after those whole in both: each the least of the two, and
    // the least of those for all.
    const int end = std::max(a.whole_rows + a.partial_rows, b.whole_rows + b.partial_rows);
    int least = width;
    for (int r = out.whole_rows; r < end; ++r) {
        const int both = std::min(pixels_arrived(a, r, width), pixels_arrived(b, r, width));
        if (both == 0) break;
        least = std::min(least, both);
        ++out.partial_rows;
    }
    out.partial_pixels = out.partial_rows > 0 ? least : 0;
    return out;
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
