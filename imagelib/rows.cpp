// pm_allocrow and pm_freerow: storage for one row of pixels.
#include <cstdlib>

#include "tolvex.h"

void* pm_allocrow(int cols, int size) {
    if (cols < 0 || size <= 0) pm_error("cannot allocate a row of %d items of %d bytes", cols, size);
    const size_t bytes = static_cast<size_t>(cols) * static_cast<size_t>(size);
    void* row = malloc(bytes > 0 ? bytes : 1);
    if (row == nullptr) pm_error("out of memory: cannot allocate a row of %d pixels (%zu bytes)", cols, bytes);
    return row;
}

void pm_freerow(void* row) { free(row); }
