// The browser page's WebAssembly module: a frame's bytes in, its pixels out,
// through the converter's own row conversion and the library's packing, so
// that every sample is what uyvy2ppm writes. The page owns the file and the
// canvas; this module owns the buffers that it keeps from frame to frame
// (the frame's bytes, its RGBA pixels, a PPM while one is saved, the file's
// sample while sizes are suggested), each sized to the last frame, with a
// record of each frame it holds. Every export checks its arguments against
// those records and one size guard, and answers null to what it cannot do.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "measures/compare.h"
#include "inspection/byte_order.h"
#include "kernels/figure_kernels.h"
#include "layout/canonical.h"
#include "reports/images.h"
#include "inspection/inspect.h"
#include "inspection/planes.h"
#include "reports/reports.h"
#include "inspection/scopes.h"
#include "measures/ssim.h"
#include "read_dimension.h"
#include "inspection/suggest_sizes.h"
#include "kernels/rgba_rows.h"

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

// What a slot holds: the frame's bytes, its RGBA pixels once converted, and
// the record of what was put there. Every export but frame_buffer and
// frame_record takes a slot and works from its record, so that no export
// trusts a size the page gives it twice.
struct frame_record {
    frame_layout layout;  // how its bytes lie
    int width, height;
    size_t delivered;  // bytes of the frame that arrived
    bool swapped;      // its byte pairs swapped, as dd conv=swab makes them
    bool converted;    // rgba holds its pixels
    int order;         // its byte order as the file holds it, or -1 until looked at
};
struct slot_buffers {
    buffer bytes, rgba;
    bool recorded;
    frame_record record;
};
// A's and B's frames on screen; those of a walk through the whole capture,
// which leaves the frames on screen as they are; and the difference of A
// and B for the inspector (see difference_frame in compare.h).
enum slot_name { slot_a, slot_b, slot_walk_a, slot_walk_b, slot_difference, slot_count };
slot_buffers slots[slot_count] = {};

buffer ppm = {}, text = {}, head = {}, probes = {}, difference = {}, plane = {}, scope = {}, scope_counts = {};
size_t ppm_length = 0;             // of the image in the PPM buffer
frame_difference last_comparison;  // of the last call of compare
comparison_summary walk;           // of the walk's comparisons since walk_begin
ssim_map shown_map = {};           // of A's and B's frames on screen, since ssim_image
std::string answer;                // the last text an export returned: JSON, or a CSV row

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

// The one size guard: a frame size whose every buffer fits in memory and in
// size_t. The largest, per pixel, is 16 bytes (RGBA is 4, a row of the
// converter's pixel records 12, two rows of RGBA 8), so that nothing made of
// a frame of this size wraps, on wasm32 too.
bool holdable(int width, int height) {
    if (width <= 0 || width % 2 != 0 || height <= 0) return false;
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= static_cast<uint64_t>(VIEWER_MOST_BYTES) / 16;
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

void swap_pairs(uint8_t* b, size_t delivered) {
    for (size_t i = 0; i + 1 < delivered; i += 2) {
        const uint8_t first = b[i];
        b[i] = b[i + 1];
        b[i + 1] = first;
    }
}

}  // namespace

// The slots' names and numbers, as JSON, for the page.
EXPORT(slot_names) const char* slot_names() {
    return "{\"a\": 0, \"b\": 1, \"walk_a\": 2, \"walk_b\": 3, \"difference\": 4}";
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
    release(slots[slot].rgba);
    if (slot == slot_a || slot == slot_b) {
        release(slots[slot_difference].bytes);
        release(slots[slot_difference].rgba);
    }
}

// Records the frame in slot `slot`: width x height, of which the first
// `delivered` bytes of its buffer arrived; with `swap`, each byte pair
// swapped first (its byte order is looked at before). False for a size
// this module cannot hold, or more bytes than the frame has or the buffer
// holds.
EXPORT(frame_record) int record_frame(int slot, int width, int height, size_t delivered, int swap) {
    if (slot < 0 || slot >= slot_difference) return 0;
    slot_buffers& s = slots[slot];
    forget(slot);
    if (!holdable(width, height) || delivered > 2 * static_cast<size_t>(width) * static_cast<size_t>(height) || delivered > s.bytes.size) return 0;
    s.record = {uyvy_layout(width, height), width, height, delivered, swap != 0, false, -1};
    if (swap != 0) {
        s.record.order = static_cast<int>(diagnose_byte_order(s.bytes.data, delivered, 2 * static_cast<size_t>(width)));
        swap_pairs(s.bytes.data, delivered);
    }
    s.recorded = true;
    return 1;
}

// Records the frame (as frame_record) and converts it: its pixels as RGBA
// (alpha 255), width x height of them; null for a frame it cannot record or
// when memory cannot grow so far.
EXPORT(convert_frame) uint8_t* convert_frame(int slot, int width, int height, size_t delivered, int swap) {
    if (!record_frame(slot, width, height, delivered, swap)) return nullptr;
    slot_buffers& s = slots[slot];
    const size_t line = 4 * static_cast<size_t>(width);
    uint8_t* out = sized(s.rgba, line * static_cast<size_t>(height));
    if (out == nullptr) return nullptr;
    const whole_frame frame = {&s.record.layout, s.bytes.data, delivered};
    const rgba_row_kernel rgba = figure_kernels_of_cpu().uyvy_to_rgba;
    const bool done = for_each_band(&frame, 1, 8, 0, [&](const yuv_band bands[]) {
        for (int r = bands[0].first_row; r < bands[0].first_row + bands[0].rows; ++r)
            rgba(uyvy_row(bands[0], r), width, out + line * static_cast<size_t>(r), bt601_matrix);
        return true;
    });
    s.record.converted = done;
    return done ? out : nullptr;
}

// The binary PPM image that `uyvy2ppm width height` writes for the frame
// recorded in slot `slot` (ppm_size() bytes of it); null for a slot without
// one or when memory cannot grow so far.
EXPORT(frame_ppm) uint8_t* frame_ppm(int slot) {
    const frame_record* f = slot < slot_difference ? record_of(slot) : nullptr;
    if (f == nullptr) return nullptr;
    const std::string header = netpbm_header('6', f->width, f->height, 255);
    const size_t line = ppm_row_bytes(f->width, false);
    const size_t size = header.size() + line * static_cast<size_t>(f->height);
    uint8_t* out = sized(ppm, size);
    if (out == nullptr) return nullptr;
    ppm_length = size;
    memcpy(out, header.data(), header.size());
    const bool done = ppm_rows({&f->layout, slots[slot].bytes.data, f->delivered}, bt601_matrix, false,
                               [&](int r, const uint8_t* rgb) {
                                   memcpy(out + header.size() + line * static_cast<size_t>(r), rgb, line);
                                   return true;
                               });
    return done ? out : nullptr;
}

// The figures of A's frame (slot `a`: slot_a or slot_walk_a) against B's
// (the slot after it), both recorded at one size, for frame `frame`: as
// JSON (see compare.h); comparison_row() then gives them as a CSV row. Null
// for other slots, frames not recorded or of other sizes, or when memory
// cannot be had.
// With `ssim` 0 the SSIM is left out (the benchmark's measure of its
// cost). A walk's comparison adds to the walk's summary (see walk_begin).
EXPORT(compare) const char* compare(int a, double frame, int ssim) {
    if (a != slot_a && a != slot_walk_a) return nullptr;
    const frame_record *fa = record_of(a), *fb = record_of(a + 1);
    if (fa == nullptr || fb == nullptr || fa->width != fb->width || fa->height != fb->height) return nullptr;
    if (!compare_frames({&fa->layout, slots[a].bytes.data, fa->delivered}, {&fb->layout, slots[a + 1].bytes.data, fb->delivered},
                        region_in_frame({}, fa->width, fa->height), ssim != 0, bt601_matrix, last_comparison))
        return nullptr;
    if (a == slot_walk_a) add_to_summary(walk, static_cast<long long>(frame), last_comparison);
    answer = comparison_json(static_cast<long long>(frame), last_comparison);
    return answer.c_str();
}

// The last comparison as a row of the CSV, after its header where `header`
// asks (a walk's first row).
EXPORT(comparison_row) const char* comparison_row(double frame, int header) {
    answer = header ? comparison_csv_header(last_comparison.with_ssim) : "";
    answer += comparison_csv_row(static_cast<long long>(frame), last_comparison);
    return answer.c_str();
}

// A walk through every frame in common: walk_begin() starts its summary,
// and walk_summary() gives it as JSON (see summary_json in reports.h), with
// the frames of A and B and the offset of B's frames against A's.
EXPORT(walk_begin) void walk_begin() { walk = comparison_summary(); }
EXPORT(walk_summary) const char* walk_summary(double frames_a, double frames_b, double offset) {
    answer = summary_json(walk, static_cast<long long>(frames_a), static_cast<long long>(frames_b),
                          ", \"offset\": " + std::to_string(static_cast<long long>(offset)));
    return answer.c_str();
}

namespace {
// A's and B's frames on screen, both converted at one size; false otherwise.
bool pair_converted() {
    const frame_record *a = converted(slot_a), *b = converted(slot_b);
    return a != nullptr && b != nullptr && a->width == b->width && a->height == b->height;
}
}  // namespace

// The difference view of A's and B's frames on screen (see compare.h), as
// many RGBA pixels; null when they are not both converted at one size, for
// a gain outside 1 to 255 (255 already shows every difference whole), or
// when memory cannot grow so far.
EXPORT(difference_image) uint8_t* difference_image(int gain) {
    if (!pair_converted() || gain < 1 || gain > 255) return nullptr;
    const frame_record& a = slots[slot_a].record;
    const size_t pixels = static_cast<size_t>(a.width) * static_cast<size_t>(a.height);
    uint8_t* out = sized(difference, 4 * pixels);
    if (out != nullptr) difference_rgba(slots[slot_a].rgba.data, slots[slot_b].rgba.data, pixels, gain, out);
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
    uint8_t* out = sized(difference, 4 * static_cast<size_t>(a.width) * static_cast<size_t>(a.height));
    if (out != nullptr) ssim_map_rgba(shown_map, a.width, a.height, out);
    return out;
}

// The window of the SSIM's map drawn at pixel (x, y) of the frames on
// screen: {"x", "y" (its first column and row), "ssim" (six decimals)};
// null without a map, or off the frame.
EXPORT(ssim_window) const char* ssim_window(int x, int y) {
    const frame_record* a = converted(slot_a);
    if (shown_map.windows == nullptr || a == nullptr || x < 0 || y < 0 || x >= a->width || y >= a->height)
        return nullptr;
    const int column = map_column(shown_map, x), row = map_row(shown_map, y);
    char window[96];
    snprintf(window, sizeof window, "{\"x\": %d, \"y\": %d, \"ssim\": %.6f}", 4 * column, 4 * row,
             static_cast<double>(shown_map.windows[static_cast<size_t>(row) * static_cast<size_t>(shown_map.columns) +
                                                    static_cast<size_t>(column)]));
    answer = window;
    return answer.c_str();
}

// Makes the difference of A and B, both converted at one size, over the
// pairs both hold, into the difference slot, for the exports below: the
// bytes of it made, or -1 for frames not converted at one size or when
// memory cannot grow so far.
EXPORT(difference_capture) double difference_capture() {
    slots[slot_difference].recorded = false;
    if (!pair_converted()) return -1;
    const frame_record &a = slots[slot_a].record, &b = slots[slot_b].record;
    const size_t pixels = static_cast<size_t>(a.width) * static_cast<size_t>(a.height);
    slot_buffers& d = slots[slot_difference];
    uint8_t* bytes = sized(d.bytes, 2 * pixels);
    uint8_t* rgba = sized(d.rgba, 4 * pixels);
    if (bytes == nullptr || rgba == nullptr) return -1;
    const size_t delivered = std::min(a.delivered, b.delivered) / 4 * 4;
    difference_frame(slots[slot_a].bytes.data, slots[slot_b].bytes.data, delivered, slots[slot_a].rgba.data,
                     slots[slot_b].rgba.data, bytes, rgba);
    d.record = {uyvy_layout(a.width, a.height), a.width, a.height, delivered, false, true, -1};
    d.recorded = true;
    return static_cast<double>(delivered);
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
}  // namespace

EXPORT(statistics) const char* statistics(int slot, int x, int y, int w, int h) {
    const frame_record* f = inspected(slot);
    if (f == nullptr) return nullptr;
    const frame_region region = region_in_frame({x, y, w, h}, f->width, f->height);
    if (region.width == 0) return nullptr;
    if (slot == slot_difference) {
        // Recorded only while A and B are the frames it was made of.
        const slot_buffers &a = slots[slot_a], &b = slots[slot_b];
        answer = difference_statistics_json(inspect_difference(a.bytes.data, b.bytes.data, f->delivered, a.rgba.data,
                                                               b.rgba.data, f->width, region));
    } else {
        answer = statistics_json(inspect_frame({&f->layout, slots[slot].bytes.data, f->delivered}, region, bt601_matrix));
    }
    return answer.c_str();
}

EXPORT(histograms) const char* histograms(int slot, int x, int y, int w, int h) {
    static frame_histograms counts;
    const frame_record* f = inspected(slot);
    if (f == nullptr) return nullptr;
    const frame_region region = region_in_frame({x, y, w, h}, f->width, f->height);
    if (region.width == 0) return nullptr;
    histograms_of(slots[slot].bytes.data, f->delivered, slots[slot].rgba.data, f->width, region, counts);
    answer = histograms_json(counts);
    return answer.c_str();
}

// A scope of the converted frame in slot `slot` over the region (as
// statistics takes them): kind 0 waveform, 1 parade, 2 vectorscope (see
// scopes.h). RGBA, scope_columns or 256 wide and 256 high; null for a slot
// without a converted frame, a region outside it, or another kind.
EXPORT(scope_image) uint8_t* scope_image(int slot, int x, int y, int w, int h, int kind) {
    const frame_record* f = inspected(slot);
    if (f == nullptr || kind < 0 || kind > 2) return nullptr;
    const frame_region region = region_in_frame({x, y, w, h}, f->width, f->height);
    if (region.width == 0) return nullptr;
    const size_t pixels = static_cast<size_t>(scope_columns) * scope_levels;  // the largest
    uint8_t* out = sized(scope, 4 * pixels);
    uint8_t* counts = sized(scope_counts, 4 * pixels);
    if (out == nullptr || counts == nullptr) return nullptr;
    draw_scope(static_cast<scope_kind>(kind), slots[slot].bytes.data, f->delivered, slots[slot].rgba.data, f->width,
               region, reinterpret_cast<uint32_t*>(counts), out);
    return out;
}

// The map of the pixels out of gamut in the converted frame of slot A or B
// (see clip_map in inspect.h): `gamut` 0 by EBU R 103, 1 exactly those the
// conversion limited. Width x height RGBA; null for a slot without a
// converted frame, another gamut, or when memory cannot grow so far.
EXPORT(clip_overlay) uint8_t* clip_overlay(int slot, int gamut) {
    const frame_record* f = slot == slot_a || slot == slot_b ? converted(slot) : nullptr;
    if (f == nullptr || gamut < 0 || gamut > 1) return nullptr;
    uint8_t* out = sized(plane, 4 * static_cast<size_t>(f->width) * static_cast<size_t>(f->height));
    if (out == nullptr) return nullptr;
    return clip_map(slots[slot].bytes.data, f->delivered, slots[slot].rgba.data, f->width, f->height,
                    gamut == 0 ? gamut_check::r103 : gamut_check::exact, out)
               ? out
               : nullptr;
}

EXPORT(scope_width) int scope_width(int kind) { return kind == 2 ? 256 : scope_columns; }

// The vectorscope's targets and skin-tone line for colour bars of BT.601
// (standard 601) or BT.709 (709), as JSON (see scopes.h); null for another.
EXPORT(vectorscope_targets) const char* vectorscope_targets(int standard) {
    if (standard != 601 && standard != 709) return nullptr;
    answer = vectorscope_targets_json(standard == 709 ? colour_standard::bt709 : colour_standard::bt601);
    return answer.c_str();
}

// A plane or field of the converted frame in slot A or B (see planes.h):
// channel 0 rgb, 1 y, 2 cb, 3 cr; field 0 both, 1 top, 2 bottom. RGBA,
// width x field_rows pixels; null for a slot without a converted frame,
// other channels or fields, or when memory cannot grow so far.
EXPORT(plane_image) uint8_t* plane_image(int slot, int channel, int field) {
    const frame_record* f = slot == slot_a || slot == slot_b ? converted(slot) : nullptr;
    if (f == nullptr || channel < 0 || channel > 3 || field < 0 || field > 2) return nullptr;
    const frame_field which = static_cast<frame_field>(field);
    const size_t line = 4 * static_cast<size_t>(f->width);
    uint8_t* out = sized(plane, line * static_cast<size_t>(field_rows(which, f->height)));
    if (out == nullptr) return nullptr;
    return plane_view(slots[slot].bytes.data, f->delivered, slots[slot].rgba.data, f->width, f->height,
                      static_cast<plane_channel>(channel), which, out)
               ? out
               : nullptr;
}

// The binary PGM of the Y (1), Cb (2) or Cr (3) plane of the frame recorded
// in slot `slot` (ppm_size() bytes of it); null for what it cannot make.
EXPORT(frame_pgm) uint8_t* frame_pgm(int slot, int channel) {
    const frame_record* f = slot < slot_difference ? record_of(slot) : nullptr;
    if (f == nullptr || channel < 1 || channel > 3) return nullptr;
    const plane_channel which = static_cast<plane_channel>(channel);
    const size_t size = plane_pgm_bytes(f->width, f->height, which);
    uint8_t* out = sized(ppm, size);
    if (out == nullptr || !plane_pgm(slots[slot].bytes.data, f->delivered, f->width, f->height, which, out)) return nullptr;
    ppm_length = size;
    return out;
}

// The byte order of the frame recorded in slot `slot`, as the file holds it
// (before any swap): "cb-y-cr-y", "y-first" or "unknown" (see
// byte_order.h), looked at once a frame; null for a slot without a frame.
EXPORT(byte_order_of) const char* byte_order_of(int slot) {
    if (slot < 0 || slot >= slot_difference || record_of(slot) == nullptr) return nullptr;
    frame_record& f = slots[slot].record;
    if (f.order < 0)
        f.order = static_cast<int>(diagnose_byte_order(slots[slot].bytes.data, f.delivered, 2 * static_cast<size_t>(f.width)));
    return byte_order_name(static_cast<byte_order>(f.order));
}

EXPORT(ppm_size) size_t ppm_size() { return ppm_length; }

// Gives the PPM's memory back once the page has taken its copy.
EXPORT(release_ppm) void release_ppm() { release(ppm); }

// Room for a text of `size` bytes (UTF-8), and its closing NUL: a file
// name for the suggestions, a typed number for read_dimension.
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
EXPORT(probes) const double* probe_ranges(size_t name_bytes, double file_size, size_t head_size) {
    static std::vector<double> listed;
    if (head_size > head.size || name_bytes >= text.size) return nullptr;
    const std::vector<byte_range> ranges =
        size_probes(std::string(reinterpret_cast<const char*>(text.data), name_bytes), static_cast<long long>(file_size),
                    head.data, head_size);
    listed.assign(1, static_cast<double>(ranges.size()));
    for (const byte_range& r : ranges) {
        listed.push_back(static_cast<double>(r.offset));
        listed.push_back(static_cast<double>(r.bytes));
    }
    return listed.data();
}

// Ranks frame sizes from the name, the size, the head and the probes' bytes
// (probe_size of them, in the order probes() listed). Returns the count,
// whether the first is a guess, then width and height of each, best first.
EXPORT(suggest) const int32_t* suggest(size_t name_bytes, double file_size, size_t head_size, size_t probe_size) {
    enum { most = 8 };
    static int32_t ranked[2 + 2 * most];
    if (head_size > head.size || probe_size > probes.size || name_bytes >= text.size) return nullptr;
    const size_ranking sizes = suggest_sizes(std::string(reinterpret_cast<const char*>(text.data), name_bytes),
                                             static_cast<long long>(file_size), head.data, head_size, probes.data,
                                             probe_size, most);
    ranked[0] = static_cast<int32_t>(sizes.sizes.size());
    ranked[1] = sizes.guess;
    for (size_t i = 0; i < sizes.sizes.size(); ++i) {
        ranked[2 + 2 * i] = sizes.sizes[i].width;
        ranked[3 + 2 * i] = sizes.sizes[i].height;
    }
    return ranked;
}

// Gives the sample's memory back once the suggestions are made.
EXPORT(release_samples) void release_samples() {
    release(head);
    release(probes);
}

// The bytes the module holds in buffers of its own, for the page to show.
EXPORT(held_bytes) double held_bytes() {
    double held = 0;
    for (const slot_buffers& s : slots) held += static_cast<double>(s.bytes.size + s.rgba.size);
    for (const buffer* b : {&ppm, &text, &head, &probes, &difference, &plane, &scope, &scope_counts})
        held += static_cast<double>(b->size);
    return held;
}

// Which conversion kernel runs: "c" or "wasm_simd128".
EXPORT(kernel_name) const char* kernel_name() { return pm_kernel_names[pm_choose_kernel("UYVY2PPM_KERNEL")]; }
