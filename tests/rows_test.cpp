// Pixel rows: every row starts on a 64-byte boundary and holds all its bytes,
// whatever the width and wherever malloc put the block; pm_freerow releases
// it (the sanitizer and valgrind builds catch a wrong pointer or a leak).
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "tolvex.h"

const pm_program_info pm_program = {"rows_test", "0", "Tests pixel rows."};

TEST(rows, start_on_a_64_byte_boundary_and_hold_every_byte) {
    // Rows of many sizes, kept alive together, so that malloc hands out
    // blocks at different offsets.
    std::vector<unsigned char*> rows;
    for (int cols = 0; cols < 200; ++cols) {
        for (int size : {1, 3, 12}) {
            unsigned char* row = static_cast<unsigned char*>(pm_allocrow(cols, size));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(row) % 64, 0u) << cols << " items of " << size;
            memset(row, 0xA5, static_cast<size_t>(cols) * static_cast<size_t>(size));
            rows.push_back(row);
        }
    }
    for (unsigned char* row : rows) pm_freerow(row);
}
