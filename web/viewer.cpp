// The browser page's WebAssembly module: a frame's bytes in, its pixels out,
// through the converter's own row conversion and the library's packing, so
// that every sample is what uyvy2ppm writes. The page owns the file and the
// canvas; this module owns the buffers that it keeps from frame to frame
// (the frame's bytes, its RGBA pixels, a PPM while one is saved, the file's
// sample while sizes are suggested), each sized to the last frame. Every
// export checks its arguments and answers null to what it cannot do.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compare.h"
#include "byte_order.h"
#include "frame_rows.h"
#include "inspect.h"
#include "planes.h"
#include "scopes.h"
#include "read_dimension.h"
#include "suggest_sizes.h"
#include "uyvy_to_rgba.h"

#define EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

struct buffer {
    uint8_t* data;
    size_t size;
};
// Frames of the captures: their bytes and RGBA pixels. Slots 0 and 1 hold
// A's and B's frames on screen; 2 and 3 those of a walk through the whole
// capture, which leaves the frames on screen as they are.
const int slots = 4;
struct frame_buffers {
    buffer bytes, rgba;
} captures[slots] = {};
// The difference of A's and B's frames for the inspector (see
// difference_frame in compare.h), made by difference_capture from the
// first difference_bytes bytes of each.
const int difference_slot = 4;
frame_buffers difference_buffers = {};
size_t difference_bytes = 0;
buffer ppm = {}, text = {}, head = {}, probes = {}, difference = {}, plane = {}, scope = {}, scope_counts = {};
size_t ppm_length = 0;             // of the image in the PPM buffer
frame_difference last_comparison;  // of the last call of compare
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

// A frame size this module can hold: a positive, even width and a positive
// height whose RGBA pixels (the largest buffer made of it) can be addressed.
bool holdable(int width, int height) {
    if (width <= 0 || width % 2 != 0 || height <= 0) return false;
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= SIZE_MAX / 4;
}

// A frame in slot `slot` that this module can convert: a size it can hold,
// from no more bytes than the frame has and the frame buffer holds.
bool convertible(int slot, int width, int height, size_t delivered) {
    if (slot < 0 || slot >= slots || !holdable(width, height)) return false;
    return delivered <= 2 * static_cast<size_t>(width) * static_cast<size_t>(height) &&
           delivered <= captures[slot].bytes.size;
}

}  // namespace

// Room for a frame of `size` bytes in slot `slot` (see captures), which the
// page then fills; null when memory cannot grow so far.
EXPORT(frame_buffer) uint8_t* frame_buffer(int slot, size_t size) {
    return slot >= 0 && slot < slots ? sized(captures[slot].bytes, size) : nullptr;
}

// Gives a slot's buffers back.
EXPORT(release_frame) void release_frame(int slot) {
    if (slot < 0 || slot >= slots) return;
    release(captures[slot].bytes);
    release(captures[slot].rgba);
    if (slot < 2) {
        release(difference_buffers.bytes);
        release(difference_buffers.rgba);
        difference_bytes = 0;
    }
}

// The pixels of the frame in slot `slot` as RGBA (alpha 255), width x height
// of them, from the first `delivered` bytes of its frame buffer; null for a
// frame it cannot convert or when memory cannot grow so far.
EXPORT(convert_frame) uint8_t* convert_frame(int slot, int width, int height, size_t delivered) {
    if (!convertible(slot, width, height, delivered)) return nullptr;
    frame_buffers& frame = captures[slot];
    const size_t line = 4 * static_cast<size_t>(width);
    uint8_t* out = sized(frame.rgba, line * static_cast<size_t>(height));
    if (out == nullptr) return nullptr;
    frame_rows rows = rows_of(frame.bytes.data, width, delivered);
    bool done = true;
    for (size_t r = 0; done && r < static_cast<size_t>(height); ++r) {
        const uint8_t* row = next_row(rows, r);
        if ((done = row != nullptr)) uyvy_to_rgba(row, width, out + line * r);
    }
    release_rows(rows);
    return done ? out : nullptr;
}

// The binary PPM image that `uyvy2ppm width height` writes for the frame
// in slot `slot` (ppm_size() bytes of it); null for a frame it cannot
// convert or when memory cannot grow so far.
EXPORT(frame_ppm) uint8_t* frame_ppm(int slot, int width, int height, size_t delivered) {
    if (!convertible(slot, width, height, delivered)) return nullptr;
    char header[48];
    const int header_bytes = snprintf(header, sizeof header, "P6\n%d %d\n255\n", width, height);
    const size_t line = 3 * static_cast<size_t>(width);
    const size_t size = static_cast<size_t>(header_bytes) + line * static_cast<size_t>(height);
    uint8_t* out = sized(ppm, size);
    if (out == nullptr) return nullptr;
    ppm_length = size;
    memcpy(out, header, static_cast<size_t>(header_bytes));
    const bool done = convert_rows(captures[slot].bytes.data, width, height, delivered,
                                   [&](size_t r, const uint8_t* rgb) { memcpy(out + header_bytes + line * r, rgb, line); });
    return done ? out : nullptr;
}

// The figures of A's frame (slot `a`, its first delivered_a bytes) against
// B's (slot a + 1, delivered_b), both width x height, for frame `frame`: as
// JSON (see compare.h); comparison_row() then gives them as a CSV row. Null
// for slots or sizes it cannot compare, or when memory cannot be had.
EXPORT(compare) const char* compare(int a, int width, int height, double frame, size_t delivered_a,
                                    size_t delivered_b) {
    if (a < 0 || a + 1 >= slots || !convertible(a, width, height, delivered_a) ||
        !convertible(a + 1, width, height, delivered_b))
        return nullptr;
    if (!compare_frames(captures[a].bytes.data, delivered_a, captures[a + 1].bytes.data, delivered_b, width, height,
                        last_comparison))
        return nullptr;
    answer = comparison_json(static_cast<long long>(frame), last_comparison);
    return answer.c_str();
}

// The last comparison as a row of the CSV, whose header the first call
// (frame 1) puts before it.
EXPORT(comparison_row) const char* comparison_row(double frame) {
    answer = frame == 1 ? comparison_csv_header : "";
    answer += comparison_csv_row(static_cast<long long>(frame), last_comparison);
    return answer.c_str();
}

// The difference view of A's and B's frames on screen (see compare.h), width x
// height RGBA pixels; null when either was not converted at that size, for
// a gain below 1, or when memory cannot grow so far.
EXPORT(difference_image) uint8_t* difference_image(int width, int height, int gain) {
    if (!holdable(width, height) || gain < 1) return nullptr;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (const frame_buffers* f : {&captures[0], &captures[1]})
        if (f->rgba.data == nullptr || f->rgba.size < 4 * pixels) return nullptr;
    uint8_t* out = sized(difference, 4 * pixels);
    if (out != nullptr) difference_rgba(captures[0].rgba.data, captures[1].rgba.data, pixels, gain, out);
    return out;
}

// The inspector's figures of the frame in slot `slot` (0 for A, 1 for B),
// as converted by convert_frame at width x height from `delivered` bytes,
// over the region x, y, w, h (see region_in_frame; w or h 0 for the whole
// frame): statistics() as JSON (see inspect.h), and histograms() the
// histograms of the same region. Null for a frame not converted at that
// size, or a region outside it.
//
// Slot 4 (difference_slot) is the difference of A and B as the inspector
// takes it, made by difference_capture, `delivered` the bytes both hold;
// its statistics are those of A - B (see inspect_difference).
namespace {
const frame_buffers* inspected(int slot, int width, int height, size_t delivered) {
    const size_t pixels = holdable(width, height) ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
    if (slot == difference_slot)
        return pixels > 0 && delivered == difference_bytes && difference_buffers.rgba.size >= 4 * pixels
                   ? &difference_buffers
                   : nullptr;
    if (slot < 0 || slot > 1 || !convertible(slot, width, height, delivered)) return nullptr;
    const frame_buffers& f = captures[slot];
    return f.rgba.data != nullptr && f.rgba.size >= 4 * pixels ? &f : nullptr;
}
}  // namespace

// Makes the difference of A and B (slots 0 and 1, converted at width x
// height) over the first `delivered` bytes of each, which both hold, for
// the exports above as slot 4: the bytes of it made (`delivered` less a
// part pair), or -1 for frames not converted at that size or when memory
// cannot grow so far.
EXPORT(difference_capture) double difference_capture(int width, int height, size_t delivered) {
    const frame_buffers *a = inspected(0, width, height, delivered), *b = inspected(1, width, height, delivered);
    if (a == nullptr || b == nullptr) return -1;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    uint8_t* bytes = sized(difference_buffers.bytes, 2 * pixels);
    uint8_t* rgba = sized(difference_buffers.rgba, 4 * pixels);
    if (bytes == nullptr || rgba == nullptr) return -1;
    difference_bytes = delivered / 4 * 4;
    difference_frame(a->bytes.data, b->bytes.data, difference_bytes, a->rgba.data, b->rgba.data, bytes, rgba);
    return static_cast<double>(difference_bytes);
}

EXPORT(statistics) const char* statistics(int slot, int width, int height, size_t delivered, int x, int y, int w,
                                          int h) {
    const frame_buffers* f = inspected(slot, width, height, delivered);
    const frame_region region = region_in_frame({x, y, w, h}, width, height);
    if (f == nullptr || region.width == 0) return nullptr;
    if (slot == difference_slot) {
        const frame_buffers &a = captures[0], &b = captures[1];
        answer = difference_statistics_json(
            inspect_difference(a.bytes.data, b.bytes.data, delivered, a.rgba.data, b.rgba.data, width, region));
    } else {
        answer = statistics_json(inspect_frame(f->bytes.data, delivered, width, region));
    }
    return answer.c_str();
}

EXPORT(histograms) const char* histograms(int slot, int width, int height, size_t delivered, int x, int y, int w,
                                          int h) {
    static frame_histograms counts;
    const frame_buffers* f = inspected(slot, width, height, delivered);
    const frame_region region = region_in_frame({x, y, w, h}, width, height);
    if (f == nullptr || region.width == 0) return nullptr;
    histograms_of(f->bytes.data, delivered, f->rgba.data, width, region, counts);
    answer = histograms_json(counts);
    return answer.c_str();
}

// A scope of the frame in slot 0 or 1 over the region (as statistics
// takes them): kind 0 waveform, 1 parade, 2 vectorscope (see scopes.h).
// RGBA, scope_columns or 256 wide and 256 high; null for a frame not
// converted at that size, a region outside it, or another kind.
EXPORT(scope_image) uint8_t* scope_image(int slot, int width, int height, size_t delivered, int x, int y, int w, int h,
                                         int kind) {
    const frame_buffers* f = inspected(slot, width, height, delivered);
    const frame_region region = region_in_frame({x, y, w, h}, width, height);
    if (f == nullptr || region.width == 0 || kind < 0 || kind > 2) return nullptr;
    const size_t pixels = static_cast<size_t>(scope_columns) * scope_levels;  // the largest
    uint8_t* out = sized(scope, 4 * pixels);
    uint8_t* counts = sized(scope_counts, 4 * pixels);
    if (out == nullptr || counts == nullptr) return nullptr;
    draw_scope(static_cast<scope_kind>(kind), f->bytes.data, delivered, f->rgba.data, width, region,
               reinterpret_cast<uint32_t*>(counts), out);
    return out;
}

// The map of limited pixels of the frame in slot 0 or 1 (see clip_map in
// inspect.h), width x height RGBA; null for a frame not converted at that
// size, or when memory cannot grow so far.
EXPORT(clip_overlay) uint8_t* clip_overlay(int slot, int width, int height, size_t delivered) {
    const frame_buffers* f = inspected(slot, width, height, delivered);
    uint8_t* out = f != nullptr ? sized(plane, 4 * static_cast<size_t>(width) * static_cast<size_t>(height)) : nullptr;
    if (out == nullptr) return nullptr;
    return clip_map(f->bytes.data, delivered, f->rgba.data, width, height, out) ? out : nullptr;
}

EXPORT(scope_width) int scope_width(int kind) { return kind == 2 ? 256 : scope_columns; }

// The vectorscope's targets and skin-tone line, as JSON (see scopes.h).
EXPORT(vectorscope_targets) const char* vectorscope_targets() {
    answer = vectorscope_targets_json();
    return answer.c_str();
}

// A plane or field of the frame in slot 0 or 1 as converted by
// convert_frame (see planes.h): channel 0 rgb, 1 y, 2 cb, 3 cr; field 0
// both, 1 top, 2 bottom. RGBA, width x field_rows pixels; null for a frame
// not converted at that size, other channels or fields, or when memory
// cannot grow so far.
EXPORT(plane_image) uint8_t* plane_image(int slot, int width, int height, size_t delivered, int channel, int field) {
    const frame_buffers* f = inspected(slot, width, height, delivered);
    if (f == nullptr || channel < 0 || channel > 3 || field < 0 || field > 2) return nullptr;
    const frame_field which = static_cast<frame_field>(field);
    const size_t line = 4 * static_cast<size_t>(width);
    uint8_t* out = sized(plane, line * static_cast<size_t>(field_rows(which, height)));
    if (out == nullptr) return nullptr;
    return plane_view(f->bytes.data, delivered, f->rgba.data, width, height, static_cast<plane_channel>(channel), which,
                      out)
               ? out
               : nullptr;
}

// The binary PGM of the Y (1), Cb (2) or Cr (3) plane of the frame in slot
// `slot` (ppm_size() bytes of it); null for what it cannot make.
EXPORT(frame_pgm) uint8_t* frame_pgm(int slot, int width, int height, size_t delivered, int channel) {
    if (!convertible(slot, width, height, delivered) || channel < 1 || channel > 3) return nullptr;
    const std::vector<uint8_t> pgm =
        plane_pgm(captures[slot].bytes.data, delivered, width, height, static_cast<plane_channel>(channel));
    uint8_t* out = pgm.empty() ? nullptr : sized(ppm, pgm.size());
    if (out == nullptr) return nullptr;
    memcpy(out, pgm.data(), pgm.size());
    ppm_length = pgm.size();
    return out;
}

// The byte order of the first `delivered` bytes in slot `slot`, frames
// `width` pixels wide: "cb-y-cr-y", "y-first" or "unknown" (see
// byte_order.h); null for a slot or width it cannot look at.
EXPORT(byte_order_of) const char* byte_order_of(int slot, int width, size_t delivered) {
    if (slot < 0 || slot >= slots || width <= 0 || width % 2 != 0 || delivered > captures[slot].bytes.size)
        return nullptr;
    return byte_order_name(diagnose_byte_order(captures[slot].bytes.data, delivered, 2 * static_cast<size_t>(width)));
}

// Swaps each pair of the first `delivered` bytes in slot `slot`, as
// dd conv=swab does: Y Cb Y Cr becomes Cb Y Cr Y. A last odd byte stays.
EXPORT(swap_byte_pairs) void swap_byte_pairs(int slot, size_t delivered) {
    if (slot < 0 || slot >= slots || delivered > captures[slot].bytes.size) return;
    uint8_t* b = captures[slot].bytes.data;
    for (size_t i = 0; i + 1 < delivered; i += 2) {
        const uint8_t first = b[i];
        b[i] = b[i + 1];
        b[i + 1] = first;
    }
}

EXPORT(ppm_size) size_t ppm_size() { return ppm_length; }

// Gives the PPM's memory back once the page has taken its copy.
EXPORT(release_ppm) void release_ppm() { release(ppm); }

// Room for a text of `size` bytes (UTF-8), and its closing NUL: a file
// name for the suggestions, a typed number for read_dimension.
EXPORT(text_buffer) char* text_buffer(size_t size) {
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
    for (const frame_buffers& f : captures) held += static_cast<double>(f.bytes.size + f.rgba.size);
    for (const buffer* b : {&ppm, &text, &head, &probes, &difference, &plane, &scope, &scope_counts,
                            &difference_buffers.bytes, &difference_buffers.rgba})
        held += static_cast<double>(b->size);
    return held;
}



// Which conversion kernel runs: "c" or "wasm_simd128".
EXPORT(kernel_name) const char* kernel_name() { return pm_kernel_names[pm_choose_kernel("UYVY2PPM_KERNEL")]; }
