// The page's comparison of two captures: each figure against a plain count
// made here from the raw bytes and the reference conversion, on captures
// that are equal, differ in one sample, one chroma byte, a row, or end
// early; the JSON and CSV that carry the figures; and the difference as
// the inspector takes it.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "uyvy_frames.h"

#include "kernels/ssim_blocks.h"
#include "measures/compare.h"
#include "reference_image.h"

namespace {

const int width = 48, height = 20;
const size_t frame_bytes = 2 * width * height;

std::string random_frame(unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(frame_bytes, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

// The frame as the converter draws it: a row cut short keeps the rest of
// the row before (zeros before the first).
std::string as_drawn(const std::string& bytes) {
    const size_t row = 2 * width;
    std::string drawn(frame_bytes, '\0'), previous(row, '\0');
    for (size_t r = 0; r < height; ++r) {
        std::string this_row = previous;
        if (r * row < bytes.size()) this_row.replace(0, std::min(row, bytes.size() - r * row), bytes, r * row, row);
        drawn.replace(r * row, row, this_row);
        previous = this_row;
    }
    return drawn;
}

struct counted {
    double squared[6] = {};
    int largest[6] = {};
    double samples[6] = {};
    long long differing = 0, first_x = -1, first_y = -1;
};

// The figures counted plainly over the rows both hold whole: y, cb, cr from
// the bytes, r, g, b from the reference conversion of each.
counted count(const std::string& a, const std::string& b) {
    counted c;
    auto add = [&](int k, int p, int q) {
        c.squared[k] += (p - q) * (p - q);
        c.largest[k] = std::max(c.largest[k], std::abs(p - q));
        c.samples[k] += 1;
    };
    const size_t rows = std::min<size_t>(height, std::min(a.size(), b.size()) / (2 * width));
    const size_t common = rows * 2 * width;
    for (size_t i = 0; i < common; ++i) {
        const int kind = i % 4 == 0 ? 1 : i % 4 == 2 ? 2 : 0;  // Cb Y Cr Y
        add(kind, static_cast<uint8_t>(a[i]), static_cast<uint8_t>(b[i]));
    }
    const std::string ra = reference_rgb(as_drawn(a), width, height), rb = reference_rgb(as_drawn(b), width, height);
    for (size_t p = 0; p < rows * width; ++p) {
        bool differs = false;
        for (size_t k = 0; k < 3; ++k) {
            add(3 + static_cast<int>(k), static_cast<uint8_t>(ra[3 * p + k]), static_cast<uint8_t>(rb[3 * p + k]));
            differs = differs || ra[3 * p + k] != rb[3 * p + k];
        }
        if (differs && c.differing++ == 0) {
            c.first_x = static_cast<long long>(p % static_cast<size_t>(width));
            c.first_y = static_cast<long long>(p / static_cast<size_t>(width));
        }
    }
    return c;
}

frame_difference compare(const std::string& a, const std::string& b) {
    frame_difference d;
    EXPECT_TRUE(compare_uyvy(reinterpret_cast<const uint8_t*>(a.data()), a.size(),
                               reinterpret_cast<const uint8_t*>(b.data()), b.size(), width, height,
                               uyvy_region({}, width, height), false, d));
    return d;
}

TEST(compare_frames, every_figure_is_the_plain_counts) {
    const std::string a = random_frame(1);
    std::string one_luma = a, one_chroma = a, one_row = a, shifted = a;
    one_luma[2 * (width * 7 + 13) + 1] ^= 0x40;  // Y of pixel (13, 7)
    one_chroma[2 * (width * 3 + 20)] ^= 0x01;    // Cb of the pair at (20, 3)
    for (size_t i = 2 * width * 11; i < 2 * width * 12; ++i) one_row[i] = static_cast<char>(255 - one_row[i]);
    for (char& c : shifted) c = static_cast<char>(c + 1);
    struct {
        const char* what;
        std::string b;
    } cases[] = {
        {"equal", a},
        {"one luma sample", one_luma},
        {"one chroma byte", one_chroma},
        {"a row", one_row},
        {"every byte", shifted},
        {"B cut short mid-row", a.substr(0, frame_bytes - 2 * width * 5 - 36)},
        {"B cut short, changed", one_row.substr(0, 2 * width * 12 + 8)},
        {"B empty", ""},
    };
    for (const auto& c : cases) {
        const frame_difference d = compare(a, c.b);
        const counted want = count(a, c.b);
        const channel_difference* got[] = {&d.y, &d.cb, &d.cr, &d.r, &d.g, &d.b};
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(static_cast<double>(got[k]->squared), want.squared[k]) << c.what << ", channel " << k;
            EXPECT_EQ(got[k]->largest, want.largest[k]) << c.what << ", channel " << k;
            EXPECT_EQ(static_cast<double>(got[k]->samples), want.samples[k]) << c.what << ", channel " << k;
        }
        EXPECT_EQ(static_cast<long long>(d.differing_pixels), want.differing) << c.what;
        EXPECT_EQ(d.first_x, want.first_x) << c.what;
        EXPECT_EQ(d.first_y, want.first_y) << c.what;
    }
    // What the cases are for: one luma sample differs at (13, 7), and the
    // row and the chroma byte show where they are.
    const frame_difference luma = compare(a, one_luma);
    EXPECT_EQ(luma.y.largest, 0x40);
    EXPECT_EQ(luma.cb.squared + luma.cr.squared, 0u);
    EXPECT_EQ(luma.differing_pixels, 1u);
    EXPECT_EQ(luma.first_x, 13);
    EXPECT_EQ(luma.first_y, 7);
    EXPECT_EQ(compare(a, one_row).first_y, 11);
    EXPECT_EQ(compare(a, one_chroma).cb.samples, frame_bytes / 4);
}

// A region's figures are those of the frames cut to it, the first
// difference given in the whole frame's pixels.
TEST(compare_frames, a_region_is_the_frames_cut_to_it) {
    const std::string a = random_frame(4);
    std::string b = a;
    b[2 * (width * 9 + 30) + 3] ^= 0x21;  // Y of pixel (31, 9): inside
    b[2 * (width * 2 + 4)] ^= 0x04;       // Cb of (4, 2): outside
    const frame_region region = uyvy_region({21, 5, 16, 9}, width, height);  // widened to 20..37
    ASSERT_EQ(region.x, 20);
    ASSERT_EQ(region.width, 18);
    const auto cut = [&](const std::string& f) {
        std::string out;
        for (int r = region.y; r < region.y + region.height; ++r)
            out += f.substr(2 * (static_cast<size_t>(r) * width + static_cast<size_t>(region.x)), 2 * static_cast<size_t>(region.width));
        return out;
    };
    frame_difference in_region, in_cut;
    ASSERT_TRUE(compare_uyvy(reinterpret_cast<const uint8_t*>(a.data()), a.size(),
                               reinterpret_cast<const uint8_t*>(b.data()), b.size(), width, height, region, false, in_region));
    const std::string ca = cut(a), cb = cut(b);
    ASSERT_TRUE(compare_uyvy(reinterpret_cast<const uint8_t*>(ca.data()), ca.size(),
                               reinterpret_cast<const uint8_t*>(cb.data()), cb.size(), region.width, region.height,
                               uyvy_region({}, region.width, region.height), false, in_cut));
    EXPECT_EQ(comparison_csv_row(1, in_region), comparison_csv_row(1, in_cut));
    EXPECT_EQ(in_region.cb.squared, 0u);
    EXPECT_EQ(in_region.y.largest, 0x21);
    EXPECT_EQ(in_region.first_x, in_cut.first_x + region.x);
    EXPECT_EQ(in_region.first_y, in_cut.first_y + region.y);
    EXPECT_EQ(in_region.first_y, 9);
}

// The SSIM counted plainly: each 8 x 8 window on the grid of 4 of each
// plane, its means, variances and covariance from its 64 samples; C2 =
// (0.03 peak)^2 and C1 = (0.01 peak)^2 / 64, as ffmpeg's filter has them.
double plain_ssim(const std::string& a, const std::string& b, int w, int h, int plane) {
    const int pw = plane == 0 ? w : w / 2;
    const auto sample = [&](const std::string& f, int x, int y) {
        const size_t at = 2 * static_cast<size_t>(y) * static_cast<size_t>(w) +
                          (plane == 0 ? 2 * static_cast<size_t>(x) + 1 : 4 * static_cast<size_t>(x) + (plane == 1 ? 0 : 2));
        return static_cast<double>(static_cast<uint8_t>(f[at]));
    };
    const double c1 = (0.01 * 255) * (0.01 * 255) / 64, c2 = (0.03 * 255) * (0.03 * 255);
    double sum = 0;
    int windows = 0;
    for (int y = 0; y + 8 <= h; y += 4)
        for (int x = 0; x + 8 <= pw; x += 4) {
            double ma = 0, mb = 0;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) {
                    ma += sample(a, x + i, y + j) / 64;
                    mb += sample(b, x + i, y + j) / 64;
                }
            double va = 0, vb = 0, cov = 0;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) {
                    const double p = sample(a, x + i, y + j) - ma, q = sample(b, x + i, y + j) - mb;
                    va += p * p / 63;
                    vb += q * q / 63;
                    cov += p * q / 63;
                }
            sum += (2 * ma * mb + c1) * (2 * cov + c2) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++windows;
        }
    return windows == 0 ? NAN : sum / windows;
}

// One window of dark 10-bit samples (codes 0-15), where the constants
// weigh most: the window's SSIM from its blocks is the plain formula's with
// the constants of peak 1023 (C1 over 64, as plain_ssim has it), and far
// from what peak 255's would give.
TEST(compare_frames, a_10_bit_window_takes_the_constants_of_peak_1023) {
    std::mt19937 rng(12);
    uint16_t a[64], b[64];
    for (int i = 0; i < 64; ++i) {
        a[i] = static_cast<uint16_t>(rng() % 16);
        b[i] = static_cast<uint16_t>(std::min<unsigned long>(15, a[i] + rng() % 3));
    }
    ssim_block blocks[4];  // top left, top right, bottom left, bottom right
    ssim_blocks16_c(a, 8, b, 8, 8, blocks);
    ssim_blocks16_c(a + 32, 8, b + 32, 8, 8, blocks + 2);
    const auto plain = [&](double peak) {
        const double c1 = (0.01 * peak) * (0.01 * peak) / 64, c2 = (0.03 * peak) * (0.03 * peak);
        double ma = 0, mb = 0;
        for (int i = 0; i < 64; ++i) ma += a[i] / 64.0, mb += b[i] / 64.0;
        double va = 0, vb = 0, cov = 0;
        for (int i = 0; i < 64; ++i) {
            va += (a[i] - ma) * (a[i] - ma) / 63;
            vb += (b[i] - mb) * (b[i] - mb) / 63;
            cov += (a[i] - ma) * (b[i] - mb) / 63;
        }
        return (2 * ma * mb + c1) * (2 * cov + c2) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
    };
    const double got = window_ssim(blocks[0], blocks[1], blocks[2], blocks[3], 1023);
    EXPECT_NEAR(got, plain(1023), 1e-12);
    EXPECT_GT(std::fabs(plain(1023) - plain(255)), 1e-3);
}

// Every plane's SSIM against the plain count, on a frame whose rows of
// windows are not a multiple of 4 (Y's 9 a row, Cb's and Cr's 4), for a
// picture and a noisy copy, a region, and B cut short (the rows whole in
// both).
TEST(compare_frames, the_ssim_is_the_plain_windows_mean) {
    const int w = 40, h = 22;
    std::mt19937 rng(9);
    std::string a(2 * w * h, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 2 * w; ++x)
            a[static_cast<size_t>(y * 2 * w + x)] = static_cast<char>(100 + 60 * std::sin(x / 5.0) * std::cos(y / 4.0) + static_cast<int>(rng() % 9));
    std::string noisy = a;
    for (char& c : noisy) c = static_cast<char>(std::min(255, std::max(0, static_cast<uint8_t>(c) + static_cast<int>(rng() % 21) - 10)));
    const auto ssim_of_pair = [&](const std::string& x, const std::string& y, frame_region region) {
        frame_difference d;
        EXPECT_TRUE(compare_uyvy(reinterpret_cast<const uint8_t*>(x.data()), x.size(),
                                   reinterpret_cast<const uint8_t*>(y.data()), y.size(), w, h, region, true, d));
        EXPECT_TRUE(d.with_ssim);
        return d.ssim;
    };
    const frame_region whole = uyvy_region({}, w, h);
    const ssim_sums same = ssim_of_pair(a, a, whole), differ = ssim_of_pair(a, noisy, whole);
    for (int plane = 0; plane < 3; ++plane) {
        EXPECT_DOUBLE_EQ(plane_ssim(same, plane), 1.0) << plane;
        EXPECT_NEAR(plane_ssim(differ, plane), plain_ssim(a, noisy, w, h, plane), 1e-12) << plane;
        EXPECT_LT(plane_ssim(differ, plane), 0.99) << plane;
    }
    EXPECT_EQ(differ.windows[0], 9u * 4u);
    EXPECT_EQ(differ.windows[1], 4u * 4u);
    EXPECT_NEAR(all_ssim(differ), (2 * plane_ssim(differ, 0) + plane_ssim(differ, 1) + plane_ssim(differ, 2)) / 4, 1e-15);
    // A region: the frames cut to it.
    const frame_region region = uyvy_region({6, 3, 28, 17}, w, h);
    std::string ca, cn;
    for (int r = region.y; r < region.y + region.height; ++r) {
        ca += a.substr(2 * (static_cast<size_t>(r) * w + static_cast<size_t>(region.x)), 2 * static_cast<size_t>(region.width));
        cn += noisy.substr(2 * (static_cast<size_t>(r) * w + static_cast<size_t>(region.x)), 2 * static_cast<size_t>(region.width));
    }
    const ssim_sums in_region = ssim_of_pair(a, noisy, region);
    for (int plane = 0; plane < 3; ++plane)
        EXPECT_NEAR(plane_ssim(in_region, plane), plain_ssim(ca, cn, region.width, region.height, plane), 1e-12) << plane;
    // B cut short inside row 9: the windows of the 9 rows whole in both.
    const std::string cut = noisy.substr(0, 2 * w * 9 + 30);
    const ssim_sums short_b = ssim_of_pair(a, cut, whole);
    for (int plane = 0; plane < 3; ++plane)
        EXPECT_NEAR(plane_ssim(short_b, plane), plain_ssim(a.substr(0, 2 * w * 9), cut.substr(0, 2 * w * 9), w, 9, plane),
                    1e-12)
            << plane;
    EXPECT_EQ(short_b.windows[0], 9u);
    // The JSON and CSV carry it, six decimals.
    frame_difference d;
    ASSERT_TRUE(compare_uyvy(reinterpret_cast<const uint8_t*>(a.data()), a.size(),
                               reinterpret_cast<const uint8_t*>(a.data()), a.size(), w, h, whole, true, d));
    EXPECT_NE(comparison_json(1, d).find(", \"ssim\": {\"y\": 1.000000, \"cb\": 1.000000, \"cr\": 1.000000, \"all\": 1.000000}, "
                                         "\"short\": false, \"format\": \"uyvy\", \"depth\": 8}"),
              std::string::npos)
        << comparison_json(1, d);
    EXPECT_EQ(comparison_csv_row(1, d).substr(comparison_csv_row(1, d).size() - 43),
              ",1.000000,1.000000,1.000000,1.000000,false\n");
    EXPECT_EQ(comparison_csv_header(true), comparison_csv_header(false).substr(0, comparison_csv_header(false).size() - 7) +
                                               ",ssim_y,ssim_cb,ssim_cr,ssim_all,short\n");
    // A frame too narrow for a window of chroma: null there and for All.
    const std::string small = a.substr(0, 2 * 12 * 8);
    ASSERT_TRUE(compare_uyvy(reinterpret_cast<const uint8_t*>(small.data()), small.size(),
                               reinterpret_cast<const uint8_t*>(small.data()), small.size(), 12, 8,
                               uyvy_region({}, 12, 8), true, d));
    EXPECT_NE(comparison_json(1, d).find("\"ssim\": {\"y\": 1.000000, \"cb\": null, \"cr\": null, \"all\": null}"),
              std::string::npos)
        << comparison_json(1, d);
}

TEST(compare_frames, psnr_is_in_decibels_of_a_255_peak) {
    EXPECT_TRUE(std::isinf(psnr({0, 0, 100}, 255)));
    EXPECT_NEAR(psnr({100, 1, 100}, 255), 48.1308, 1e-4);        // mean squared error 1
    EXPECT_NEAR(psnr({65025 * 4, 255, 4}, 255), 0.0, 1e-12);     // every sample off by the peak
}

TEST(compare_frames, the_json_and_csv_carry_the_figures) {
    const std::string a = random_frame(2);
    EXPECT_EQ(comparison_json(3, compare(a, a)),
              "{\"frame\": 3, \"psnr\": {\"y\": \"inf\", \"cb\": \"inf\", \"cr\": \"inf\", \"r\": \"inf\", "
              "\"g\": \"inf\", \"b\": \"inf\"}, \"max\": {\"y\": 0, \"cb\": 0, \"cr\": 0, \"r\": 0, \"g\": 0, "
              "\"b\": 0}, \"differing_pixels\": 0, \"first\": null, \"short\": false, \"format\": \"uyvy\", "
              "\"depth\": 8}");
    EXPECT_EQ(comparison_csv_row(3, compare(a, a)), "3,inf,inf,inf,inf,inf,inf,0,0,0,0,0,0,0,false\n");
    // A frame of which nothing arrived: no figure at all, and said short.
    const std::string nothing = comparison_json(4, compare(a, ""));
    EXPECT_NE(nothing.find("\"psnr\": {\"y\": null, \"cb\": null, \"cr\": null, \"r\": null, \"g\": null, \"b\": null}, "
                           "\"max\": {\"y\": null"),
              std::string::npos)
        << nothing;
    EXPECT_NE(nothing.find("\"short\": true"), std::string::npos) << nothing;
    EXPECT_EQ(comparison_csv_row(4, compare(a, "")), "4,,,,,,,,,,,,,0,true\n");
    std::string b = a;
    b[1] = static_cast<char>(static_cast<uint8_t>(a[1]) ^ 0x10);  // Y of pixel (0, 0), off by 16
    const frame_difference d = compare(a, b);
    char y[32];
    snprintf(y, sizeof y, "%.2f", 10 * std::log10(255.0 * 255.0 * width * height / 256.0));
    const std::string json = comparison_json(1, d);
    EXPECT_NE(json.find(std::string("\"psnr\": {\"y\": ") + y + ", \"cb\": \"inf\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"max\": {\"y\": 16, \"cb\": 0, \"cr\": 0"), std::string::npos) << json;
    if (d.differing_pixels > 0) {
        EXPECT_NE(json.find("\"first\": [0, 0], "), std::string::npos) << json;
    }
    const std::string row = comparison_csv_row(1, d);
    EXPECT_EQ(row.substr(0, row.find(',', 2) + 1), std::string("1,") + y + ",");
    EXPECT_EQ(comparison_csv_header(false).substr(0, 19), "frame,psnr_y,psnr_c");
}

TEST(compare_frames, the_difference_view_is_the_scaled_difference_limited_to_255) {
    const uint8_t a[] = {10, 200, 0, 255, 7, 7, 7, 255};
    const uint8_t b[] = {12, 100, 255, 255, 7, 7, 7, 255};
    struct {
        int gain;
        uint8_t want[8];
    } cases[] = {
        {1, {2, 100, 255, 255, 0, 0, 0, 255}},
        {4, {8, 255, 255, 255, 0, 0, 0, 255}},
        {64, {128, 255, 255, 255, 0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        uint8_t out[8];
        difference_rgba(a, b, 2, c.gain, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(c.want, c.want + 8)) << c.gain;
    }
}

// The inspector's difference of two frames: 128 + A - B of each byte and
// each converted sample, limited both ways.
TEST(difference_frame, is_each_sample_of_a_less_b_about_128) {
    const uint8_t a[] = {10, 200, 0, 255, 90, 90, 90, 90}, b[] = {12, 100, 255, 0, 90, 91, 89, 90};
    const uint8_t a_rgba[] = {0, 255, 128, 255, 1, 2, 3, 255, 9, 9, 9, 255, 0, 0, 0, 255};
    const uint8_t b_rgba[] = {255, 0, 130, 255, 1, 2, 4, 255, 9, 9, 9, 255, 0, 0, 0, 255};
    uint8_t memory[8], out_rgba[16];
    const held_frame fa = canonical_uyvy(a, 8, 4, 1), fb = canonical_uyvy(b, 8, 4, 1);
    canonical_frame out;
    difference_frame(fa.frame, fb.frame, a_rgba, b_rgba, memory, out_rgba, out);
    EXPECT_TRUE(arrived_whole(out.arrival, 1));
    // Y 200 and 255 less 100 and 0, Y 90 less 91 and 90; Cb 10 less 12 and
    // 90 less 90; Cr 0 less 255 and 90 less 89.
    EXPECT_EQ(std::vector<int>(out.plane[0], out.plane[0] + 4), std::vector<int>({228, 255, 127, 128}));
    EXPECT_EQ(std::vector<int>(out.plane[1], out.plane[1] + 2), std::vector<int>({126, 128}));
    EXPECT_EQ(std::vector<int>(out.plane[2], out.plane[2] + 2), std::vector<int>({0, 129}));
    EXPECT_EQ(std::vector<int>(out_rgba, out_rgba + 8), std::vector<int>({0, 255, 126, 255, 128, 128, 127, 255}));
}

// Its figures, against plain counts: over the whole frame, a rectangle,
// and frames of which the shorter ends mid-pair.
TEST(inspect_difference, every_figure_is_the_plain_signed_difference) {
    const std::string a = random_frame(5);
    std::string b = a;
    std::mt19937 rng(6);
    for (int k = 0; k < 200; ++k) b[rng() % frame_bytes] = static_cast<char>(rng());
    const std::string ra = reference_rgb(a, width, height), rb = reference_rgb(b, width, height);
    std::vector<uint8_t> a_rgba(4 * width * height), b_rgba(4 * width * height);
    for (size_t p = 0; p < static_cast<size_t>(width * height); ++p)
        for (size_t c = 0; c < 3; ++c) {
            a_rgba[4 * p + c] = static_cast<uint8_t>(ra[3 * p + c]);
            b_rgba[4 * p + c] = static_cast<uint8_t>(rb[3 * p + c]);
        }
    struct {
        const char* name;
        frame_region region;
        size_t delivered;
    } cases[] = {
        {"whole frame", {0, 0, width, height}, frame_bytes},
        {"rectangle", {6, 3, 20, 9}, frame_bytes},
        {"cut short mid-pair", {0, 0, width, height}, 2 * width * 11 + 30},
    };
    const auto u = [](const std::string& s, size_t i) { return static_cast<int>(static_cast<uint8_t>(s[i])); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const held_frame fa = canonical_uyvy(reinterpret_cast<const uint8_t*>(a.data()), c.delivered, width, height);
        const held_frame fb = canonical_uyvy(reinterpret_cast<const uint8_t*>(b.data()), c.delivered, width, height);
        const difference_statistics got = inspect_difference(fa.frame, fb.frame, a_rgba.data(), b_rgba.data(), c.region);
        std::vector<std::vector<int>> want(6);
        long long differing = 0;
        const frame_region& g = c.region;
        for (int r = g.y; r < g.y + g.height; ++r)
            for (int x = g.x; x < g.x + g.width; x += 2) {
                const size_t pair = 2 * static_cast<size_t>(r * width + x);
                if (pair + 4 > c.delivered) continue;
                want[1].push_back(u(a, pair) - u(b, pair));
                want[0].push_back(u(a, pair + 1) - u(b, pair + 1));
                want[2].push_back(u(a, pair + 2) - u(b, pair + 2));
                want[0].push_back(u(a, pair + 3) - u(b, pair + 3));
                for (size_t p = pair / 2; p < pair / 2 + 2; ++p) {
                    for (size_t k = 0; k < 3; ++k) want[3 + k].push_back(u(ra, 3 * p + k) - u(rb, 3 * p + k));
                    differing += ra.compare(3 * p, 3, rb, 3 * p, 3) != 0;
                }
            }
        for (size_t k = 0; k < 6; ++k) {
            SCOPED_TRACE(k);
            const signed_figures& f = got.channels[k];
            ASSERT_EQ(f.count, want[k].size());
            EXPECT_EQ(f.min, *std::min_element(want[k].begin(), want[k].end()));
            EXPECT_EQ(f.max, *std::max_element(want[k].begin(), want[k].end()));
            long long sum = 0;
            for (int v : want[k]) sum += v;
            EXPECT_EQ(f.sum, sum);
        }
        EXPECT_EQ(static_cast<long long>(got.differing_pixels), differing);
        EXPECT_GT(differing, 0);
        EXPECT_EQ(got.cut_short, c.delivered < frame_bytes);
    }
    const held_frame fa = canonical_uyvy(reinterpret_cast<const uint8_t*>(a.data()), 4, width, height);
    const difference_statistics one = inspect_difference(fa.frame, fa.frame, a_rgba.data(), a_rgba.data(), {0, 0, 2, 1});
    EXPECT_EQ(difference_statistics_json(one),
              "{\"region\": [0, 0, 2, 1], \"difference\": {\"y\": {\"min\": 0, \"max\": 0, \"mean\": 0.00}, "
              "\"cb\": {\"min\": 0, \"max\": 0, \"mean\": 0.00}, \"cr\": {\"min\": 0, \"max\": 0, \"mean\": 0.00}, "
              "\"r\": {\"min\": 0, \"max\": 0, \"mean\": 0.00}, \"g\": {\"min\": 0, \"max\": 0, \"mean\": 0.00}, "
              "\"b\": {\"min\": 0, \"max\": 0, \"mean\": 0.00}}, \"differing_pixels\": 0, \"short\": false, "
              "\"depth\": 8}");
}

}  // namespace
