// The byte-order diagnosis: the bundled samples and smooth scenes in both
// orders, and content that cannot tell (flat, noise, too little), which
// must never be called the wrong order.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "inspection/byte_order.h"
#include "run_process.h"

namespace {

// EXAMPLES_DIR has to be a string literal macro, since it is joined to "/" at compile time; the
// bytes are then copied unchanged into a vector the caller owns.
std::vector<uint8_t> read_sample(const char* name) {
    const std::string bytes = read_file(std::string(EXAMPLES_DIR "/") + name);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// dd conv=swab: each pair of bytes swapped, Cb Y Cr Y to Y Cb Y Cr.
std::vector<uint8_t> swab(std::vector<uint8_t> bytes) {
    // The bound i + 1 < size leaves an odd last byte where it is and makes an empty vector a
    // no-op.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

// Soft shapes, a gradient and fine grain, in Cb Y Cr Y.
std::vector<uint8_t> soft_scene(int width, int height, unsigned seed) {
    // A fixed seed gives the same scene on every run, so a failure can be repeated.
    std::mt19937 rng(seed);
    std::normal_distribution<double> grain(0, 1.5);
    std::vector<uint8_t> out(2 * static_cast<size_t>(width) * static_cast<size_t>(height));
    // Limited before the cast, because shape and grain can leave the byte range: 40 + 0 - 60 is
    // -20, which becomes 0 instead of wrapping.
    auto level = [](double v) { return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0), 255))); };
    for (int y = 0; y < height; ++y) {
        // Each step writes four bytes for two pixels, so width must be even; an odd one would run
        // past the row, and past the buffer on the last row.
        for (int x = 0; x < width; x += 2) {
            const double fx = x / static_cast<double>(width), fy = y / static_cast<double>(height);
            const double shape = 60 * std::sin(9 * fx + 3 * std::cos(7 * fy)) * std::cos(5 * fy);
            // Two bytes a pixel: at width 64, pixel (2, 1) starts at byte 2 * (64 + 2) = 132.
            uint8_t* pair = &out[2 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x))];
            pair[0] = level(128 + 40 * std::cos(4 * fx + 2 * fy) + grain(rng) / 2);
            pair[1] = level(40 + 150 * fx + shape + grain(rng));
            pair[2] = level(128 + 50 * std::sin(3 * fy - 5 * fx) + grain(rng) / 2);
            // The second Y sits one pixel further along the gradient but shares the pair's shape,
            // so neighbouring Y differ little, while Cb and Cr follow separate curves.
            pair[3] = level(40 + 150 * (x + 1) / width + shape + grain(rng));
        }
    }
    return out;
}

// row_bytes is twice the width in pixels, 1440 for 720; name only labels a failure.
struct known_order {
    std::string name;
    std::vector<uint8_t> bytes;
    size_t row_bytes;
};

TEST(byte_order, names_the_order_of_samples_and_scenes_both_ways) {
    const std::vector<known_order> captures = {
        {"colour bars", read_sample("colorbars_720x480.uyvy"), 1440},
        {"wizard", read_sample("wizard_480x640.uyvy"), 960},
        {"soft scene 640x480", soft_scene(640, 480, 1), 1280},
        {"soft scene 1920x1080", soft_scene(1920, 1080, 2), 3840},
        {"soft scene 64x48", soft_scene(64, 48, 3), 128},
    };
    for (const known_order& c : captures) {
        EXPECT_STREQ(byte_order_name(diagnose_byte_order(c.bytes.data(), c.bytes.size(), c.row_bytes)), "cb-y-cr-y")
            << c.name;
        // Swapping keeps the size, so the same row_bytes still applies.
        const std::vector<uint8_t> swapped = swab(c.bytes);
        EXPECT_STREQ(byte_order_name(diagnose_byte_order(swapped.data(), swapped.size(), c.row_bytes)), "y-first")
            << c.name << ", swapped";
    }
}

// A flat picture: every pair Cb 128, Y, Cr 128, Y.
std::vector<uint8_t> flat(uint8_t y) {
    std::vector<uint8_t> v(1280 * 480, y);
    // Even bytes are the chroma; with y = 128 every byte is equal, and swapping changes nothing.
    for (size_t i = 0; i < v.size(); i += 2) v[i] = 128;
    return v;
}

TEST(byte_order, content_that_cannot_tell_is_unknown) {
    std::mt19937 rng(5);
    std::vector<uint8_t> noise(1280 * 480);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> scene = soft_scene(64, 48, 4);
    // Rows are 2 * 64 = 128 bytes, so 256 keeps two of the 48.
    scene.resize(256);
    const std::vector<known_order> captures = {
        {"grey", flat(128), 1280},
        {"black", flat(16), 1280},
        {"white", flat(235), 1280},
        {"random bytes", noise, 1280},
        {"two rows of a small scene (too little)", scene, 128},
    };
    for (const known_order& c : captures) {
        EXPECT_STREQ(byte_order_name(diagnose_byte_order(c.bytes.data(), c.bytes.size(), c.row_bytes)), "unknown")
            << c.name;
        // Swapped content must stay unknown too: flat(16) becomes 16 128 16 128, which must not
        // pass for y-first.
        const std::vector<uint8_t> swapped = swab(c.bytes);
        EXPECT_STREQ(byte_order_name(diagnose_byte_order(swapped.data(), swapped.size(), c.row_bytes)), "unknown")
            << c.name << ", swapped";
    }
}

}  // namespace
