// Ranking frame sizes for a raw capture (see suggest_sizes.h): candidates
// from the name, the common sizes and the content; then points from each
// signal, a phase each; then the order.
#include "inspection/suggest_sizes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "inspection/byte_order.h"
#include "inspection/content_shape.h"
#include "messages.h"
#include "unpack_rows.h"
#include "y4m.h"

namespace {

// Points for each signal. A fitting size in the name is what the person who
// made the file wrote down, and outweighs the rest; a common size that
// divides the file weighs as much as rows twice as alike, one whose last
// frame would be cut short half as much. Likeness a frame apart counts as
// much as likeness of neighbouring rows, but a height loses at most twice a
// common size's points by it. Chroma whose edges lie where the luma's do
// gains up to a common size's points; chroma rows that do not continue,
// and colours outside the gamut, lose as much.
const double named_points = 100, common_points = 10, points_per_halving = 10, most_period_points = 20;
const double short_points = 6, chroma_points = 30, gamut_points = 60;
// Below this much, the content has not told two sizes apart.
const double telling_points = 3;
const int largest_side = 16384, smallest_side = 16;
// Widths whose rows are most alike, each tried with every height that
// divides the file into frames; of any width, the most alike.
const size_t content_widths = 6, alike_width_count = 6;
// Row pairs one frame apart read for each candidate, how many candidates
// at most, and how many pixels of each row (the middle of wider ones).
const int probe_pairs = 12;

const size_t most_probed = 64;
const int probe_columns = 2048;

// Common sizes, the most used in capture work first.
const struct {
    int width, height;
} common_sizes[] = {
    {1920, 1080}, {1280, 720}, {3840, 2160}, {720, 576},  {720, 480},   {640, 480},  {1920, 1200},
    {2560, 1440}, {4096, 2160}, {1440, 1080}, {1280, 1024}, {1024, 768}, {800, 600},  {960, 540},
    {640, 360},   {352, 288},  {320, 240},   {720, 486},   {704, 576},  {704, 480},  {768, 576},
    {1366, 768},  {1600, 1200}, {2048, 1080}, {352, 240},  {176, 144},  {1280, 960},
};
const int common_count = sizeof common_sizes / sizeof common_sizes[0];

struct candidate {
    pixel_format format;
    int width, height;
    double points;     // from the name, the commonness, the content
    double evidence;   // the content's part of them
    bool fits;         // see size_suggestion
    bool named;
    int name_place;    // 1 for the name's first size, 2 its second, ...; 0 unnamed
    long long frames;  // in the file, a last one cut short counted
    long long missing; // bytes the last one lacks
    bool refused;      // the content says it cannot be
    double unlikeness; // of neighbouring rows at the width; -1 unknown
};

// --- The formats ranked -----------------------------------------------------

// The formats the file's bytes can be, from the shape of its words and the
// period of its bytes; where nothing tells, every 8-bit one and RFC 4175,
// the commonest of each kind first.
std::vector<pixel_format> formats_of_content(const uint8_t* head, size_t bytes) {
    using pf = pixel_format;
    const content_shape s = shape_of_content(head, bytes);
    if (s.low_words) {
        // Y210's words alternate luma and chroma as YUY2's bytes do; the
        // others' first plane is all luma.
        const size_t look = std::min<size_t>(bytes, size_t{1} << 20) / 4 * 4;
        std::vector<uint8_t> high(look / 2);
        for (size_t i = 0; i < high.size(); ++i) high[i] = head[2 * i + 1];
        if (diagnose_byte_order(high.data(), high.size(), 1024) == byte_order::y_first) return {pf::y210};
        return {pf::p010, pf::p210, pf::p410};
    }
    if (s.high_words) return {pf::i420p10, pf::i422p10, pf::i444p10, pf::gray10};
    if (s.alpha_bytes) return {pf::ayuv};
    // v210 words of 8-bit samples leave v410's low bits clear too: v210
    // first.
    if (s.v210_words) return {pf::v210};
    if (s.v410_words) return {pf::v410};
    if (s.byte_period == 2) {
        // Where Cb is not told from Cr, both orders, the common one first:
        // their likeness is the same, and the ranking says it guesses.
        bool told = false;
        const packed_order order = diagnose_packed_order(head, bytes / 1024 * 1024, 1024, 512, &told);
        if (order == packed_order::vyuy) return {pf::vyuy};
        if (order == packed_order::yvyu) return {pf::yvyu};
        if (order == packed_order::unknown) return {pf::uyvy, pf::yuy2, pf::vyuy, pf::yvyu};
        const bool luma_odd = order == packed_order::uyvy;
        if (told) return {luma_odd ? pf::uyvy : pf::yuy2};
        return luma_odd ? std::vector<pixel_format>{pf::uyvy, pf::vyuy} : std::vector<pixel_format>{pf::yuy2, pf::yvyu};
    }
    if (s.byte_period == 3) return {pf::v308};
    if (s.byte_period == 4) return {pf::ayuv};
    if (s.byte_period == 5) return {pf::uyvp};
    const std::vector<pixel_format> planes = {pf::i420, pf::nv12, pf::i422, pf::nv16, pf::i444,
                                              pf::nv24, pf::gray, pf::yv12, pf::nv21};
    if (s.byte_period == 1) return planes;
    std::vector<pixel_format> all = {pf::uyvy};
    all.insert(all.end(), planes.begin(), planes.end());
    all.push_back(pf::v308);
    all.push_back(pf::uyvp);
    return all;
}

std::vector<pixel_format> formats_to_rank(const std::string& name, const uint8_t* head, size_t bytes,
                                          const pixel_format* only) {
    pixel_format named = pixel_format::uyvy;
    if (only != nullptr) return {*only};
    if (format_in_name(name, named)) return {named};
    return formats_of_content(head, bytes);
}

// --- Candidates ---------------------------------------------------------------

long long frame_bytes(pixel_format f, int width, int height) {
    return static_cast<long long>(layout_at(f, width, height).frame_bytes);
}

// A frame's bytes a row, all planes (two rows' worth halved, as 4:2:0 needs
// an even height): the rows of a whole number of frames.
long long bytes_per_row(pixel_format f, int width) { return frame_bytes(f, width, 2) / 2; }

bool plausible_shape(long long width, long long height) {
    return width >= smallest_side && height >= smallest_side && width <= largest_side && height <= largest_side &&
           width <= 4 * height && height <= 4 * width;
}

// `place`: the size's place in the file's name (1 the first), 0 for none.
void add(std::vector<candidate>& candidates, long long file_size, pixel_format f, int width, int height, double points,
         int place = 0) {
    const bool named = place > 0;
    for (candidate& c : candidates) {
        if (c.format == f && c.width == width && c.height == height) {
            c.points += points;
            if (named && !c.named) c.name_place = place;
            c.named = c.named || named;
            return;
        }
    }
    const frame_layout l = layout_at(f, width, height);
    if (l.frame_bytes == 0 && !named) return;
    bool whole = true;
    const long long frames = l.frame_bytes > 0 ? frames_in_file(l, file_size, &whole) : 0;
    const long long missing = whole || l.frame_bytes == 0 ? 0 : frames * static_cast<long long>(l.frame_bytes) - file_size;
    candidates.push_back({f, width, height, points, 0, l.frame_bytes > 0, named, place, frames, missing, false, -1});
}

// Every "<digits>x<digits>" in the name (x or X), in order: the first
// counts most, and comes first. A size that no layout of a format takes (an odd width at
// 4:2:2) is none of its candidates; one under 16 pixels a side is one that
// cannot fit.
void add_named_sizes(std::vector<candidate>& out, const std::string& name, long long file_size,
                     const std::vector<pixel_format>& formats) {
    int found = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != 'x' && name[i] != 'X') continue;
        size_t start = i;
        while (start > 0 && isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
        size_t end = i + 1;
        while (end < name.size() && isdigit(static_cast<unsigned char>(name[end]))) ++end;
        if (start == i || end == i + 1 || i - start > 5 || end - i - 1 > 5) continue;
        const int width = atoi(name.substr(start, i - start).c_str());
        const int height = atoi(name.substr(i + 1, end - i - 1).c_str());
        if (width < 1 || width > largest_side || height < 1 || height > largest_side) continue;
        ++found;
        for (const pixel_format f : formats)
            if (layout_at(f, width, height).frame_bytes > 0)
                add(out, file_size, f, width, height, named_points / found, found);
    }
    for (candidate& c : out) c.fits = c.fits && c.width >= smallest_side && c.height >= smallest_side;
}

// The heights at a width of which the file holds whole frames, one or more.
void add_whole_frames(std::vector<candidate>& out, long long file_size, pixel_format f, int width, bool single) {
    const long long row = bytes_per_row(f, width);
    if (row == 0 || file_size % row != 0) return;
    const long long rows = file_size / row;
    for (long long frames = single ? 1 : 2; frames <= (single ? 1 : rows / smallest_side); ++frames)
        if (rows % frames == 0 && plausible_shape(width, rows / frames) && frame_bytes(f, width, static_cast<int>(rows / frames)) > 0)
            add(out, file_size, f, width, static_cast<int>(rows / frames), 0);
}

// Whether two formats' first planes hold the same samples the same way
// (the planar 8-bit formats' Y planes, say): their unpackers read the same
// luma from the same bytes.
bool same_first_plane(pixel_format a, pixel_format b) {
    if (a == b) return true;
    if (run_pixels(a) != run_pixels(b) || first_plane_bytes(a, 12) != first_plane_bytes(b, 12)) return false;
    uint8_t bytes[96];
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    const uint8_t* planes[most_planes] = {bytes, bytes + 32, bytes + 64};
    uint16_t ya[12], yb[12];
    plain_unpack16(a)(planes, 12, 0, ya, nullptr, nullptr);
    plain_unpack16(b)(planes, 12, 0, yb, nullptr, nullptr);
    return std::equal(ya, ya + 12, yb);
}

// Neighbouring rows' unlikeness at a width (row_unlikeness), once for each
// width and each kind of first plane: formats whose first planes read alike
// share it.
class row_likeness {
  public:
    row_likeness(const uint8_t* head, size_t bytes) : head_(head), bytes_(bytes) {}
    double at(pixel_format f, int width) {
        size_t kind = 0;
        while (kind < kinds_.size() && !same_first_plane(kinds_[kind], f)) ++kind;
        if (kind == kinds_.size()) kinds_.push_back(f);
        const auto key = std::make_pair(kind, width);
        const auto found = known_.find(key);
        if (found != known_.end()) return found->second;
        return known_[key] = row_unlikeness(kinds_[kind], head_, bytes_, width);
    }

  private:
    const uint8_t* head_;
    size_t bytes_;
    std::vector<pixel_format> kinds_;
    std::map<std::pair<size_t, int>, double> known_;
};

// Common sizes of which the file holds whole frames; and, at the widths
// the content likes (or whose rows are as alike as theirs: a flat picture's
// are at many widths), those whose last frame would be cut short, where the
// file holds half a frame at least.
void add_common_sizes(std::vector<candidate>& out, long long file_size, const std::vector<pixel_format>& formats,
                      const std::vector<std::vector<int>>& liked, row_likeness& rows) {
    for (size_t k = 0; k < formats.size(); ++k) {
        const pixel_format f = formats[k];
        double best = -1;
        for (const int width : liked[k]) {
            const double u = rows.at(f, width);
            if (u >= 0 && (best < 0 || u < best)) best = u;
        }
        const auto likes = [&](int width) {
            if (std::find(liked[k].begin(), liked[k].end(), width) != liked[k].end()) return true;
            const double u = best < 0 ? -1 : rows.at(f, width);
            return u >= 0 && u <= best + 1;
        };
        for (int i = 0; i < common_count; ++i) {
            const int width = common_sizes[i].width, height = common_sizes[i].height;
            const long long frame = frame_bytes(f, width, height);
            if (frame <= 0) continue;
            const double points = common_points + double(common_count - i) / common_count;
            if (file_size % frame == 0) add(out, file_size, f, width, height, points);
            else if (2 * file_size >= frame && likes(width)) add(out, file_size, f, width, height, points / 2);
        }
    }
}

// The widths of format f whose rows are `bytes` long.
std::vector<int> widths_of_row(pixel_format f, size_t bytes) {
    std::vector<int> out;
    for (int width = smallest_side; width <= largest_side; ++width)
        if (natural_row_bytes(f, width) == bytes && layout_at(f, width, 2).frame_bytes > 0) out.push_back(width);
    return out;
}

// The widths of format f whose planes after the first have rows `bytes`
// long.
std::vector<int> widths_of_chroma_row(pixel_format f, size_t bytes) {
    std::vector<int> out;
    const frame_layout l = layout_at(f, 64, 2);
    for (int p = 1; p < l.planes; ++p) {
        // The plane's rows in proportion to the first's.
        const double ratio = static_cast<double>(l.row_bytes[p]) / static_cast<double>(l.row_bytes[0]);
        const int guess = static_cast<int>(static_cast<double>(bytes) / ratio / static_cast<double>(l.row_bytes[0]) * 64);
        for (int width = std::max(smallest_side, guess - 4); width <= std::min(largest_side, guess + 4); ++width) {
            const frame_layout w = layout_at(f, width, 2);
            if (w.frame_bytes > 0 && w.row_bytes[p] == bytes && std::find(out.begin(), out.end(), width) == out.end())
                out.push_back(width);
        }
    }
    return out;
}

// The widths that the content likes best for format f: of those that
// divide the file into rows, and of any; with the widths of the same row
// bytes (v210's, up to 47 apart, read alike) and those whose other planes'
// rows are as long (NV24's half as wide: most of its bytes are chroma rows).
std::vector<int> liked_widths(pixel_format f, long long file_size, const std::vector<int>& alike, row_likeness& rows) {
    std::vector<int> widths;
    for (int width = smallest_side; width <= largest_side; ++width) {
        const long long row = bytes_per_row(f, width);
        if (row > 0 && file_size % row == 0) widths.push_back(width);
    }
    for (const int width : alike)
        if (layout_at(f, width, 2).frame_bytes > 0) widths.push_back(width);
    std::vector<std::pair<double, int>> liked;
    for (const int width : widths) {
        const double u = rows.at(f, width);
        if (u >= 0) liked.push_back({u, width});
    }
    std::sort(liked.begin(), liked.end());
    liked.erase(std::unique(liked.begin(), liked.end()), liked.end());
    if (liked.size() > content_widths) liked.resize(content_widths);
    std::vector<int> out;
    for (const auto& w : liked) {
        const size_t bytes = natural_row_bytes(f, w.second);
        for (const std::vector<int>& more : {widths_of_row(f, bytes), widths_of_chroma_row(f, bytes)})
            for (const int width : more)
                if (std::find(out.begin(), out.end(), width) == out.end()) out.push_back(width);
    }
    return out;
}

// Of each format, the widths the content likes best (by first planes that
// read alike, the widths of any size only once).
std::vector<std::vector<int>> content_widths_of(long long file_size, const uint8_t* head, size_t bytes,
                                                const std::vector<pixel_format>& formats, row_likeness& rows) {
    std::vector<std::pair<pixel_format, std::vector<int>>> alike;
    std::vector<std::vector<int>> out;
    for (const pixel_format f : formats) {
        size_t same = 0;
        while (same < alike.size() && !same_first_plane(alike[same].first, f)) ++same;
        if (same == alike.size()) alike.push_back({f, alike_widths(f, head, bytes, alike_width_count)});
        out.push_back(liked_widths(f, file_size, alike[same].second, rows));
    }
    return out;
}

// At each liked width, every height that divides its rows into frames, one
// or more; where none does, the height at which the head repeats (at the
// width or a step either side).
void add_content_sizes(std::vector<candidate>& out, long long file_size, const uint8_t* head, size_t bytes,
                       const std::vector<pixel_format>& formats, const std::vector<std::vector<int>>& liked) {
    for (size_t k = 0; k < formats.size(); ++k) {
        for (const int width : liked[k]) {
            const size_t before = out.size();
            add_whole_frames(out, file_size, formats[k], width, true);
            add_whole_frames(out, file_size, formats[k], width, false);
            if (out.size() > before) continue;
            // A smooth picture's rows are nearly as alike a pixel off: the
            // neighbouring widths' frames are tried too.
            const int step = 1 << format_sampling(formats[k]).shift_x;
            for (const int w : {width, width - step, width + step}) {
                if (w != width && std::find(liked[k].begin(), liked[k].end(), w) != liked[k].end()) continue;
                const int height = repeating_height(formats[k], w, head, bytes);
                if (height > 0 && plausible_shape(w, height)) {
                    add(out, file_size, formats[k], w, height, 0);
                    break;
                }
            }
        }
    }
}

// How unlike neighbouring rows are at each candidate's width: of the first
// plane's rows in the first frame, over the rows that every candidate of
// that width whose first plane reads alike takes for its first plane (the
// least of their heights). A longer plane may hold rows of chroma, whose
// likeness is no luma's; the height is the periods' question, not the rows'.
void unlikeness_of_widths(std::vector<candidate>& candidates, const uint8_t* head, size_t bytes) {
    for (candidate& c : candidates) {
        int rows = c.height;
        for (const candidate& other : candidates)
            if (other.width == c.width && other.height < rows && other.height >= smallest_side &&
                same_first_plane(other.format, c.format))
                rows = other.height;
        c.unlikeness = plane_row_unlikeness(layout_at(c.format, c.width, rows), head, bytes);
    }
}

// --- The plan: candidates, and the ranges to read ------------------------------

struct plan {
    explicit plan(const uint8_t* head, size_t bytes) : rows(head, bytes) {}
    row_likeness rows;                   // of the head
    std::vector<pixel_format> formats;   // the formats ranked
    std::vector<candidate> candidates;
    std::vector<size_t> probed;          // candidates with rows one frame apart to read
    std::vector<byte_range> ranges;      // what to read after the head, in order
};

// Rows one frame apart, for candidates of two frames or more (the rows a
// last frame cut short holds count): named sizes first, then those of the
// widths whose rows are most alike, in the order they were found.
void plan_period_probes(plan& p) {
    std::vector<size_t> order;
    for (size_t i = 0; i < p.candidates.size(); ++i)
        if (p.candidates[i].frames >= 2) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const candidate &x = p.candidates[a], &y = p.candidates[b];
        if (x.named != y.named) return x.named;
        const double ux = x.unlikeness < 0 ? 1e9 : x.unlikeness, uy = y.unlikeness < 0 ? 1e9 : y.unlikeness;
        return ux < uy;
    });
    if (order.size() > most_probed) order.resize(most_probed);
    std::sort(order.begin(), order.end());
    for (const size_t i : order) {
        const candidate& c = p.candidates[i];
        p.probed.push_back(i);
        const frame_layout l = layout_at(c.format, c.width, c.height);
        const int columns = std::min(c.width, probe_columns), first_column = (c.width - columns) / 2 / 2 * 2;
        for (int k = 0; k < probe_pairs; ++k) {
            const long long f = k * (c.frames - 1) / probe_pairs;
            const int r = static_cast<int>((2LL * k + 1) * c.height / (2 * probe_pairs));
            for (const long long frame : {f, f + 1})
                ranges_of_pixels(l, frame * static_cast<long long>(l.frame_bytes), first_column, columns, r, true,
                                 p.ranges);
        }
    }
}

// The rows of each candidate's first frame that its chroma is read from,
// where the head does not hold them.
void plan_chroma_probes(plan& p, size_t head_bytes) {
    size_t planned = 0;
    for (const candidate& c : p.candidates) {
        const frame_layout l = layout_at(c.format, c.width, c.height);
        if (l.sampling.components != 3 || l.frame_bytes <= head_bytes || planned == most_probed) continue;
        ++planned;
        for (int k = 0; k < chroma_spots; ++k) {
            int x = 0, y = 0;
            chroma_spot(l, k, x, y);
            for (const int row : {y, y + chroma_step})
                ranges_of_pixels(l, 0, x, chroma_spot_pixels + chroma_step, row, false, p.ranges);
        }
        if (l.planes > 1) p.ranges.push_back({static_cast<long long>(l.plane_offset[1]), std::min<size_t>(l.frame_bytes - l.plane_offset[1], 65536)});
    }
}

plan make_plan(const std::string& name, long long file_size, const uint8_t* head, size_t head_bytes,
               const pixel_format* only) {
    plan p(head, head_bytes);
    p.formats = formats_to_rank(name, head, head_bytes, only);
    add_named_sizes(p.candidates, name, file_size, p.formats);
    const std::vector<std::vector<int>> liked = content_widths_of(file_size, head, head_bytes, p.formats, p.rows);
    add_common_sizes(p.candidates, file_size, p.formats, liked, p.rows);
    add_content_sizes(p.candidates, file_size, head, head_bytes, p.formats, liked);
    unlikeness_of_widths(p.candidates, head, head_bytes);
    plan_period_probes(p);
    plan_chroma_probes(p, head_bytes);
    // Ranges wholly in the head need no read.
    p.ranges.erase(std::remove_if(p.ranges.begin(), p.ranges.end(),
                                  [&](const byte_range& r) {
                                      return r.offset < 0 || r.offset + static_cast<long long>(r.bytes) > file_size ||
                                             r.offset + static_cast<long long>(r.bytes) <= static_cast<long long>(head_bytes);
                                  }),
                   p.ranges.end());
    return p;
}

// The head and the probes' bytes, as parts of the file.
file_view view_of(long long file_size, const uint8_t* head, size_t head_bytes, const std::vector<byte_range>& ranges,
                  const uint8_t* probes, size_t probe_bytes) {
    file_view v{file_size, {{0, head, head_bytes}}};
    size_t at = 0;
    for (const byte_range& r : ranges) {
        if (at + r.bytes > probe_bytes) break;  // not delivered
        v.parts.push_back({r.offset, probes + at, r.bytes});
        at += r.bytes;
    }
    return v;
}

// --- Points from the content ------------------------------------------------

// How unlike rows far apart are at a width, rows of other parts of the
// picture: the most unlike of three lags of about a third, a half and three
// fifths of the head, which cannot all be whole numbers of frames of a
// capture whose frames are alike; -1 when unknown.
double far_unlikeness(pixel_format f, const uint8_t* head, size_t bytes, int width) {
    const size_t rows = bytes / natural_row_bytes(f, width);
    if (rows < 16) return -1;
    double far = -1;
    for (const size_t lag : {rows * 29 / 100, rows * 43 / 100, rows * 61 / 100})
        far = std::max(far, row_unlikeness(f, head, bytes, width, lag));
    return far;
}

// Neighbouring rows, relative to the width whose rows are most alike; a
// level of luma is added to both, so that flat pictures (all rows alike at
// many widths) decide nothing. True when the content tells widths apart:
// noise (random bytes, a cellular automaton) has no picture, and its
// neighbouring rows, even at the best width, are not much more alike than
// rows far apart, nor than at the other widths.
bool score_rows(std::vector<candidate>& candidates, const uint8_t* head, size_t bytes, row_likeness& rows) {
    std::vector<double> unlikeness;
    double best = -1;
    size_t best_at = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        unlikeness.push_back(candidates[i].unlikeness);
        if (unlikeness[i] >= 0 && (best < 0 || unlikeness[i] < best)) best = unlikeness[i], best_at = i;
    }
    if (best < 0) return false;
    const double far = far_unlikeness(candidates[best_at].format, head, bytes, candidates[best_at].width);
    // Widths that share their rows' bytes (v210's, padded to 128 bytes)
    // count once.
    std::vector<double> others;
    std::vector<std::pair<pixel_format, size_t>> strides;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const std::pair<pixel_format, size_t> stride{candidates[i].format,
                                                     natural_row_bytes(candidates[i].format, candidates[i].width)};
        if (unlikeness[i] < 0 || std::find(strides.begin(), strides.end(), stride) != strides.end()) continue;
        strides.push_back(stride);
        others.push_back(unlikeness[i]);
    }
    std::sort(others.begin(), others.end());
    const double middle = others[others.size() / 2];
    const bool informative = (far >= 0 && far + 1 >= 2.2 * (best + 1)) || middle + 1 >= 4 * (best + 1);
    for (size_t i = 0; i < candidates.size() && informative; ++i) {
        if (unlikeness[i] < 0) continue;
        double points = -points_per_halving * std::log2((unlikeness[i] + 1) / (best + 1));
        // Rows of 2, 3 or 4 times the width hold that many rows side by
        // side, and are nearly as alike as the rows themselves: such a width
        // counts only when its part's rows are clearly less alike (by more
        // than 15%, and by more than two levels of luma, which the rare edges
        // of a flat picture such as bars come to).
        const int width = candidates[i].width;
        for (int parts = 2; parts <= 4; ++parts) {
            const int part = width / parts;
            if (width % parts != 0 || part < smallest_side || layout_at(candidates[i].format, part, 2).frame_bytes == 0)
                continue;
            const double u = rows.at(candidates[i].format, part);
            if (u >= 0 && (u + 1 <= 1.15 * (unlikeness[i] + 1) || u <= unlikeness[i] + 2)) {
                points = std::min(points, -points_per_halving * std::log2((u + 1) / (best + 1))) - telling_points;
                break;
            }
        }
        candidates[i].points += points;
        candidates[i].evidence += points;
    }
    return informative;
}

// Formats whose runs hold more pixels than a pair (v210's six) give widths
// up to a run apart rows of the same bytes, and so every likeness. Writers
// leave 0 in the samples of a last run that no pixel has: a width whose
// last run's unused samples are not 0 in every row is too narrow, and one
// whose last pixel's luma is 0 in every row reaches into those zeros; one
// whose last run is the same in every row of a picture whose rows differ
// reaches into the rows' padding.
// Of the rest, the row the width fills most is the one written (a point).
struct last_run {
    bool unused_zero, last_zero, same;
};
last_run last_run_of(pixel_format f, int width, const uint8_t* head, size_t bytes) {
    const int run = run_pixels(f), first = (width - 1) / run * run;
    const size_t stride = natural_row_bytes(f, width), rows = bytes / stride;
    const size_t at = first_plane_bytes(f, static_cast<size_t>(first));
    const size_t run_bytes = first_plane_bytes(f, static_cast<size_t>(first + run)) - at;
    // The row read as one of the whole run, for the samples past the width.
    const frame_layout l = layout_at(f, first + run, 1);
    last_run out = {true, true, true};
    bool rows_differ = false;
    for (size_t r = 0; r < rows; ++r) {
        const uint8_t* row = head + r * stride;
        out.same = out.same && memcmp(row + at, head + at, run_bytes) == 0;
        rows_differ = rows_differ || memcmp(row, head, at) != 0;
        const file_view one_row{static_cast<long long>(stride), {{0, row, stride}}};
        for (int x = width - 1; x < first + run; ++x) {
            pixel_samples s;
            if (!samples_at(l, one_row, 0, x, 0, false, s)) continue;
            if (x == width - 1) out.last_zero = out.last_zero && s.y == 0;
            else out.unused_zero = out.unused_zero && s.y == 0 && (x % 2 != 0 || (s.cb == 0 && s.cr == 0));
        }
    }
    // Rows all the same (bars) say nothing of their padding.
    out.same = out.same && rows_differ;
    return out;
}

void score_run_padding(std::vector<candidate>& candidates, const uint8_t* head, size_t bytes) {
    for (candidate& c : candidates) {
        if (run_pixels(c.format) <= 2) continue;
        const size_t stride = natural_row_bytes(c.format, c.width);
        if (stride == 0 || bytes / stride < 16) continue;
        const last_run r = last_run_of(c.format, c.width, head, bytes);
        const std::vector<int> alike = widths_of_row(c.format, stride);
        const double fill = alike.empty() ? 1 : static_cast<double>(c.width) / alike.back();
        c.points += fill - (r.unused_zero ? 0 : 2 * telling_points) - (r.last_zero || r.same ? 2 * telling_points : 0);
    }
}

// Chroma read at each candidate's layout: planes or interleaved as the
// bytes are, or refused; points for edges where the luma's are, lost for
// rows that do not continue and for colours outside the gamut. A packed
// format's chroma lies where its width puts it, whatever the height: its
// colours only count.
void score_chroma(std::vector<candidate>& candidates, const file_view& v) {
    for (candidate& c : candidates) {
        const frame_layout l = layout_at(c.format, c.width, c.height);
        if (l.frame_bytes == 0 || l.sampling.components != 3) continue;
        const int interleaved = chroma_interleaved(l, v, 0);
        if (interleaved >= 0 && l.planes > 1) c.refused = c.refused || (interleaved == 1) != (l.planes == 2);
        const chroma_fit fit = fit_of_chroma(l, v, 0);
        if (!fit.known) continue;
        // (Rows more alike than columns are a picture of upright edges.)
        const double layout = l.planes == 1 ? 0
                                            : chroma_points * std::max(0.0, fit.alignment) -
                                                  chroma_points * std::max(0.0, std::log2(fit.rows_ratio) - 1);
        const double points = layout - gamut_points * fit.outside;
        c.points += points;
        c.evidence += points;
    }
}

// Rows one frame apart, for each width relative to its height whose rows
// a frame apart are most alike: at the right height they are the same rows
// of the next frame, at a wrong one rows of other parts of the picture.
std::vector<double> frame_periods(const plan& p, const file_view& v) {
    std::vector<double> period(p.candidates.size(), -1);
    for (const size_t i : p.probed) {
        const candidate& c = p.candidates[i];
        const frame_layout l = layout_at(c.format, c.width, c.height);
        const int columns = std::min(c.width, probe_columns), first_column = (c.width - columns) / 2 / 2 * 2;
        double total = 0;
        size_t count = 0;
        for (int k = 0; k < probe_pairs; ++k) {
            const long long f = k * (c.frames - 1) / probe_pairs;
            const int r = static_cast<int>((2LL * k + 1) * c.height / (2 * probe_pairs));
            const long long a = f * static_cast<long long>(l.frame_bytes), b = a + static_cast<long long>(l.frame_bytes);
            for (int x = first_column; x < first_column + columns; ++x) {
                pixel_samples one, two;
                if (!samples_at(l, v, a, x, r, true, one) || !samples_at(l, v, b, x, r, true, two)) break;
                total += std::abs(one.y - two.y);
                ++count;
            }
        }
        if (count > 0) period[i] = total / static_cast<double>(count);
    }
    return period;
}

// Points from rows a frame apart; true for the candidates whose rows a
// frame apart are about the most alike of their width's, not much less alike
// than neighbouring rows, and clearly more alike than at another height.
std::vector<bool> score_periods(std::vector<candidate>& candidates, const std::vector<double>& period) {
    std::vector<bool> telling(candidates.size(), false);
    for (size_t i = 0; i < candidates.size(); ++i) {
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
        const double neighbours = candidates[i].unlikeness;
        const double reference = neighbours < 0 ? least + 1 : std::min(least + 1, 3 * (neighbours + 1));
        // Less than the telling points is a picture that moves, not a
        // wrong height.
        double points =
            std::clamp(-points_per_halving * std::log2((period[i] + 1) / reference), -most_period_points, 0.0);
        if (points > -telling_points) points = 0;
        candidates[i].points += points;
        candidates[i].evidence += points;
        telling[i] = points > -telling_points &&
                     std::log2((most_unlike + 1) / (period[i] + 1)) * points_per_halving >= telling_points;
    }
    return telling;
}

// A picture that repeats every h rows also repeats every 2h, 3h...: a
// multiple of a height whose frames are alike is never better than it by
// the content (a name or a common size keeps its points), unless its rows a
// frame apart are clearly more alike (by a tenth): then h is a part of the
// frame that looks like another, not the frame. A frame of another width
// that holds several such frames (four of 320 x 180 make one of 640 x 360)
// would hold copies of one picture: it loses as much as a common size wins. And several whole frames
// alike one frame apart are a capture of that size: a single frame of a
// common size loses what its commonness gave it.
void prefer_the_period(std::vector<candidate>& candidates, const std::vector<double>& period,
                       const std::vector<bool>& telling) {
    const auto frame = [](const candidate& c) { return frame_bytes(c.format, c.width, c.height); };
    std::vector<bool> repeats(candidates.size(), false);  // holds several frames of a telling one's
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!telling[i]) continue;
        for (size_t j = 0; j < candidates.size(); ++j) {
            candidate& c = candidates[j];
            const long long mine = frame(candidates[i]), theirs = frame(c);
            if (theirs <= mine || theirs % mine != 0) continue;
            if (c.format != candidates[i].format || c.width != candidates[i].width) {
                repeats[j] = repeats[j] || !telling[j];
                continue;
            }
            if (c.height % candidates[i].height != 0) continue;
            if (period[j] >= 0 && 1.1 * (period[j] + 1) < period[i] + 1) continue;
            const double evidence = std::min(c.evidence, candidates[i].evidence - telling_points);
            c.points += evidence - c.evidence;
            c.evidence = evidence;
        }
    }
    for (size_t j = 0; j < candidates.size(); ++j) {
        if (!repeats[j]) continue;
        candidates[j].points -= common_points + telling_points;
        candidates[j].evidence -= common_points + telling_points;
    }
    bool frames_alike = false;
    for (size_t i = 0; i < candidates.size(); ++i)
        frames_alike = frames_alike || (telling[i] && candidates[i].frames - (candidates[i].missing > 0) >= 2);
    for (candidate& c : candidates)
        if (frames_alike && c.frames == 1 && !c.named) c.points -= std::min(c.points - c.evidence, common_points + 1);
}

// A last frame cut short is a capture stopped early, which a name's size
// or the content must say: a size the file ends well on is likelier, and
// one of which the file holds a whole frame at least likelier still.
void score_short_frames(std::vector<candidate>& candidates) {
    for (candidate& c : candidates) {
        if (c.missing == 0 || c.named) continue;
        // Less than a frame: not one whole frame to hold the size up.
        c.points -= c.frames == 1 ? 2 * short_points : short_points;
    }
}

// --- The order ------------------------------------------------------------------

// A fitting size in the name comes first, whatever the content says, the
// name's first size before its others; then the points. A guess: no fitting name, and another fitting size (or format)
// that the content likes about as well as the first.
size_ranking ranked(std::vector<candidate> candidates, size_t most) {
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(), [](const candidate& c) { return c.refused; }),
                     candidates.end());
    std::stable_sort(candidates.begin(), candidates.end(), [](const candidate& a, const candidate& b) {
        if (a.fits != b.fits) return a.fits;
        if (a.named != b.named) return a.named;
        if (a.name_place != b.name_place) return a.name_place < b.name_place;
        return a.points > b.points;
    });
    size_ranking ranking{{}, false, false, ""};
    if (!candidates.empty() && !(candidates[0].named && candidates[0].fits)) {
        for (size_t i = 1; i < candidates.size(); ++i)
            if (candidates[i].fits && candidates[i].evidence > candidates[0].evidence - telling_points)
                ranking.guess = true;
    }
    for (size_t i = 0; i < candidates.size() && i < most; ++i) {
        const candidate& c = candidates[i];
        ranking.sizes.push_back({c.format, c.width, c.height, c.points, c.fits, c.named, c.frames, c.missing});
    }
    return ranking;
}

// A YUV4MPEG2 stream: its header's format and size, certain.
size_ranking header_ranking(const uint8_t* head, size_t head_bytes, long long file_size) {
    size_ranking ranking{{}, false, true, ""};
    y4m_stream s;
    frame_layout l;
    if (!read_y4m_header(head, head_bytes, s, ranking.why) ||
        !make_layout(s.format, s.width, s.height, 0, static_cast<long long>(s.frame_line_bytes),
                     static_cast<long long>(s.header_bytes), l, ranking.why))
        return ranking;
    bool whole = true;
    const long long frames = frames_in_file(l, file_size, &whole);
    long long missing = 0;
    uint64_t start = 0;
    if (!whole && frame_start(l, static_cast<uint64_t>(frames - 1), start))
        missing = static_cast<long long>(start + l.frame_bytes) - file_size;
    ranking.sizes.push_back({s.format, s.width, s.height, 0, true, true, frames, missing});
    return ranking;
}

}  // namespace

std::vector<byte_range> size_probes(const std::string& name, long long file_size, const uint8_t* head,
                                    size_t head_bytes, const pixel_format* only) {
    if (file_size <= 0 || is_y4m(head, head_bytes)) return {};
    return make_plan(name, file_size, head, head_bytes, only).ranges;
}

size_ranking suggest_sizes(const std::string& name, long long file_size, const uint8_t* head, size_t head_bytes,
                           const uint8_t* probes, size_t probe_bytes, size_t most, const pixel_format* only) {
    if (file_size <= 0) return {{}, false, false, ""};
    if (is_y4m(head, head_bytes)) return header_ranking(head, head_bytes, file_size);
    plan p = make_plan(name, file_size, head, head_bytes, only);
    const file_view v = view_of(file_size, head, head_bytes, p.ranges, probes, probe_bytes);
    std::vector<candidate>& candidates = p.candidates;
    const bool informative = score_rows(candidates, head, head_bytes, p.rows);
    score_run_padding(candidates, head, head_bytes);
    score_chroma(candidates, v);
    if (informative) {
        const std::vector<double> period = frame_periods(p, v);
        prefer_the_period(candidates, period, score_periods(candidates, period));
    }
    score_short_frames(candidates);
    return ranked(candidates, most);
}

size_ranking suggest_capture_sizes(capture& c, bool format_given, pixel_format format, size_t most, std::string& why) {
    const pixel_format* only = format_given ? &format : nullptr;
    if (c.size == 0) {
        why = empty_input_message(c.name);
        return {};
    }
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
    size_ranking ranking = suggest_sizes(name, c.size, head.data(), head.size(), probes.data(), probes.size(), most, only);
    if (!ranking.why.empty()) why = c.name + " is " + ranking.why;
    return ranking;
}
