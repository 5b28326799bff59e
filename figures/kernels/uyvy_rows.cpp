// The plain UYVY packing (see uyvy_rows.h).
#include "kernels/uyvy_rows.h"

// Interleaves three planes: pair k takes two luma samples and one of each chroma, four bytes out.
void pack_uyvy_c(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t pairs, uint8_t* out) {
    for (size_t k = 0; k < pairs; ++k, out += 4) {
        out[0] = cb[k];
        out[1] = y[2 * k];
        out[2] = cr[k];
        out[3] = y[2 * k + 1];
    }
}
