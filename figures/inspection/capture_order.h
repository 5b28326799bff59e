// The order command's answer for a frame of a capture read as an 8-bit
// packed format: which of the four orders its bytes are in, whether Cb was
// told from Cr, and what mends it; or, for bytes that are no 8-bit packed
// 4:2:2 at all (10-bit words, planes), what they are instead, with no
// advice that would damage the file.
#ifndef CAPTURE_ORDER_H
#define CAPTURE_ORDER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame_layout.h"
#include "inspection/byte_order.h"

struct order_answer {
    packed_order order;       // unknown where nothing tells, or the bytes are not 8-bit packed
    bool certain;             // luma's place and Cb's from Cr's both told
    const char* not_packed;   // what the bytes are instead; null for 8-bit packed 4:2:2
};
order_answer order_of_frame(const uint8_t* frame, size_t size, const frame_layout& l);

#endif
