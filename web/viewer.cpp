// The browser page's WebAssembly module: a frame's bytes in, its pixels out,
// through the converter's own row conversion and the library's packing, so
// that every sample is what uyvy2ppm writes. The page owns the file and the
// canvas; this module owns three buffers that it keeps from frame to frame
// (the frame's bytes, its RGBA pixels, a PPM when one is saved), and grows
// them only for a larger frame.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "convert_yuv_row.h"
#include "pack_bytes.h"
#include "suggest_sizes.h"

#define EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

struct buffer {
    uint8_t* data;
    size_t size;
};
buffer frame_bytes = {}, rgba = {}, ppm = {}, name_text = {};

// A buffer of at least `size` bytes, kept from the last call when it is
// large enough; null when memory cannot grow so far.
uint8_t* at_least(buffer& b, size_t size) {
    if (b.size >= size && b.data != nullptr) return b.data;
    free(b.data);
    b.data = static_cast<uint8_t*>(malloc(size > 0 ? size : 1));
    b.size = b.data != nullptr ? size : 0;
    return b.data;
}

// Converts the frame row by row as the converter does: a row whose bytes did
// not all arrive keeps the rest of the previous row's (zeros before the
// first row). Each row goes through the pixel record and the PPM packing;
// `emit` puts the row's RGB bytes where they belong.
template <typename Emit>
bool convert_rows(int width, int height, size_t delivered, Emit emit) {
    const size_t row_bytes = 2 * static_cast<size_t>(width), cols = static_cast<size_t>(width);
    pixel* pixels = static_cast<pixel*>(malloc(cols * sizeof(pixel)));
    uint8_t* rgb = static_cast<uint8_t*>(malloc(3 * cols));
    uint8_t* partial = static_cast<uint8_t*>(calloc(row_bytes, 1));
    if (pixels == nullptr || rgb == nullptr || partial == nullptr) {
        free(pixels);
        free(rgb);
        free(partial);
        return false;
    }
    const uint8_t* previous = partial;  // zeros before the first row
    for (size_t r = 0; r < static_cast<size_t>(height); ++r) {
        const size_t start = r * row_bytes;
        const uint8_t* row;
        if (start + row_bytes <= delivered) {
            row = frame_bytes.data + start;  // complete: converted where it lies
        } else {
            if (previous != partial) memcpy(partial, previous, row_bytes);
            if (start < delivered) memcpy(partial, frame_bytes.data + start, delivered - start);
            row = partial;
        }
        convert_yuv_row(row, width, pixels);
        pm_pack_bytes(reinterpret_cast<const int32_t*>(pixels), 3 * cols, rgb);
        emit(r, rgb);
        previous = row;
    }
    free(pixels);
    free(rgb);
    free(partial);
    return true;
}

// A row of packed RGB bytes as the RGBA a canvas takes, alpha 255.
void rgb_to_rgba(const uint8_t* rgb, size_t cols, uint8_t* out) {
    size_t x = 0;
#if defined(__wasm_simd128__)
    // 16 pixels a step: 48 bytes in, 64 out; each output vector picks its 12
    // bytes and an alpha that the mask then sets.
    const v128_t alpha = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
    for (; x + 16 <= cols; x += 16) {
        const v128_t a = wasm_v128_load(rgb + 3 * x), b = wasm_v128_load(rgb + 3 * x + 16),
                     c = wasm_v128_load(rgb + 3 * x + 32);
        uint8_t* to = out + 4 * x;
        wasm_v128_store(to, wasm_v128_or(wasm_i8x16_shuffle(a, a, 0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0),
                                         alpha));
        wasm_v128_store(to + 16, wasm_v128_or(wasm_i8x16_shuffle(a, b, 12, 13, 14, 0, 15, 16, 17, 0, 18, 19, 20, 0,
                                                                 21, 22, 23, 0),
                                              alpha));
        wasm_v128_store(to + 32, wasm_v128_or(wasm_i8x16_shuffle(b, c, 8, 9, 10, 0, 11, 12, 13, 0, 14, 15, 16, 0, 17,
                                                                 18, 19, 0),
                                              alpha));
        wasm_v128_store(to + 48, wasm_v128_or(wasm_i8x16_shuffle(c, c, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0, 13, 14,
                                                                 15, 0),
                                              alpha));
    }
#endif
    for (; x < cols; ++x) {
        out[4 * x] = rgb[3 * x];
        out[4 * x + 1] = rgb[3 * x + 1];
        out[4 * x + 2] = rgb[3 * x + 2];
        out[4 * x + 3] = 255;
    }
}

}  // namespace

// Room for a frame of `size` bytes, which the page then fills; null when
// memory cannot grow so far.
EXPORT(frame_buffer) uint8_t* frame_buffer(size_t size) { return at_least(frame_bytes, size); }

// The frame's pixels as RGBA (alpha 255), width x height of them, from the
// first `delivered` bytes of the frame buffer; null when memory cannot grow
// so far.
EXPORT(convert_frame) uint8_t* convert_frame(int width, int height, size_t delivered) {
    const size_t cols = static_cast<size_t>(width);
    uint8_t* out = at_least(rgba, 4 * cols * static_cast<size_t>(height));
    if (out == nullptr) return nullptr;
    const bool done = convert_rows(width, height, delivered,
                                   [&](size_t r, const uint8_t* rgb) { rgb_to_rgba(rgb, cols, out + 4 * cols * r); });
    return done ? out : nullptr;
}

// The binary PPM image that `uyvy2ppm width height` writes for the frame's
// bytes (ppm_size() bytes of it); null when memory cannot grow so far.
EXPORT(frame_ppm) uint8_t* frame_ppm(int width, int height, size_t delivered) {
    char header[48];
    const int header_bytes = snprintf(header, sizeof header, "P6\n%d %d\n255\n", width, height);
    const size_t line = 3 * static_cast<size_t>(width);
    const size_t size = static_cast<size_t>(header_bytes) + line * static_cast<size_t>(height);
    uint8_t* out = at_least(ppm, size);
    if (out == nullptr) return nullptr;
    ppm.size = size;
    memcpy(out, header, static_cast<size_t>(header_bytes));
    const bool done = convert_rows(width, height, delivered, [&](size_t r, const uint8_t* rgb) {
        memcpy(out + header_bytes + line * r, rgb, line);
    });
    return done ? out : nullptr;
}

EXPORT(ppm_size) size_t ppm_size() { return ppm.size; }

// Gives the PPM's memory back once the page has taken its copy.
EXPORT(release_ppm) void release_ppm() {
    free(ppm.data);
    ppm = {};
}

// Room for a file name of `size` bytes (UTF-8), for suggest.
EXPORT(name_buffer) char* name_buffer(size_t size) {
    return reinterpret_cast<char*>(at_least(name_text, size + 1));
}

// Ranks frame sizes for the file (see suggest_sizes.h): the name in the
// name buffer (name_bytes of it), the file's size, and its first
// sample_bytes bytes in the frame buffer. Returns the count, then width and
// height of each, best first.
EXPORT(suggest) const int32_t* suggest(size_t name_bytes, double file_size, size_t sample_bytes) {
    enum { most = 8 };
    static int32_t ranked[1 + 2 * most];
    const std::string name(reinterpret_cast<const char*>(name_text.data), name_bytes);
    const std::vector<size_suggestion> sizes =
        suggest_sizes(name, static_cast<long long>(file_size), frame_bytes.data, sample_bytes, most);
    ranked[0] = static_cast<int32_t>(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        ranked[1 + 2 * i] = sizes[i].width;
        ranked[2 + 2 * i] = sizes[i].height;
    }
    return ranked;
}

// Which conversion kernel runs: "c" or "wasm_simd128".
EXPORT(kernel_name) const char* kernel_name() { return pm_kernel_names[pm_choose_kernel("UYVY2PPM_KERNEL")]; }
