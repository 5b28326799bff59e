// Whether a capture's bytes are in uyvy2ppm's order (Cb Y Cr Y) or luma
// first (Y Cb Y Cr, as YUYV captures are), told from the content alone.
#ifndef BYTE_ORDER_H
#define BYTE_ORDER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame_layout.h"

enum class byte_order { cb_y_cr_y, y_first, unknown };

// The order of the frame's bytes: `size` bytes in rows of `row_bytes`
// (a whole number of pixel pairs). At most about 1 MiB of whole rows,
// spread over the frame, is looked at.
byte_order diagnose_byte_order(const uint8_t* frame, size_t size, size_t row_bytes);

// Its name on the page: "cb-y-cr-y", "y-first" or "unknown".
const char* byte_order_name(byte_order order);

// Which of the four 8-bit packed orders the bytes of a frame are in (rows
// of `width` pixels, `stride` bytes apart, `size` bytes in all). Luma's
// place is told as above; Cb's and Cr's by the colour they make: saturated
// colours converted with Cb and Cr swapped fall outside the gamut (R 103)
// where the right order keeps them inside, so the order that puts clearly
// fewer pixels outside is taken. Where nothing tells Cb from Cr (a picture
// of little colour, or colour bars, whose colours swapped stay inside), the
// common order of the two is named, UYVY or YUY2, and chroma_told is false.
enum class packed_order { uyvy, yuy2, yvyu, vyuy, unknown };
packed_order diagnose_packed_order(const uint8_t* frame, size_t size, size_t stride, int width,
                                   bool* chroma_told = nullptr);
const char* packed_order_name(packed_order order);

// What mends a file read as format `read_as` whose bytes are in `order`:
// the option that reads it right ("--format yuy2"; empty when it is read
// so already or the order is not known), and, where the order is certain,
// the command that rewrites it as UYVY (empty where none does).
struct order_fix {
    std::string fix, rewrite;
};
order_fix fix_of_order(packed_order order, bool certain, pixel_format read_as, const std::string& path);

// The command that rewrites a capture of luma first (YUY2) as UYVY, each
// byte pair swapped: "dd conv=swab if=PATH of=STEM_swab.uyvy", the names
// quoted for a shell; for standard input ("-"), "dd conv=swab".
std::string swab_command(const std::string& path);

#endif
