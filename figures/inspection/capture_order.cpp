// The order of a capture's bytes (see capture_order.h).
#include "inspection/capture_order.h"

#include "inspection/content_shape.h"

// Refuses a frame whose content shape is not 8-bit packed before looking for its order, and calls
// an order certain just when Cb was also told from Cr.
order_answer order_of_frame(const uint8_t* frame, size_t size, const frame_layout& l) {
    const char* instead = nullptr;
    if (!packed_8bit_shape(shape_of_content(frame, size), &instead)) return {packed_order::unknown, false, instead};
    bool chroma_told = false;
    const packed_order order = diagnose_packed_order(frame, size, l.stride[0], l.width, &chroma_told);
    return {order, order != packed_order::unknown && chroma_told, nullptr};
}
