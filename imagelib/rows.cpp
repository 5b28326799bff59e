// pm_allocrow and pm_freerow: storage for one row of pixels.
//
// A row starts on a 64-byte boundary, so that the conversion kernels'
// widest stores each fill whole cache lines: a 64-byte store that straddles
// two lines costs about a quarter more across a row.
#include <cstdint>

#include "platform.h"
#include "tolvex.h"

void* pm_allocrow(int cols, int size) {
    if (cols < 0 || size <= 0) pm_error("cannot allocate a row of %d items of %d bytes", cols, size);
    // Counted in 64 bits: on a 32-bit system the product can pass SIZE_MAX.
    const unsigned long long bytes = static_cast<unsigned long long>(cols) * static_cast<unsigned long long>(size);
    void* row = bytes <= SIZE_MAX ? pm_aligned_malloc(static_cast<size_t>(bytes), 64) : nullptr;
    if (row == nullptr) pm_error("out of memory: cannot allocate a row of %d pixels (%llu bytes)", cols, bytes);
    return row;
}

void pm_freerow(void* row) { pm_aligned_free(row); }
