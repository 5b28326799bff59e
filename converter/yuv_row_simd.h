// Byte-shuffle indices shared by the SIMD kernels. Within one 128-bit lane a
// kernel converts four pixels (two pairs) whose eight input bytes start at
// byte offset `first` of the lane.
//
// Everything here has internal linkage: each kernel's file is compiled for
// its own instruction set, and a shared (weak) copy of a helper could be the
// one the linker keeps for a file compiled for an older processor.
#ifndef YUV_ROW_SIMD_H
#define YUV_ROW_SIMD_H

#include <cstddef>
#include <cstdint>

namespace yuv_simd {
namespace {

enum class pick { y, cb, cr, rgb };

// Fills the 16 indices of one lane:
//   y      Y of pixels 0-3, each zero-extended to 32 bits;
//   cb/cr  the pair's Cb or Cr once for each of its two pixels, zero-extended;
//   rgb    from R0-3 G0-3 B0-3 (bytes 0-11) to R0 G0 B0 R1 ... B3 (bytes 0-11).
inline void lane_index(int8_t* out, pick what, int first) {
    for (int i = 0; i < 16; ++i) out[i] = -1;  // -1: a zero byte
    for (int pixel = 0; pixel < 4; ++pixel) {
        int8_t* lane = out + 4 * pixel;
        switch (what) {
            case pick::y:
                lane[0] = static_cast<int8_t>(first + 2 * pixel + 1);
                break;
            case pick::cb:
                lane[0] = static_cast<int8_t>(first + 4 * (pixel / 2));
                break;
            case pick::cr:
                lane[0] = static_cast<int8_t>(first + 4 * (pixel / 2) + 2);
                break;
            case pick::rgb:
                for (int c = 0; c < 3; ++c) out[3 * pixel + c] = static_cast<int8_t>(4 * c + pixel);
                break;
        }
    }
}

// Indices for `lanes` lanes whose four pixels start at the given offsets.
template <size_t lanes>
struct index_table {
    alignas(64) int8_t bytes[16 * lanes];
    index_table(pick what, const int (&firsts)[lanes]) {
        for (size_t l = 0; l < lanes; ++l) lane_index(bytes + 16 * l, what, firsts[l]);
    }
};

}  // namespace
}  // namespace yuv_simd

#endif
