// pm_allocrow and pm_freerow: storage for one row of pixels.
#include <cstdint>
#include <cstdlib>

#include "tolvex.h"

void* pm_allocrow(int cols, int size) {
    if (cols < 0 || size <= 0) pm_error("cannot allocate a row of %d items of %d bytes", cols, size);
    // Counted in 64 bits: on a 32-bit system the product can pass SIZE_MAX.
    const unsigned long long bytes = static_cast<unsigned long long>(cols) * static_cast<unsigned long long>(size);
    void* row = bytes <= SIZE_MAX ? malloc(bytes > 0 ? static_cast<size_t>(bytes) : 1) : nullptr;
    if (row == nullptr) pm_error("out of memory: cannot allocate a row of %d pixels (%llu bytes)", cols, bytes);
    return row;
}

void pm_freerow(void* row) { free(row); }
