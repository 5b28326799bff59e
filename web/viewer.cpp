// The browser page's WebAssembly module: a frame's bytes in, its pixels and
// figures out, through the converter's own row conversion and the
// library's reading of every format, so that every sample is what
// uyvy2ppm and uyvyprobe write. The page's worker owns the files; this
// module owns the buffers that it keeps from frame to frame (each slot's
// frame as read, in its canonical form, and its RGBA pixels; a saved image
// while one is taken; the file's start while sizes are suggested), each
// sized to the last frame, with a record of each frame it holds. Every
// export checks its arguments against those records and one size guard,
// and answers null to what it cannot do.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "inspection/byte_order.h"
#include "inspection/inspect.h"
#include "inspection/planes.h"
#include "inspection/scopes.h"
#include "inspection/suggest_sizes.h"
#include "kernels/canonical_spans.h"
#include "kernels/figure_kernels.h"
#include "layout/canonical.h"
#include "layout/captures.h"
#include "measures/compare.h"
#include "measures/pairing.h"
#include "measures/ssim.h"
#include "messages.h"
#include "read_dimension.h"
#include "reports/images.h"
#include "reports/reports.h"
#include "y4m.h"

#if defined(__wasm__)
#define EXPORT(name) extern "C" __attribute__((export_name(#name)))
#else
#define EXPORT(name) extern "C"  // built natively for the tests
#endif

// The most bytes one buffer may take: the address space, or less where a
// build asks (the native tests take wasm32's).
#ifndef VIEWER_MOST_BYTES
#define VIEWER_MOST_BYTES SIZE_MAX
#endif

namespace {

struct buffer {
    uint8_t* data;
    size_t size;
};

// What a slot holds: the frame's bytes as read, its canonical form (or
// none, where the bytes are that form), its RGBA pixels once converted,
// and the record of what was put there. Every export but frame_buffer and
// record_frame takes a slot and works from its record, so that no export
// trusts a size the page gives it twice.
struct frame_record {
    frame_layout layout;       // how its bytes lie (after its header)
    const yuv_matrix* matrix;  // of its conversion
    size_t delivered;          // bytes of the frame that arrived
    bool converted;            // canonical and rgba hold its form and pixels
    canonical_frame canonical;
    bool order_known;   // order holds its bytes' order, once looked at
    order_answer order;
};
struct slot_buffers {
    buffer bytes, canonical, rgba;
    bool recorded;
    frame_record record;
};
// A's and B's frames on screen; those of a walk through the whole capture,
// which leaves the frames on screen as they are; and the difference of A
// and B for the inspector (see difference_frame in compare.h).
enum slot_name { slot_a, slot_b, slot_walk_a, slot_walk_b, slot_difference, slot_count };
slot_buffers slots[slot_count] = {};

// The start of each capture (A's, then B's): a YUV4MPEG2 stream's header is
// read from it.
buffer starts[2] = {};
size_t start_bytes[2] = {};

buffer image = {}, text = {}, head = {}, probes = {}, view = {}, scope = {}, scope_counts = {};
buffer same_depth[2] = {};         // A's and B's canonical forms at the depth of both, where theirs is lower
size_t image_length = 0;           // of the image in the image buffer
frame_difference last_comparison;  // of the last call of compare
comparison_summary walk;           // of the walk's comparisons since walk_begin
ssim_map shown_map = {};           // of A's and B's frames on screen, since ssim_image
std::string answer;                // the last text an export returned: JSON, a CSV row or a message

// A buffer of `size` bytes or more. The one held is kept while it is large
// enough and not four times too large; otherwise it is given back before a
// new one is taken, so that one large frame after another reuses the same
// memory, and a small one after a large one lets the large one go. Null
// when memory cannot grow so far.
uint8_t* sized(buffer& b, size_t size) {
    if (b.data != nullptr && b.size >= size && b.size / 4 <= size) return b.data;
    free(b.data);
    b.data = static_cast<uint8_t*>(malloc(size > 0 ? size : 1));
    b.size = b.data != nullptr ? size : 0;
    return b.data;
}

void release(buffer& b) {
    free(b.data);
    b = {};
}

// What a canvas, and the module's memory beside it, can hold: browsers draw
// at most 32767 pixels a side and 2^28 pixels in all; a frame's buffers
// here take up to 16 bytes a pixel (its bytes as read, up to 4, its
// canonical form, 4, RGBA, 4, and the views and the difference beside
// them), which wasm32's 4 GiB must hold.
const int largest_side = 16384;
const uint64_t most_pixels = uint64_t{1} << 27;

// The one size guard: a frame size whose every buffer fits in memory and in
// size_t, so that nothing made of a frame of this size wraps, on wasm32 too.
bool holdable(int width, int height) {
    if (width <= 0 || height <= 0 || width > largest_side || height > largest_side) return false;
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    return pixels <= most_pixels && pixels <= static_cast<uint64_t>(VIEWER_MOST_BYTES) / 16;
}

void forget(int slot) {
    slots[slot].recorded = false;
    // The difference and the SSIM's map are made of A's and B's frames.
    if (slot == slot_a || slot == slot_b) {
        slots[slot_difference].recorded = false;
        release_map(shown_map);
    }
}

// The record of a frame slot, or null when it holds none.
const frame_record* record_of(int slot) {
    return slot >= 0 && slot < slot_count && slots[slot].recorded ? &slots[slot].record : nullptr;
}

// The record of a converted frame, or null.
const frame_record* converted(int slot) {
    const frame_record* r = record_of(slot);
    return r != nullptr && r->converted ? r : nullptr;
}

const yuv_matrix* matrix_of(int number) {
    return number == 601 ? &bt601_matrix : number == 709 ? &bt709_matrix : nullptr;
}

bool format_of(int number, pixel_format& out) {
    if (number < 0 || number >= pixel_format_count) return false;
    out = static_cast<pixel_format>(number);
    return true;
}

std::string too_large(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height) + " is too large to show here: at most " +
           std::to_string(largest_side) + " pixels a side and " + std::to_string(most_pixels) +
           " pixels in all (uyvy2ppm itself converts it)";
}

std::string text_of(size_t bytes) {
    return text.data != nullptr && bytes < text.size ? std::string(reinterpret_cast<const char*>(text.data), bytes)
                                                     : std::string();
}

const char* answered(const std::string& s) {
    answer = s;
    return answer.c_str();
}

}  // namespace

// The slots' names and numbers, as JSON, for the page.
EXPORT(slot_names) const char* slot_names() {
    return "{\"a\": 0, \"b\": 1, \"walk_a\": 2, \"walk_b\": 3, \"difference\": 4}";
}

// The formats, in the order of their numbers, as JSON: [{"name", "depth",
// "swab"}], "swab" the format whose bytes are these with each byte pair
// swapped (as dd conv=swab makes them), or null.
EXPORT(formats) const char* formats() {
    std::string out = "[";
    for (int f = 0; f < pixel_format_count; ++f) {
        const pixel_format format = static_cast<pixel_format>(f);
        pixel_format swab;
        const bool has_swab = byte_swapped_format(format, swab);
        out += std::string(f ? ", " : "") + "{\"name\": \"" + format_name(format) + "\", \"depth\": " +
               std::to_string(format_depth(format)) + ", \"swab\": " +
               (has_swab ? "\"" + std::string(format_name(swab)) + "\"" : std::string("null")) + "}";
    }
    return answered(out + "]");
}

// The format a file's name gives (its extension or words: "cap.v210",
// "cam_yuy2.raw"), name_bytes of it in the text buffer: its number, or -1.
EXPORT(format_in_name) int format_in_file_name(size_t name_bytes) {
    pixel_format f;
    return format_in_name(text_of(name_bytes), f) ? static_cast<int>(f) : -1;
}

// Room for the first bytes of capture `file` (0 A, 1 B), `size` of them,
// which the page fills: a YUV4MPEG2 stream's header is read from them.
EXPORT(start_buffer) uint8_t* start_buffer(int file, size_t size) {
    if (file < 0 || file > 1 || size > y4m_most_header_bytes + y4m_most_frame_line_bytes) return nullptr;
    start_bytes[file] = 0;
    uint8_t* out = sized(starts[file], size);
    if (out != nullptr) start_bytes[file] = size;
    return out;
}
EXPORT(start_size) size_t start_size() { return y4m_most_header_bytes + y4m_most_frame_line_bytes; }

namespace {

const char* refused(const std::string& why) { return answered("{\"refusal\": " + json_string(why) + "}"); }

// The layout of capture `file` (0 A, 1 B) as the options give it, for a file
// of `size` bytes named `name`: false, with the converter's or the
// library's message, where there is none.
bool plan_layout(int file, const layout_options& o, long long size, const std::string& name, frame_layout& l,
                 std::string& why) {
    bool is_stream = false;
    if (!layout_from_start(name, size, starts[file].data, start_bytes[file], o, is_stream, l, why))
        return why = "uyvy2ppm: " + why, false;
    if (!holdable(l.width, l.height)) return why = too_large(l.width, l.height), false;
    if (size <= static_cast<long long>(l.file_header + l.frame_header)) {
        const std::string x = l.format == pixel_format::uyvy ? "" : format_name(l.format);
        why = "uyvy2ppm: " + short_input_message(name, 0, static_cast<long long>(l.frame_bytes), l.width, l.height,
                                                 x.empty() ? nullptr : x.c_str());
        return false;
    }
    return true;
}

// The options of A, laid out as asked: false, with the message, where the
// size cannot be a frame's.
bool options_of_a(int file, pixel_format f, int width, int height, double stride, double frame_header,
                  double file_header, layout_options& o, std::string& why) {
    const bool y4m = is_y4m(starts[file].data, start_bytes[file]);
    if (!y4m && (width <= 0 || height <= 0)) return why = "uyvy2ppm: usage: uyvy2ppm <width> <height> [yuvfile]", false;
    if (!y4m && width % 2 != 0 && format_sampling(f).shift_x == 1)
        return why = "uyvy2ppm: " + odd_width_message(width), false;
    if (!y4m && !holdable(width, height)) return why = too_large(width, height), false;
    o.format_given = true;
    o.format = f;
    o.width = width;
    o.height = height;
    o.stride = static_cast<long long>(stride);
    o.frame_header = static_cast<long long>(frame_header);
    o.file_header = static_cast<long long>(file_header);
    return true;
}

const char* plan_answer(const frame_layout& l, long long size) {
    bool whole = true;
    const long long frames = frames_in_file(l, size, &whole);
    char plan[384];
    snprintf(plan, sizeof plan,
             "{\"format\": \"%s\", \"depth\": %d, \"width\": %d, \"height\": %d, \"stride\": %.0f, "
             "\"frame_bytes\": %.0f, \"first\": %.0f, \"step\": %.0f, \"frames\": %lld, \"whole\": %s}",
             format_name(l.format), l.depth, l.width, l.height, static_cast<double>(l.stride[0]),
             static_cast<double>(l.frame_bytes),
             static_cast<double>(l.file_header + l.frame_header), static_cast<double>(l.frame_header + l.frame_bytes),
             frames, whole ? "true" : "false");
    return answered(plan);
}

}  // namespace

// How the frames of capture A lie, read as format (its number) at width x
// height, with the stride and headers given (0 for none), for a file of
// file_size bytes named by the text buffer's name_bytes: as JSON,
// {"format", "depth", "width", "height", "stride" (the first plane's),
// "frame_bytes", "first" (where frame 1's bytes start), "step" (from one
// frame's bytes to the next's), "frames", "whole" (whether the file holds
// whole frames)}; or {"refusal": the converter's or the library's message}.
// A YUV4MPEG2 stream's layout is its header's, which the size and format
// must match.
EXPORT(frame_plan)
const char* frame_plan(int format, int width, int height, double stride, double frame_header, double file_header,
                       double file_size, size_t name_bytes) {
    pixel_format f;
    if (!format_of(format, f)) return nullptr;
    layout_options o;
    frame_layout l;
    std::string why;
    const long long size = static_cast<long long>(file_size);
    if (!options_of_a(0, f, width, height, stride, frame_header, file_header, o, why) ||
        !plan_layout(0, o, size, text_of(name_bytes), l, why))
        return refused(why);
    return plan_answer(l, size);
}

// How the frames of capture B lie where it is compared with A (A's options
// as frame_plan takes them, A's file of a_size bytes), by the library's one
// rule for B: format_b the format asked for B, or -1 for none (B's name's,
// else A's). The text buffer's name_bytes hold A's name, a NUL, B's name.
// As frame_plan's JSON, or {"refusal"} (where B cannot be read so, or its
// frames are of another size or chroma sampling than A's).
EXPORT(frame_plan_b)
const char* frame_plan_b(int format_b, int format, int width, int height, double stride, double frame_header,
                         double file_header, double a_size, double b_size, size_t name_bytes) {
    pixel_format f;
    b_options asked;
    if (!format_of(format, f) || (format_b >= 0 && !format_of(format_b, asked.format))) return nullptr;
    asked.format_given = format_b >= 0;
    const std::string names = text_of(name_bytes);
    const size_t nul = names.find('\0');
    const std::string name_a = names.substr(0, nul), name_b = nul == std::string::npos ? "" : names.substr(nul + 1);
    layout_options oa;
    frame_layout la, lb;
    std::string why;
    if (!options_of_a(0, f, width, height, stride, frame_header, file_header, oa, why) ||
        !plan_layout(0, oa, static_cast<long long>(a_size), name_a, la, why))
        return refused(why);
    const long long size = static_cast<long long>(b_size);
    const layout_options ob = layout_of_b(la, is_y4m(starts[0].data, start_bytes[0]), asked, name_b);
    if (!plan_layout(1, ob, size, name_b, lb, why)) return refused(why);
    why = size_mismatch(name_a, la, name_b, lb);
    if (!why.empty()) return refused(why);
    return plan_answer(lb, size);
}

// Room for a frame of `size` bytes in slot `slot` (A, B or a walk's), which
// the page then fills and records; null when memory cannot grow so far.
// The slot's record is forgotten.
EXPORT(frame_buffer) uint8_t* frame_buffer(int slot, size_t size) {
    if (slot < 0 || slot >= slot_difference || size > VIEWER_MOST_BYTES) return nullptr;
    forget(slot);
    return sized(slots[slot].bytes, size);
}

// Gives a slot's buffers back.
EXPORT(release_frame) void release_frame(int slot) {
    if (slot < 0 || slot >= slot_difference) return;
    forget(slot);
    release(slots[slot].bytes);
    release(slots[slot].canonical);
    release(slots[slot].rgba);
    if (slot == slot_a || slot == slot_b) {
        release(slots[slot_difference].canonical);
        release(slots[slot_difference].rgba);
        for (buffer& b : same_depth) release(b);
    }
}

// Records the frame in slot `slot`: of format (its number), width x height
// at the stride given (0 for the format's own), of which the first
// `delivered` bytes of its buffer arrived (its header not among them), to
// be converted under the matrix (601 or 709). False for a layout or size
// this module cannot hold, or more bytes than the frame has or the buffer
// holds.
EXPORT(record_frame)
int record_frame(int slot, int format, int width, int height, double stride, size_t delivered, int matrix) {
    if (slot < 0 || slot >= slot_difference) return 0;
    slot_buffers& s = slots[slot];
    forget(slot);
    pixel_format f;
    const yuv_matrix* m = matrix_of(matrix);
    frame_layout l;
    std::string why;
    if (!format_of(format, f) || m == nullptr || !holdable(width, height) ||
        !make_layout(f, width, height, static_cast<long long>(stride), 0, 0, l, why) || delivered > l.frame_bytes ||
        delivered > s.bytes.size)
        return 0;
    s.record = {l, m, delivered, false, {}, false, {packed_order::unknown, false, nullptr}};
    s.recorded = true;
    return 1;
}

// Records the frame (as record_frame) and converts it: its pixels as RGBA
// (alpha 255), width x height of them, its canonical form made beside them;
// null for a frame it cannot record or when memory cannot grow so far.
EXPORT(convert_frame)
uint8_t* convert_frame(int slot, int format, int width, int height, double stride, size_t delivered, int matrix) {
    if (!record_frame(slot, format, width, height, stride, delivered, matrix)) return nullptr;
    slot_buffers& s = slots[slot];
    frame_record& f = s.record;
    const size_t line = 4 * static_cast<size_t>(width);
    uint8_t* out = sized(s.rgba, line * static_cast<size_t>(height));
    uint8_t* form = sized(s.canonical, canonical_frame_bytes(width, height, f.layout.depth, f.layout.sampling));
    if (out == nullptr || form == nullptr) return nullptr;
    const whole_frame frame = {&f.layout, s.bytes.data, delivered};
    if (!make_canonical_frame(frame, f.layout.depth, form, f.canonical)) return nullptr;
    // The conversion, row by row from the canonical form.
    for (int r = 0; r < height; ++r)
        span_rgba(span_of_frame(f.canonical, r, 0, width), out + line * static_cast<size_t>(r), *f.matrix);
    f.converted = true;
    return out;
}

// The binary PPM image that uyvyprobe convert writes for the frame
// recorded in slot `slot` (image_size() bytes of it): maxval 255, or 65535
// with `deep` (two bytes a sample, big-endian); for UYVY and BT.601 at 8
// bits, uyvy2ppm's. Null for a slot without one or when memory cannot grow
// so far.
EXPORT(frame_ppm) uint8_t* frame_ppm(int slot, int deep) {
    const frame_record* f = slot < slot_difference ? record_of(slot) : nullptr;
    if (f == nullptr) return nullptr;
    const std::string header = pnm_header('6', f->layout.width, f->layout.height, deep ? 65535 : 255);
    const size_t line = ppm_row_bytes(f->layout.width, deep != 0);
    const size_t size = header.size() + line * static_cast<size_t>(f->layout.height);
    uint8_t* out = sized(image, size);
    if (out == nullptr) return nullptr;
    image_length = size;
    memcpy(out, header.data(), header.size());
    const bool done = ppm_rows({&f->layout, slots[slot].bytes.data, f->delivered}, *f->matrix, deep != 0,
                               [&](int r, const uint8_t* rgb) {
                                   memcpy(out + header.size() + line * static_cast<size_t>(r), rgb, line);
                                   return true;
                               });
    return done ? out : nullptr;
}

// The binary PGM of the Y (1), Cb (2) or Cr (3) plane of the converted
// frame in slot A or B, in its codes (see plane_pgm in planes.h;
// image_size() bytes of it); null for what it cannot make.
EXPORT(frame_pgm) uint8_t* frame_pgm(int slot, int channel) {
    const frame_record* f = slot == slot_a || slot == slot_b ? converted(slot) : nullptr;
    if (f == nullptr || channel < 1 || channel > 3) return nullptr;
    const plane_channel which = static_cast<plane_channel>(channel);
    const size_t size = plane_pgm_bytes(f->canonical, which);
    uint8_t* out = size == 0 ? nullptr : sized(image, size);
    if (out == nullptr) return nullptr;
    plane_pgm(f->canonical, which, out);
    image_length = size;
    return out;
}

EXPORT(image_size) size_t image_size() { return image_length; }

// Gives the saved image's memory back once the page has taken its copy.
EXPORT(release_image) void release_image() { release(image); }

// The converter's reports of the frame recorded in slot `slot`, of a file
// of file_size bytes named by the text buffer's name_bytes that holds
// whole frames or not: that the file is not a whole number of frames, then
// that the frame is cut short, each on a line of its own; empty for
// neither, null for a slot without a frame.
EXPORT(frame_reports) const char* frame_reports(int slot, double file_size, int whole, size_t name_bytes) {
    const frame_record* f = slot < slot_difference ? record_of(slot) : nullptr;
    if (f == nullptr) return nullptr;
    const std::string name = text_of(name_bytes);
    const frame_layout& l = f->layout;
    std::string out;
    if (!whole)
        out += "uyvy2ppm: " +
               frame_size_warning(name, static_cast<long long>(file_size), static_cast<long long>(l.frame_bytes)) + "\n";
    if (f->delivered < l.frame_bytes)
        out += "uyvy2ppm: " + short_input_message(name, static_cast<long long>(f->delivered),
                                                  static_cast<long long>(l.frame_bytes), l.width, l.height,
                                                  l.format == pixel_format::uyvy ? nullptr : format_name(l.format)) +
               "\n";
    return answered(out);
}

// The figures of A's frame (slot `a`: slot_a or slot_walk_a) against B's
// (the slot after it), both recorded at one size (their formats may
// differ: they are compared at the higher depth), for frame `frame`: as
// JSON (see compare.h); comparison_row() then gives them as a CSV row.
// Null for other slots, frames not recorded or of other sizes, or when
// memory cannot be had. With `ssim` 0 the SSIM is left out (the
// benchmark's measure of its cost). A walk's comparison adds to the
// walk's summary (see walk_begin). Under A's matrix.
//
// compare_begin, compare_rows and compare_end make the same a part of the
// frame at a time, so that a caller may look at its messages between
// parts: begin (false where compare would be null), the rows `from` to
// `to` (any parts that cover the frame once), then the figures.
namespace {
bool compared_pair(int a) {
    if (a != slot_a && a != slot_walk_a) return false;
    const frame_record *fa = record_of(a), *fb = record_of(a + 1);
    return fa != nullptr && fb != nullptr && fa->layout.width == fb->layout.width &&
           fa->layout.height == fb->layout.height;
}
bool compared_rows(int a, int from, int to) {
    const frame_record &fa = slots[a].record, &fb = slots[a + 1].record;
    return add_rows_difference({&fa.layout, slots[a].bytes.data, fa.delivered},
                               {&fb.layout, slots[a + 1].bytes.data, fb.delivered},
                               region_in_frame({}, fa.layout.width, fa.layout.height, fa.layout.sampling), *fa.matrix,
                               from, to,
                               last_comparison);
}
}  // namespace

EXPORT(compare_begin) int compare_begin(int a, int ssim) {
    if (!compared_pair(a)) return 0;
    last_comparison = no_difference(slots[a].record.layout, slots[a + 1].record.layout);
    last_comparison.with_ssim = ssim != 0;
    return 1;
}

EXPORT(compare_rows) int compare_rows(int a, int from, int to) {
    return compared_pair(a) && compared_rows(a, from, to) ? 1 : 0;
}

EXPORT(compare_end) const char* compare_end(int a, double frame) {
    if (!compared_pair(a)) return nullptr;
    if (a == slot_walk_a) add_to_summary(walk, static_cast<long long>(frame), last_comparison);
    return answered(comparison_json(static_cast<long long>(frame), last_comparison));
}

EXPORT(compare) const char* compare(int a, double frame, int ssim) {
    if (!compare_begin(a, ssim) || !compared_rows(a, 0, slots[a].record.layout.height)) return nullptr;
    return compare_end(a, frame);
}

// The last comparison as a row of the CSV, after its header where `header`
// asks (a walk's first row).
EXPORT(comparison_row) const char* comparison_row(double frame, int header) {
    answer = header ? comparison_csv_header(last_comparison.with_ssim) : "";
    answer += comparison_csv_row(static_cast<long long>(frame), last_comparison);
    return answer.c_str();
}

// A's frames with a partner in B at the offset, of captures of frames_a
// and frames_b frames: {"first", "last", "count"}.
EXPORT(frames_in_common) const char* frames_in_common_json(double frames_a, double frames_b, double offset) {
    const common_frames c = frames_in_common(static_cast<long long>(frames_a), static_cast<long long>(frames_b),
                                             static_cast<long long>(offset));
    return answered("{\"first\": " + std::to_string(c.first) + ", \"last\": " + std::to_string(c.last) +
                    ", \"count\": " + std::to_string(c.count) + "}");
}

// A walk through every frame in common: walk_begin() starts its summary,
// and walk_summary() gives it as JSON, as uyvyprobe compare --json's last
// line for the same captures (see summary_json and captures_json in
// reports.h): of A and B's frames, whether each holds whole frames, and B's
// offset.
EXPORT(walk_begin) void walk_begin() { walk = comparison_summary(); }
EXPORT(walk_summary)
const char* walk_summary(double frames_a, double frames_b, int whole_a, int whole_b, double offset) {
    const long long fa = static_cast<long long>(frames_a), fb = static_cast<long long>(frames_b);
    const long long by = static_cast<long long>(offset);
    const unpaired_frames unpaired = frames_without_partner(fa, fb, 1, 0, by, walk.frames);
    const unpaired_frames missing = frames_missing_at_end(fa, fb, pair_frames(1, 0, by).first, 0, by, walk.frames);
    return answered(summary_json(walk, fa, fb, captures_json(whole_a != 0, whole_b != 0, by, unpaired, missing)));
}

namespace {
// A's and B's frames on screen, both converted at one size; false otherwise.
bool pair_converted() {
    const frame_record *a = converted(slot_a), *b = converted(slot_b);
    return a != nullptr && b != nullptr && a->layout.width == b->layout.width &&
           a->layout.height == b->layout.height;
}

size_t pixels_of(const frame_record& f) {
    return static_cast<size_t>(f.layout.width) * static_cast<size_t>(f.layout.height);
}
}  // namespace

// The difference view of A's and B's frames on screen (see compare.h), as
// many RGBA pixels; null when they are not both converted at one size, for
// a gain outside 1 to 255 (255 already shows every difference whole), or
// when memory cannot grow so far.
EXPORT(difference_image) uint8_t* difference_image(int gain) {
    if (!pair_converted() || gain < 1 || gain > 255) return nullptr;
    const size_t pixels = pixels_of(slots[slot_a].record);
    uint8_t* out = sized(view, 4 * pixels);
    if (out != nullptr) difference_rgba(slots[slot_a].rgba.data, slots[slot_b].rgba.data, pixels, gain, out);
    return out;
}

// The split view of A's and B's frames on screen: A's pixels left of
// column `at`, B's from it on, as many RGBA pixels; null when they are not
// both converted at one size, or when memory cannot grow so far.
EXPORT(split_image) uint8_t* split_image(int at) {
    if (!pair_converted()) return nullptr;
    const frame_record& a = slots[slot_a].record;
    const size_t width = static_cast<size_t>(a.layout.width);
    const size_t left = 4 * static_cast<size_t>(std::min(std::max(at, 0), a.layout.width)), line = 4 * width;
    uint8_t* out = sized(view, 4 * pixels_of(a));
    if (out == nullptr) return nullptr;
    for (size_t r = 0; r < static_cast<size_t>(a.layout.height); ++r) {
        memcpy(out + r * line, slots[slot_a].rgba.data + r * line, left);
        memcpy(out + r * line + left, slots[slot_b].rgba.data + r * line + left, line - left);
    }
    return out;
}

// The SSIM's map of A's and B's frames on screen (see map_ssim in ssim.h),
// as many RGBA pixels, grey by each window's SSIM; null when they are not
// both converted at one size, or when memory cannot grow so far.
EXPORT(ssim_image) uint8_t* ssim_image() {
    release_map(shown_map);
    if (!pair_converted()) return nullptr;
    const frame_record &a = slots[slot_a].record, &b = slots[slot_b].record;
    if (!map_ssim({&a.layout, slots[slot_a].bytes.data, a.delivered}, {&b.layout, slots[slot_b].bytes.data, b.delivered},
                  shown_map))
        return nullptr;
    uint8_t* out = sized(view, 4 * pixels_of(a));
    if (out != nullptr) ssim_map_rgba(shown_map, a.layout.width, a.layout.height, out);
    return out;
}

// The window of the SSIM's map drawn at pixel (x, y) of the frames on
// screen: {"x", "y" (its first column and row), "ssim" (six decimals)};
// null without a map, or off the frame.
EXPORT(ssim_window) const char* ssim_window(int x, int y) {
    const frame_record* a = converted(slot_a);
    if (shown_map.windows == nullptr || a == nullptr || x < 0 || y < 0 || x >= a->layout.width ||
        y >= a->layout.height)
        return nullptr;
    const int column = map_column(shown_map, x), row = map_row(shown_map, y);
    char window[96];
    snprintf(window, sizeof window, "{\"x\": %d, \"y\": %d, \"ssim\": %.6f}", 4 * column, 4 * row,
             static_cast<double>(shown_map.windows[static_cast<size_t>(row) * static_cast<size_t>(shown_map.columns) +
                                                    static_cast<size_t>(column)]));
    return answered(window);
}

namespace {
// A converted frame's canonical form at `depth` (its own or higher): its
// own, or one made anew in `memory`. False when memory cannot be had.
bool at_depth(int slot, int depth, buffer& memory, canonical_frame& out) {
    const frame_record& f = slots[slot].record;
    if (f.canonical.depth == depth) return out = f.canonical, true;
    uint8_t* form = sized(memory, canonical_frame_bytes(f.layout.width, f.layout.height, depth, f.layout.sampling));
    return form != nullptr &&
           make_canonical_frame({&f.layout, slots[slot].bytes.data, f.delivered}, depth, form, out);
}
}  // namespace

// Makes the difference of A and B, both converted at one size, at the
// higher of their depths, over the pixels both hold, into the difference
// slot, for the exports below: the rows of it whole in both, or -1 for
// frames not converted at one size or when memory cannot grow so far.
EXPORT(difference_capture) double difference_capture() {
    slots[slot_difference].recorded = false;
    if (!pair_converted()) return -1;
    const frame_record &a = slots[slot_a].record, &b = slots[slot_b].record;
    const int depth = common_depth(a.layout, b.layout);
    canonical_frame ca, cb;
    if (!at_depth(slot_a, depth, same_depth[0], ca) || !at_depth(slot_b, depth, same_depth[1], cb)) return -1;
    slot_buffers& d = slots[slot_difference];
    uint8_t* form = sized(d.canonical, canonical_frame_bytes(a.layout.width, a.layout.height, depth, a.layout.sampling));
    uint8_t* rgba = sized(d.rgba, 4 * pixels_of(a));
    if (form == nullptr || rgba == nullptr) return -1;
    d.record = a;
    difference_frame(ca, cb, slots[slot_a].rgba.data, slots[slot_b].rgba.data, form, rgba, d.record.canonical);
    d.record.converted = true;
    d.recorded = true;
    return static_cast<double>(d.record.canonical.arrival.whole_rows);
}

// The inspector's figures of the converted frame in slot `slot` (A, B or
// the difference) over the region x, y, w, h (see region_in_frame; w or h
// 0 for the whole frame): statistics() as JSON (see inspect.h; of the
// difference slot, those of A - B, see inspect_difference), histograms()
// the histograms of the same region. Null for a slot without a converted
// frame, or a region outside it.
namespace {
const frame_record* inspected(int slot) {
    return slot == slot_a || slot == slot_b || slot == slot_difference ? converted(slot) : nullptr;
}
frame_region region_of(const frame_record& f, int x, int y, int w, int h) {
    return region_in_frame({x, y, w, h}, f.layout.width, f.layout.height, f.layout.sampling);
}
}  // namespace

EXPORT(statistics) const char* statistics(int slot, int x, int y, int w, int h) {
    const frame_record* f = inspected(slot);
    if (f == nullptr) return nullptr;
    const frame_region region = region_of(*f, x, y, w, h);
    if (region.width == 0) return nullptr;
    if (slot == slot_difference) {
        // Recorded only while A and B are the frames it was made of.
        const int depth = f->canonical.depth;
        canonical_frame ca, cb;
        if (!at_depth(slot_a, depth, same_depth[0], ca) || !at_depth(slot_b, depth, same_depth[1], cb)) return nullptr;
        return answered(difference_statistics_json(
            inspect_difference(ca, cb, slots[slot_a].rgba.data, slots[slot_b].rgba.data, region)));
    }
    return answered(
        statistics_json(inspect_frame({&f->layout, slots[slot].bytes.data, f->delivered}, region, *f->matrix)));
}

EXPORT(histograms) const char* histograms(int slot, int x, int y, int w, int h) {
    static frame_histograms counts;
    const frame_record* f = inspected(slot);
    if (f == nullptr) return nullptr;
    const frame_region region = region_of(*f, x, y, w, h);
    if (region.width == 0) return nullptr;
    histograms_of(f->canonical, slots[slot].rgba.data, region, counts);
    return answered(histograms_json(counts));
}

// A scope of the converted frame in slot `slot` over the region (as
// statistics takes them): kind 0 waveform, 1 parade, 2 vectorscope (see
// scopes.h). RGBA, scope_columns or 256 wide and 256 high; null for a slot
// without a converted frame, a region outside it, or another kind.
EXPORT(scope_image) uint8_t* scope_image(int slot, int x, int y, int w, int h, int kind) {
    const frame_record* f = inspected(slot);
    if (f == nullptr || kind < 0 || kind > 2) return nullptr;
    const frame_region region = region_of(*f, x, y, w, h);
    if (region.width == 0) return nullptr;
    const size_t pixels = static_cast<size_t>(scope_columns) * scope_levels;  // the largest
    uint8_t* out = sized(scope, 4 * pixels);
    uint8_t* counts = sized(scope_counts, 4 * pixels);
    if (out == nullptr || counts == nullptr) return nullptr;
    draw_scope(static_cast<scope_kind>(kind), f->canonical, slots[slot].rgba.data, region,
               reinterpret_cast<uint32_t*>(counts), out);
    return out;
}

// The map of the pixels out of gamut in the converted frame of slot A or B
// (see clip_map in inspect.h): `gamut` 0 by EBU R 103, 1 exactly those the
// conversion limited. Width x height RGBA; null for a slot without a
// converted frame, another gamut, or when memory cannot grow so far.
EXPORT(clip_overlay) uint8_t* clip_overlay(int slot, int gamut) {
    const frame_record* f = slot == slot_a || slot == slot_b ? converted(slot) : nullptr;
    if (f == nullptr || gamut < 0 || gamut > 1) return nullptr;
    uint8_t* out = sized(view, 4 * pixels_of(*f));
    if (out == nullptr) return nullptr;
    clip_map(f->canonical, slots[slot].rgba.data, *f->matrix, gamut == 0 ? gamut_check::r103 : gamut_check::exact, out);
    return out;
}

EXPORT(scope_width) int scope_width(int kind) { return kind == 2 ? 256 : scope_columns; }

// The vectorscope's targets and skin-tone line for colour bars of BT.601
// (standard 601) or BT.709 (709), as JSON (see scopes.h); null for another.
EXPORT(vectorscope_targets) const char* vectorscope_targets(int standard) {
    if (standard != 601 && standard != 709) return nullptr;
    return answered(vectorscope_targets_json(standard == 709 ? colour_standard::bt709 : colour_standard::bt601));
}

// A plane or field of the converted frame in slot A or B (see planes.h):
// channel 0 rgb, 1 y, 2 cb, 3 cr; field 0 both, 1 top, 2 bottom. RGBA,
// width x field_rows pixels; null for a slot without a converted frame,
// other channels or fields, or when memory cannot grow so far.
EXPORT(plane_image) uint8_t* plane_image(int slot, int channel, int field) {
    const frame_record* f = slot == slot_a || slot == slot_b ? converted(slot) : nullptr;
    if (f == nullptr || channel < 0 || channel > 3 || field < 0 || field > 2) return nullptr;
    const frame_field which = static_cast<frame_field>(field);
    const size_t line = 4 * static_cast<size_t>(f->layout.width);
    uint8_t* out = sized(view, line * static_cast<size_t>(field_rows(which, f->layout.height)));
    if (out == nullptr) return nullptr;
    plane_view(f->canonical, slots[slot].rgba.data, static_cast<plane_channel>(channel), which, out);
    return out;
}

// The pixel at (x, y) of the converted frame in slot A or B: {"cb", "y",
// "cr" (its Y and the Cb and Cr that cover it, in codes at the frame's
// depth; null where they did not arrive, and grey's Cb and Cr), "r", "g",
// "b" (as converted), "depth"}; null for a slot without a converted frame,
// or off the frame.
EXPORT(pixel_at) const char* pixel_at(int slot, int x, int y) {
    const frame_record* f = slot == slot_a || slot == slot_b ? converted(slot) : nullptr;
    if (f == nullptr || x < 0 || y < 0 || x >= f->layout.width || y >= f->layout.height) return nullptr;
    const canonical_frame& c = f->canonical;
    std::string samples = "\"cb\": null, \"y\": null, \"cr\": null";
    if (x < canonical_pixels_arrived(c, y)) {
        with_canonical_rows(c, [&](auto row_of) {
            const auto row = row_of(y);
            const size_t at = static_cast<size_t>(x);
            const bool grey = c.sampling.components == 1;
            samples = "\"cb\": " + (grey ? std::string("null") : std::to_string(row.cb_of(at))) +
                      ", \"y\": " + std::to_string(row.y(at)) +
                      ", \"cr\": " + (grey ? std::string("null") : std::to_string(row.cr_of(at)));
        });
    }
    const uint8_t* p = slots[slot].rgba.data + 4 * (static_cast<size_t>(y) * static_cast<size_t>(f->layout.width) +
                                                    static_cast<size_t>(x));
    return answered("{" + samples + ", \"r\": " + std::to_string(p[0]) + ", \"g\": " + std::to_string(p[1]) +
                    ", \"b\": " + std::to_string(p[2]) + ", \"depth\": " + std::to_string(c.depth) + "}");
}

// The packed order of the bytes of the frame recorded in slot A or B, as
// the file holds them, and what mends it for a capture read as it is, of
// the path given by the text buffer's name_bytes: {"order", "fix",
// "rewrite"} (see packed_order_json in reports.h), looked at once a frame;
// null for a slot without a frame or of a format other than the 8-bit
// packed ones.
EXPORT(packed_order_of) const char* packed_order_of(int slot, size_t name_bytes) {
    if (slot != slot_a && slot != slot_b) return nullptr;
    if (record_of(slot) == nullptr) return nullptr;
    frame_record& f = slots[slot].record;
    if (f.layout.planes != 1 || f.layout.depth != 8) return nullptr;
    if (!f.order_known) {
        f.order = order_of_frame(slots[slot].bytes.data, f.delivered, f.layout);
        f.order_known = true;
    }
    return answered(order_answer_json(f.order, f.layout.format, text_of(name_bytes)));
}

// Room for a text of `size` bytes (UTF-8), and its closing NUL: a file
// name, a typed number for read_dimension.
EXPORT(text_buffer) char* text_buffer(size_t size) {
    if (size >= VIEWER_MOST_BYTES / 2) return nullptr;
    char* data = reinterpret_cast<char*>(sized(text, size + 1));
    if (data != nullptr) data[size] = '\0';
    return data;
}

// The number in the text buffer as uyvy2ppm reads its width and height.
EXPORT(read_dimension) int read_dimension_of_text() {
    return text.data != nullptr ? read_dimension(reinterpret_cast<const char*>(text.data)) : 0;
}

// The suggestions read the file twice: its first bytes, then the ranges
// that probes() lists (see suggest_sizes.h). Each has a buffer here.
EXPORT(head_buffer) uint8_t* head_buffer(size_t size) { return sized(head, size); }
EXPORT(probe_buffer) uint8_t* probe_buffer(size_t size) { return sized(probes, size); }
EXPORT(head_bytes) size_t head_bytes() { return suggest_head_bytes; }

// The ranges to read for a file of this name (name_bytes of it in the text
// buffer) and size, whose first head_size bytes are in the head buffer: the
// count, then offset and length of each, as doubles (offsets pass 4 GiB).
// None for a YUV4MPEG2 stream, whose header says its size.
EXPORT(probes) const double* probe_ranges(size_t name_bytes, double file_size, size_t head_size) {
    static std::vector<double> listed;
    if (head_size > head.size || name_bytes >= text.size) return nullptr;
    listed.assign(1, 0);
    const std::vector<byte_range> ranges =
        size_probes(text_of(name_bytes), static_cast<long long>(file_size), head.data, head_size);
    listed[0] = static_cast<double>(ranges.size());
    for (const byte_range& r : ranges) {
        listed.push_back(static_cast<double>(r.offset));
        listed.push_back(static_cast<double>(r.bytes));
    }
    return listed.data();
}

// Ranks (format, width, height) from the name, the size, the head and the
// probes' bytes (probe_size of them, in the order probes() listed), as
// size_ranking_json gives them (reports.h); or {"refusal": why} where the
// file cannot be read (a YUV4MPEG2 header of another colour space).
EXPORT(suggest) const char* suggest(size_t name_bytes, double file_size, size_t head_size, size_t probe_size) {
    if (head_size > head.size || probe_size > probes.size || name_bytes >= text.size) return nullptr;
    const std::string name = text_of(name_bytes);
    enum { most = 8 };
    const size_ranking ranking =
        suggest_sizes(name, static_cast<long long>(file_size), head.data, head_size, probes.data, probe_size, most);
    if (!ranking.why.empty()) return answered("{\"refusal\": " + json_string("uyvy2ppm: " + name + " is " + ranking.why) + "}");
    return answered(size_ranking_json(ranking));
}

// Gives the sample's memory back once the suggestions are made.
EXPORT(release_samples) void release_samples() {
    release(head);
    release(probes);
}

// The bytes the module holds in buffers of its own, for the page to show.
EXPORT(held_bytes) double held_bytes() {
    double held = 0;
    for (const slot_buffers& s : slots) held += static_cast<double>(s.bytes.size + s.canonical.size + s.rgba.size);
    for (const buffer* b : {&image, &text, &head, &probes, &view, &scope, &scope_counts, &starts[0], &starts[1],
                            &same_depth[0], &same_depth[1]})
        held += static_cast<double>(b->size);
    return held;
}

// Which conversion kernel runs: "c" or "wasm_simd128".
EXPORT(kernel_name) const char* kernel_name() { return pm_kernel_names[pm_choose_kernel("UYVY2PPM_KERNEL")]; }
