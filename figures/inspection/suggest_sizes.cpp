// Ranking frame sizes for a raw capture (see suggest_sizes.h).
#include "inspection/suggest_sizes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "inspection/byte_order.h"
#include "unpack_rows.h"

namespace {

// Points for each signal. A fitting size in the name is what the person who
// made the file wrote down, and outweighs the rest; a common size that
// divides the file weighs as much as rows twice as alike. Likeness a frame
// apart counts as much as likeness of neighbouring rows, but a height loses
// at most twice a common size's points by it.
const double named_points = 100, common_points = 10, points_per_halving = 10, most_period_points = 20;
// Below this much, the content has not told two sizes apart.
const double telling_points = 3;
const int largest_side = 16384, smallest_side = 16;
// Widths whose rows are most alike, each tried with every height that
// divides the file into frames.
const size_t content_widths = 3;
// Row pairs one frame apart read for each candidate, how many candidates
// at most, and how many pixels of each row (the middle of wider ones).
const int probe_pairs = 12;
const size_t most_probed = 48;
const int probe_columns = 2048;

// Common sizes, the most used in capture work first.
const struct {
    int width, height;
} common_sizes[] = {
    {1920, 1080}, {1280, 720}, {3840, 2160}, {720, 576},  {720, 480},   {640, 480},  {1920, 1200},
    {2560, 1440}, {4096, 2160}, {1440, 1080}, {1280, 1024}, {1024, 768}, {800, 600},  {960, 540},
    {640, 360},   {352, 288},  {320, 240},   {720, 486},   {704, 576},  {704, 480},  {768, 576},
    {1366, 768},  {1600, 1200}, {2048, 1080}, {352, 240},  {176, 144},
};
const int common_count = sizeof common_sizes / sizeof common_sizes[0];

struct candidate {
    pixel_format format;
    int width, height;
    double points;     // from the name, the commonness, the content
    double evidence;   // the content's part of them
    bool fits;         // see size_suggestion
    bool named;
    long long frames;  // whole frames in the file
    bool refused;      // the content says it cannot be
};

// How a candidate format's frames are read for the ranking: the bytes of
// the first plane's rows and of a frame, and the luma of a pixel of a row
// of the first plane, at 8 bits.
struct view {
    pixel_format format;
};

frame_layout layout_of(pixel_format f, int width, int height) {
    frame_layout l = {};
    std::string why;
    if (!make_layout(f, width, height, 0, 0, 0, l, why)) l.frame_bytes = 0;
    return l;
}

// The first plane's row bytes, and a frame's bytes a row (all planes; two
// rows' worth halved, as 4:2:0 needs an even height).
long long first_row_bytes(pixel_format f, int width) { return static_cast<long long>(natural_row_bytes(f, width)); }
long long bytes_per_row(pixel_format f, int width) { return static_cast<long long>(layout_of(f, width, 2).frame_bytes / 2); }

// Y of pixel x of a first-plane row, scaled to 8 bits: the run that holds
// it, read by the format's unpacker.
int luma(pixel_format f, const uint8_t* row, size_t x) {
    const size_t run = static_cast<size_t>(run_pixels(f)), first = x / run * run;
    const uint8_t* planes[most_planes] = {row + first_plane_bytes(f, first), nullptr, nullptr};
    uint16_t y[8];
    plain_unpack16(f)(planes, static_cast<int>(run), 0, y, nullptr, nullptr);
    return y[x - first] >> (format_depth(f) - 8);
}

// The bytes of a first-plane row that hold pixels first .. first + columns
// - 1, whole groups of the format: where they start, and how many.
void span_of(pixel_format f, int first, int columns, size_t& offset, size_t& bytes) {
    if (f == pixel_format::v210) {
        const int start = first / 6 * 6;
        offset = 16 * static_cast<size_t>(start / 6);
        bytes = 16 * static_cast<size_t>((first + columns - start + 5) / 6);
        return;
    }
    const frame_layout l = layout_of(f, 2, 1);
    const size_t per_pair = l.row_bytes[0];
    offset = per_pair * static_cast<size_t>(first / 2);
    bytes = per_pair * static_cast<size_t>(columns / 2);
}


// The formats the file's bytes can be, from what every sample of a format
// leaves zero, and the order of 8-bit bytes. Flat data (a handful of byte
// values) tells nothing of the kind.
std::vector<pixel_format> formats_of_content(const uint8_t* head, size_t head_bytes) {
    const size_t look = std::min<size_t>(head_bytes, size_t{1} << 20) / 4 * 4;
    bool seen[256] = {};
    int kinds = 0;
    bool low_bits = look >= 64, ten_bits = look >= 64;
    // v210's words leave their top two bits 0, but for a row's padding
    // (up to a twentieth of it), which may hold anything.
    size_t top_clear = 0, second_clear = 0;
    for (size_t i = 0; i < look; i += 4) {
        for (size_t j = 0; j < 4; ++j) kinds += !seen[head[i + j]], seen[head[i + j]] = true;
        top_clear += (head[i + 3] & 0xC0) == 0;
        second_clear += (head[i + 1] & 0xC0) == 0;
        low_bits = low_bits && (head[i] & 0x3F) == 0 && (head[i + 2] & 0x3F) == 0;
        ten_bits = ten_bits && (head[i + 1] & 0xFC) == 0 && (head[i + 3] & 0xFC) == 0;
    }
    const bool varied = kinds >= 16;
    const size_t words = look / 4;
    const bool v210 = look >= 64 && 100 * top_clear >= 94 * words;
    const bool dark = 100 * second_clear >= 94 * words;
    const byte_order order = diagnose_byte_order(head, look, 1024);
    if (varied && low_bits) {
        // Y210's words alternate luma and chroma as YUY2's bytes do; P210's
        // first plane is all luma.
        std::vector<uint8_t> high(look / 2);
        for (size_t i = 0; i < high.size(); ++i) high[i] = head[2 * i + 1];
        const byte_order of_words = diagnose_byte_order(high.data(), high.size(), 1024);
        return {of_words == byte_order::y_first ? pixel_format::y210 : pixel_format::p210};
    }
    if (varied && ten_bits) return {pixel_format::i422p10};
    // A dark UYVY picture leaves v210's top bits 0 too, in its luma bytes,
    // but then its other luma byte as well: a v210 word's second byte holds
    // bits of two samples, and every value.
    if (varied && v210 && !dark) return {pixel_format::v210};
    if (order == byte_order::cb_y_cr_y || order == byte_order::y_first) {
        const packed_order packed = diagnose_packed_order(head, look, 1024, 512);
        pixel_format f = order == byte_order::cb_y_cr_y ? pixel_format::uyvy : pixel_format::yuy2;
        if (packed == packed_order::vyuy) f = pixel_format::vyuy;
        if (packed == packed_order::yvyu) f = pixel_format::yvyu;
        return {f};
    }
    // Nothing says: the packed order first, then the planar ones and the
    // 10-bit packing that the bytes do not show.
    return {pixel_format::uyvy, pixel_format::i422, pixel_format::nv16, pixel_format::uyvp};
}

// Whether a planar 8-bit frame's chroma, after its Y plane, alternates Cb
// and Cr byte by byte (NV16: neighbouring bytes unlike, bytes two apart
// alike) or lies in planes of each (I422): 1, 0, or -1 when the head does
// not hold enough of it or it does not tell.
int chroma_interleaved(const uint8_t* head, size_t head_bytes, int width, int height) {
    const size_t start = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (start >= head_bytes) return -1;
    const size_t end = std::min(head_bytes, 2 * start) - 2, step = std::max<size_t>(1, (end - start) / 65536);
    double one = 0, two = 0;
    size_t count = 0;
    for (size_t i = start; i < end; i += step, ++count) {
        one += std::abs(head[i] - head[i + 1]);
        two += std::abs(head[i] - head[i + 2]);
    }
    if (count < 256) return -1;
    one /= static_cast<double>(count);
    two /= static_cast<double>(count);
    if (one > 1.5 * two + 0.5) return 1;
    if (two > 1.5 * one + 0.5 || (one < 0.5 && two < 0.5)) return 0;
    return -1;
}

// Every "<digits>x<digits>" in the name (x or X), in order.
std::vector<candidate> sizes_in_name(const std::string& name) {
    std::vector<candidate> found;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != 'x' && name[i] != 'X') continue;
        size_t start = i;
        while (start > 0 && isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
        size_t end = i + 1;
        while (end < name.size() && isdigit(static_cast<unsigned char>(name[end]))) ++end;
        if (start == i || end == i + 1 || i - start > 5 || end - i - 1 > 5) continue;
        const int width = atoi(name.substr(start, i - start).c_str());
        const int height = atoi(name.substr(i + 1, end - i - 1).c_str());
        if (width >= 2 && width % 2 == 0 && width <= largest_side && height >= 1 && height <= largest_side)
            found.push_back({pixel_format::uyvy, width, height, 0, 0, false, true, 0, false});
    }
    return found;
}

long long frame_bytes(pixel_format f, int width, int height) {
    return static_cast<long long>(layout_of(f, width, height).frame_bytes);
}

bool plausible_shape(long long width, long long height) {
    return width >= smallest_side && height >= smallest_side && width <= largest_side && height <= largest_side &&
           width <= 4 * height && height <= 4 * width;
}

// How unlike rows `lag` rows apart are at width `width` in format f: the
// mean difference of luma between rows r and r + lag of the first plane,
// over up to 256 row pairs spread over the head and up to 512 columns of
// each; -1 when the head holds fewer than lag + 2 rows.
double row_unlikeness(pixel_format f, const uint8_t* head, size_t head_bytes, int width, size_t lag = 1) {
    const size_t row_bytes = static_cast<size_t>(first_row_bytes(f, width));
    const size_t rows = head_bytes / row_bytes;
    if (rows < lag + 2) return -1;
    const size_t row_step = std::max<size_t>(1, (rows - lag) / 256);
    const size_t column_step = std::max<size_t>(1, static_cast<size_t>(width) / 512);
    double total = 0;
    size_t count = 0;
    for (size_t r = 0; r + lag < rows; r += row_step) {
        const uint8_t* above = head + r * row_bytes;
        const uint8_t* below = above + lag * row_bytes;
        for (size_t x = 0; x < static_cast<size_t>(width); x += column_step, ++count)
            total += std::abs(luma(f, above, x) - luma(f, below, x));
    }
    return total / static_cast<double>(count);
}

// How unlike rows far apart are at width `width`, rows of other parts of
// the picture: the most unlike of three lags of about a third, a half and
// three fifths of the head, which cannot all be whole numbers of frames
// of a capture whose frames are alike; -1 when unknown.
double far_unlikeness(pixel_format f, const uint8_t* head, size_t head_bytes, int width) {
    const size_t rows = head_bytes / static_cast<size_t>(first_row_bytes(f, width));
    if (rows < 16) return -1;
    double far = -1;
    for (const size_t lag : {rows * 29 / 100, rows * 43 / 100, rows * 61 / 100})
        far = std::max(far, row_unlikeness(f, head, head_bytes, width, lag));
    return far;
}

struct plan {
    std::vector<pixel_format> formats;   // the formats ranked
    std::vector<candidate> candidates;
    std::vector<double> unlikeness;      // of neighbouring rows, per candidate; -1 unknown
    std::vector<size_t> probed;          // candidates with rows one frame apart to read
    std::vector<byte_range> ranges;      // probe_pairs pairs of ranges for each of them, in order
};

void add(std::vector<candidate>& candidates, long long file_size, pixel_format f, int width, int height, double points,
         bool named) {
    for (candidate& c : candidates) {
        if (c.format == f && c.width == width && c.height == height) {
            c.points += points;
            c.named = c.named || named;
            return;
        }
    }
    const long long frame = frame_bytes(f, width, height);
    candidates.push_back({f, width, height, points, 0, frame > 0, named, frame > 0 ? file_size / frame : 0, false});
}

// The candidates, what the head says of their widths, and which rows one
// frame apart are worth reading: the same for both calls of the ranking.
plan make_plan(const std::string& name, long long file_size, const uint8_t* head, size_t head_bytes,
               const pixel_format* only) {
    plan p;
    std::vector<candidate>& candidates = p.candidates;
    // The formats to rank: the one asked for, or the one the name says, or
    // those the content can be.
    pixel_format named_format = pixel_format::uyvy;
    if (only != nullptr) p.formats = {*only};
    else if (format_in_name(name, named_format)) p.formats = {named_format};
    else p.formats = formats_of_content(head, head_bytes);

    // The name: the first size it holds counts most.
    const std::vector<candidate> named = sizes_in_name(name);
    for (const pixel_format f : p.formats)
        for (size_t i = 0; i < named.size(); ++i)
            add(candidates, file_size, f, named[i].width, named[i].height, named_points / double(i + 1), true);
    for (candidate& c : candidates) {
        // Whole frames and at most one short last frame: any file size
        // fits, but a frame under 16 pixels a side is no capture's.
        c.fits = c.fits && c.width >= smallest_side && c.height >= smallest_side;
    }

    for (const pixel_format f : p.formats) {
        if (file_size <= 0) break;
        for (int i = 0; i < common_count; ++i) {
            const long long frame = frame_bytes(f, common_sizes[i].width, common_sizes[i].height);
            if (frame > 0 && file_size % frame == 0)
                add(candidates, file_size, f, common_sizes[i].width, common_sizes[i].height,
                    common_points + double(common_count - i) / common_count, false);
        }
        // Every width that divides the file into rows: one frame filling
        // the file, and the widths whose rows are most alike with every
        // height that divides the rows into two frames or more.
        std::vector<std::pair<double, int>> widths;
        for (int width = smallest_side; width <= largest_side; width += 2) {
            const long long row = bytes_per_row(f, width);
            if (row == 0 || file_size % row != 0) continue;
            const long long rows = file_size / row;
            if (plausible_shape(width, rows)) add(candidates, file_size, f, width, static_cast<int>(rows), 0, false);
            const double u = row_unlikeness(f, head, head_bytes, width);
            if (u >= 0) widths.push_back({u, width});
        }
        std::sort(widths.begin(), widths.end());
        if (widths.size() > content_widths) widths.resize(content_widths);
        for (const auto& w : widths) {
            const long long rows = file_size / bytes_per_row(f, w.second);
            // v210's widths of the same row bytes read alike: each of them.
            int from = w.second, to = w.second;
            while (f == pixel_format::v210 && from > smallest_side && bytes_per_row(f, from - 2) == bytes_per_row(f, w.second))
                from -= 2;
            while (f == pixel_format::v210 && bytes_per_row(f, to + 2) == bytes_per_row(f, w.second)) to += 2;
            for (int width = from; width <= to; width += 2)
                for (long long frames = 2; frames <= rows / smallest_side; ++frames)
                    if (rows % frames == 0 && plausible_shape(width, rows / frames))
                        add(candidates, file_size, f, width, static_cast<int>(rows / frames), 0, false);
        }
    }

    for (const candidate& c : candidates)
        p.unlikeness.push_back(row_unlikeness(c.format, head, head_bytes, c.width));

    // Rows one frame apart, for every candidate of two frames or more: named
    // and common sizes first, in the order they were found.
    for (size_t i = 0; i < candidates.size() && p.probed.size() < most_probed; ++i) {
        const candidate& c = candidates[i];
        if (c.frames < 2) continue;
        p.probed.push_back(i);
        const long long frame = frame_bytes(c.format, c.width, c.height), row = first_row_bytes(c.format, c.width);
        const int columns = std::min(c.width, probe_columns);
        const int first_column = (c.width - columns) / 2 / 2 * 2;
        size_t offset = 0, bytes = 0;
        span_of(c.format, first_column, columns, offset, bytes);
        for (int k = 0; k < probe_pairs; ++k) {
            const long long f = k * (c.frames - 1) / probe_pairs;
            const long long r = (2LL * k + 1) * c.height / (2 * probe_pairs);
            const long long at = f * frame + r * row + static_cast<long long>(offset);
            p.ranges.push_back({at, bytes});
            p.ranges.push_back({at + frame, bytes});
        }
    }
    return p;
}

}  // namespace

std::vector<byte_range> size_probes(const std::string& name, long long file_size, const uint8_t* head,
                                    size_t head_bytes, const pixel_format* only) {
    return make_plan(name, file_size, head, head_bytes, only).ranges;
}

size_ranking suggest_sizes(const std::string& name, long long file_size, const uint8_t* head, size_t head_bytes,
                           const uint8_t* probes, size_t probe_bytes, size_t most, const pixel_format* only) {
    plan p = make_plan(name, file_size, head, head_bytes, only);
    std::vector<candidate>& candidates = p.candidates;

    // Neighbouring rows, relative to the width whose rows are most alike; a
    // level of luma is added to both, so that flat pictures (all rows alike
    // at many widths) decide nothing.
    double best = -1;
    size_t best_at = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (p.unlikeness[i] >= 0 && (best < 0 || p.unlikeness[i] < best)) {
            best = p.unlikeness[i];
            best_at = i;
        }
    }
    // Noise (random bytes, a cellular automaton) has no picture to tell: its
    // neighbouring rows, even at the best width, are not much more alike
    // than rows far apart. Then the content decides nothing.
    bool informative = false;
    if (best >= 0) {
        const double far = far_unlikeness(candidates[best_at].format, head, head_bytes, candidates[best_at].width);
        informative = far >= 0 && far + 1 >= 2.2 * (best + 1);
    }
    for (size_t i = 0; i < candidates.size() && informative; ++i) {
        if (p.unlikeness[i] < 0) continue;
        double points = -points_per_halving * std::log2((p.unlikeness[i] + 1) / (best + 1));
        // Rows of 2, 3 or 4 times the width hold that many rows side by
        // side, and are nearly as alike as the rows themselves: such a width
        // counts only when its part's rows are clearly less alike (by more
        // than 15%, and by more than two levels of luma, which the rare edges
        // of a flat picture such as bars come to).
        const int width = candidates[i].width;
        for (int parts = 2; parts <= 4; ++parts) {
            const int part = width / parts;
            if (width % parts != 0 || part % 2 != 0 || part < smallest_side) continue;
            const double u = row_unlikeness(candidates[i].format, head, head_bytes, part);
            if (u >= 0 && (u + 1 <= 1.15 * (p.unlikeness[i] + 1) || u <= p.unlikeness[i] + 2)) {
                points = std::min(points, -points_per_halving * std::log2((u + 1) / (best + 1))) - telling_points;
                break;
            }
        }
        candidates[i].points += points;
        candidates[i].evidence += points;
    }

    // v210 widths up to 47 apart share their rows' bytes, and so every
    // likeness. The card SDKs write 0 in the samples of a last group that
    // no pixel has: a width whose last group's unused samples are not 0 in
    // every row is too narrow, and one whose last pixel's luma is 0 in
    // every row reaches into those zeros; one whose last group is the same
    // in every row reaches into the rows' padding. Of the rest, the row the
    // width fills most is the one written (a point).
    for (candidate& c : candidates) {
        if (c.format != pixel_format::v210) continue;
        const size_t stride = static_cast<size_t>(first_row_bytes(c.format, c.width)), rows = head_bytes / stride;
        if (rows < 16) continue;
        const size_t width = static_cast<size_t>(c.width), group = (width - 1) / 6, used = 2 * (width - 6 * group);
        bool unused_zero = true, last_zero = true, padding = true;
        for (size_t r = 0; r < rows; ++r) {
            const uint8_t* row = head + r * stride;
            padding = padding && memcmp(row + 16 * group, head + 16 * group, 16) == 0;
            last_zero = last_zero && luma(c.format, row, width - 1) == 0;
            for (size_t sample = used; sample < 12; ++sample) {
                // A v210 pixel p's Y is its group's sample 2 p + 1: sample s
                // is pixel (s - 1) / 2's Y where s is odd, else chroma, all
                // read as luma_sample reads a pixel's.
                const uint8_t* word = row + 16 * group + 4 * (sample / 3);
                const uint32_t w = static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
                                   static_cast<uint32_t>(word[2]) << 16 | static_cast<uint32_t>(word[3]) << 24;
                unused_zero = unused_zero && (w >> (10 * (sample % 3)) & 0x3FF) == 0;
            }
        }
        const double fill = static_cast<double>(c.width) / (static_cast<double>(stride) / 128 * 48);
        c.points += fill - (unused_zero ? 0 : 2 * telling_points) - (last_zero || padding ? 2 * telling_points : 0);
    }

    // NV16 and I422 alike but for their chroma: its layout tells them
    // apart, and the one it does not fit is not offered.
    for (candidate& c : candidates) {
        if (c.format != pixel_format::nv16 && c.format != pixel_format::i422) continue;
        const int interleaved = chroma_interleaved(head, head_bytes, c.width, c.height);
        if (interleaved < 0) continue;
        c.refused = (interleaved == 1) != (c.format == pixel_format::nv16);
        c.points += telling_points;
        c.evidence += telling_points;
    }

    // Rows one frame apart, for each width relative to its height whose
    // rows a frame apart are most alike: at the right height they are the
    // same rows of the next frame, at a wrong one rows of other parts of the
    // picture.
    std::vector<double> period(candidates.size(), -1);
    size_t range = 0, at = 0;
    for (size_t i : p.probed) {
        double total = 0;
        size_t count = 0;
        const pixel_format f = candidates[i].format;
        const int columns = std::min(candidates[i].width, probe_columns);
        for (int k = 0; k < probe_pairs; ++k, range += 2) {
            const size_t bytes = p.ranges[range].bytes;
            if (at + 2 * bytes > probe_bytes) break;  // not delivered
            const uint8_t* a = probes + at;
            const uint8_t* b = a + bytes;
            for (size_t x = 0; x < static_cast<size_t>(columns); ++x, ++count)
                total += std::abs(luma(f, a, x) - luma(f, b, x));
            at += 2 * bytes;
        }
        if (count > 0) period[i] = total / static_cast<double>(count);
    }
    // v210's widths of the same row bytes and height read the same rows a
    // frame apart: those probed stand for the rest.
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (period[i] >= 0 || candidates[i].format != pixel_format::v210) continue;
        for (size_t j = 0; j < candidates.size() && period[i] < 0; ++j)
            if (period[j] >= 0 && candidates[j].format == pixel_format::v210 && candidates[j].height == candidates[i].height &&
                first_row_bytes(pixel_format::v210, candidates[j].width) == first_row_bytes(pixel_format::v210, candidates[i].width))
                period[i] = period[j];
    }
    std::vector<bool> telling(candidates.size(), false);
    for (size_t i = 0; i < candidates.size() && informative; ++i) {
        if (period[i] < 0) continue;
        double least = period[i], most_unlike = period[i];
        for (size_t j = 0; j < candidates.size(); ++j) {
            if (period[j] < 0 || candidates[j].width != candidates[i].width || candidates[j].format != candidates[i].format)
                continue;
            least = std::min(least, period[j]);
            most_unlike = std::max(most_unlike, period[j]);
        }
        // With no other height to compare, rows a frame apart may still be
        // no more than three times as unlike as neighbouring rows.
        const double reference = p.unlikeness[i] < 0 ? least + 1 : std::min(least + 1, 3 * (p.unlikeness[i] + 1));
        const double points =
            std::clamp(-points_per_halving * std::log2((period[i] + 1) / reference), -most_period_points, 0.0);
        candidates[i].points += points;
        candidates[i].evidence += points;
        // Frames at this height are about the most alike of its width's, not
        // much less alike than neighbouring rows, and clearly more alike than
        // at another height.
        telling[i] = points > -telling_points &&
                     std::log2((most_unlike + 1) / (period[i] + 1)) * points_per_halving >= telling_points;
    }
    // A picture that repeats every h rows also repeats every 2h, 3h...: a
    // multiple of a height whose frames are alike is never better than it
    // by the content (a name or a common size keeps its points), unless
    // its rows a frame apart are clearly more alike (by a tenth): then h is
    // a part of the frame that looks like another, not the frame.
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!telling[i]) continue;
        for (size_t j = 0; j < candidates.size(); ++j) {
            candidate& c = candidates[j];
            if (c.format != candidates[i].format || c.width != candidates[i].width ||
                c.height <= candidates[i].height || c.height % candidates[i].height != 0)
                continue;
            if (period[j] >= 0 && 1.1 * (period[j] + 1) < period[i] + 1) continue;
            const double evidence = std::min(c.evidence, candidates[i].evidence - telling_points);
            c.points += evidence - c.evidence;
            c.evidence = evidence;
        }
    }
    // Several whole frames alike one frame apart are a capture of that size:
    // a single frame of a common size loses what its commonness gave it.
    bool frames_alike = false;
    for (size_t i = 0; i < candidates.size(); ++i) frames_alike = frames_alike || (telling[i] && candidates[i].frames >= 2);
    for (candidate& c : candidates)
        if (frames_alike && c.frames == 1 && !c.named) c.points -= std::min(c.points - c.evidence, common_points + 1);

    candidates.erase(std::remove_if(candidates.begin(), candidates.end(), [](const candidate& c) { return c.refused; }),
                     candidates.end());
    // A fitting size in the name comes first, whatever the content says.
    std::stable_sort(candidates.begin(), candidates.end(), [](const candidate& a, const candidate& b) {
        if (a.fits != b.fits) return a.fits;
        if (a.named != b.named) return a.named;
        return a.points > b.points;
    });

    size_ranking ranking{{}, false};
    // A guess: no fitting name, and another fitting size that the content
    // likes about as well as the first.
    if (!candidates.empty() && !(candidates[0].named && candidates[0].fits)) {
        for (size_t i = 1; i < candidates.size(); ++i)
            if (candidates[i].fits && candidates[i].evidence > candidates[0].evidence - telling_points)
                ranking.guess = true;
    }
    for (size_t i = 0; i < candidates.size() && i < most; ++i)
        ranking.sizes.push_back({candidates[i].format, candidates[i].width, candidates[i].height, candidates[i].points,
                                 candidates[i].fits, candidates[i].named});
    return ranking;
}

long long suggestion_frames(const size_suggestion& s, long long file_size) {
    frame_layout l;
    std::string why;
    if (!make_layout(s.format, s.width, s.height, 0, 0, 0, l, why)) return 0;
    return frames_in_file(l, file_size);
}

size_ranking suggest_capture_sizes(capture& c, bool format_given, pixel_format format, size_t most, std::string& why) {
    const pixel_format* only = format_given ? &format : nullptr;
    const auto read_at = [&](long long at, size_t bytes, uint8_t* out) {
        return seek_capture(c, static_cast<uint64_t>(at)) && read_capture(c, out, bytes) == bytes;
    };
    std::vector<uint8_t> head(static_cast<size_t>(std::min<long long>(c.size, static_cast<long long>(suggest_head_bytes))));
    if (!read_at(0, head.size(), head.data())) {
        why = read_failure(c);
        return {};
    }
    const size_t slash = c.name.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? c.name : c.name.substr(slash + 1);
    const std::vector<byte_range> ranges = size_probes(name, c.size, head.data(), head.size(), only);
    std::vector<uint8_t> probes;
    for (const byte_range& r : ranges) {
        const size_t at = probes.size();
        probes.resize(at + r.bytes);
        if (!read_at(r.offset, r.bytes, probes.data() + at)) {
            why = read_failure(c);
            return {};
        }
    }
    return suggest_sizes(name, c.size, head.data(), head.size(), probes.data(), probes.size(), most, only);
}
