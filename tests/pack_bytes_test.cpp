// Packing samples into bytes: every kernel of the build; those this CPU
// cannot run are skipped.
#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pack_bytes.h"

namespace {

// Every count up to 200 covers every tail of every kernel; the samples hold
// values in range and far outside it on both sides, which are limited; the
// byte after the last is left alone.
class pack_kernel : public ::testing::TestWithParam<int> {};

TEST_P(pack_kernel, limits_every_sample_to_a_byte) {
    const int k = GetParam();
    if (!pm_cpu_has(pm_kernel_isas[k])) GTEST_SKIP() << "this CPU does not run the " << pm_kernel_names[k] << " kernel";
    std::mt19937 random(3);
    const int32_t edges[] = {INT_MIN, -65536, -256, -1, 0, 1, 127, 128, 254, 255, 256, 32767, 32768, 65535, INT_MAX};
    std::vector<int32_t> samples(200);
    std::vector<uint8_t> limited(samples.size() + 1, 0xAB);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = i % 3 == 0 ? edges[random() % 15] : static_cast<int32_t>(random() % 256);
        limited[i] = static_cast<uint8_t>(std::min(std::max(samples[i], 0), 255));
    }
    for (size_t count = 0; count <= samples.size(); ++count) {
        std::vector<uint8_t> got(count + 1, 0xAB), expected(count + 1, 0xAB);
        std::copy_n(limited.begin(), count, expected.begin());
        pm_pack_kernels[k](samples.data(), count, got.data());
        ASSERT_EQ(got, expected) << "count " << count;
    }
}

INSTANTIATE_TEST_SUITE_P(kernels, pack_kernel, ::testing::Range(0, pm_kernel_count),
                         [](const auto& test_info) { return std::string(pm_kernel_names[test_info.param]); });

}  // namespace
