// Whether a capture's bytes are in uyvy2ppm's order (Cb Y Cr Y) or luma
// first (Y Cb Y Cr, as YUYV captures are), told from the content alone.
#ifndef BYTE_ORDER_H
#define BYTE_ORDER_H

#include <cstddef>
#include <cstdint>

enum class byte_order { cb_y_cr_y, y_first, unknown };

// The order of the frame's bytes: `size` bytes in rows of `row_bytes`
// (a whole number of pixel pairs). At most about 1 MiB of whole rows,
// spread over the frame, is looked at.
byte_order diagnose_byte_order(const uint8_t* frame, size_t size, size_t row_bytes);

// Its name on the page: "cb-y-cr-y", "y-first" or "unknown".
const char* byte_order_name(byte_order order);

#endif
