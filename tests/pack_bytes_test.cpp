// Packing samples into bytes: every kernel against the plain one.
#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "pack_bytes.h"

namespace {

// Every count up to 200 covers every tail of every kernel; the samples hold
// values in range and far outside it on both sides, which are limited.
TEST(pack_bytes, every_kernel_matches_the_reference) {
    std::mt19937 random(3);
    const int32_t edges[] = {INT_MIN, -65536, -256, -1, 0, 1, 127, 128, 254, 255, 256, 32767, 32768, 65535, INT_MAX};
    std::vector<int32_t> samples(200);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = i % 3 == 0 ? edges[random() % 15] : static_cast<int32_t>(random() % 256);
    for (int k = 0; k < pm_pack_kernel_count; ++k) {
        if (!pm_pack_kernels[k].cpu_has()) continue;
        SCOPED_TRACE(pm_pack_kernels[k].name);
        for (size_t count = 0; count <= samples.size(); ++count) {
            std::vector<uint8_t> expected(count + 1, 0xAB), got(count + 1, 0xAB);
            pm_pack_bytes_c(samples.data(), count, expected.data());
            pm_pack_kernels[k].pack(samples.data(), count, got.data());
            ASSERT_EQ(got, expected) << "count " << count;  // the byte after the last is untouched too
        }
    }
    const int32_t limits[] = {INT_MIN, -1, 0, 255, 256, INT_MAX};
    uint8_t limited[6];
    pm_pack_bytes_c(limits, 6, limited);
    EXPECT_EQ(std::vector<uint8_t>(limited, limited + 6), (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
}

}  // namespace
