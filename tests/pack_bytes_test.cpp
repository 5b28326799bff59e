// Packing samples into bytes: every kernel this CPU runs.
#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "pack_bytes.h"

namespace {

// Every count up to 200 covers every tail of every kernel; the samples hold
// values in range and far outside it on both sides, which are limited; the
// byte after the last is left alone.
TEST(pack_bytes, every_kernel_limits_every_sample_to_a_byte) {
    std::mt19937 random(3);
    const int32_t edges[] = {INT_MIN, -65536, -256, -1, 0, 1, 127, 128, 254, 255, 256, 32767, 32768, 65535, INT_MAX};
    std::vector<int32_t> samples(200);
    std::vector<uint8_t> limited(samples.size() + 1, 0xAB);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = i % 3 == 0 ? edges[random() % 15] : static_cast<int32_t>(random() % 256);
        limited[i] = static_cast<uint8_t>(std::min(std::max(samples[i], 0), 255));
    }
    for (int k = 0; k < pm_kernel_count; ++k) {
        if (!pm_cpu_has(pm_kernel_isas[k])) continue;
        SCOPED_TRACE(pm_kernel_names[k]);
        for (size_t count = 0; count <= samples.size(); ++count) {
            std::vector<uint8_t> got(count + 1, 0xAB), expected(count + 1, 0xAB);
            std::copy_n(limited.begin(), count, expected.begin());
            pm_pack_kernels[k](samples.data(), count, got.data());
            ASSERT_EQ(got, expected) << "count " << count;
        }
    }
}

}  // namespace
