// Whole frames in their canonical form, and the inspector's figures of
// them at either depth: every format's frame, padded and cut short, holds
// the samples it was packed from, rows cut short filled as the converter
// fills them; and a 10-bit frame whose samples are 4 s gives the clip map,
// the planes, the scopes and the histograms of the 8-bit frame of s (the
// codes themselves in its PGM and histograms).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_packers.h"
#include "inspection/inspect.h"
#include "inspection/planes.h"
#include "inspection/scopes.h"
#include "kernels/figure_kernels.h"
#include "measures/compare.h"

namespace {

const int width = 70, height = 9;

struct held {
    frame_layout layout;
    std::string bytes;
    std::vector<uint8_t> memory;
    canonical_frame frame;
    std::vector<uint8_t> rgba;
};

// A frame of format f packed from p at a padded stride, `delivered` bytes
// of it (all when 0), in its canonical form at its depth, and converted.
held canonical_of(pixel_format f, const planar_frame& p, size_t delivered = 0) {
    held h;
    const size_t stride = natural_stride(f, width) + 12;
    std::string why;
    EXPECT_TRUE(make_layout(f, width, height, static_cast<long long>(stride), 0, 0, h.layout, why)) << why;
    h.bytes = pack_frame(f, p, stride);
    if (delivered > 0) h.bytes.resize(delivered);
    h.memory.resize(canonical_frame_bytes(width, height, h.layout.depth));
    EXPECT_TRUE(make_canonical_frame({&h.layout, reinterpret_cast<const uint8_t*>(h.bytes.data()), h.bytes.size()},
                                     h.layout.depth, h.memory.data(), h.frame));
    h.rgba.resize(4 * width * height);
    const figure_kernels& k = figure_kernels_of_cpu();
    const canonical_frame& c = h.frame;
    for (int r = 0; r < height; ++r) {
        const size_t at = static_cast<size_t>(r) * width;
        if (c.depth == 8) k.uyvy_to_rgba(c.uyvy + 2 * at, width, h.rgba.data() + 4 * at, bt601_matrix);
        else k.yuv16_to_rgba({c.y + at, c.cb + at / 2, c.cr + at / 2}, width, c.depth, h.rgba.data() + 4 * at, bt601_matrix);
    }
    return h;
}

TEST(canonical_frame, holds_every_formats_samples_with_rows_cut_short_filled) {
    for (int n = 0; n < pixel_format_count; ++n) {
        const pixel_format f = static_cast<pixel_format>(n);
        SCOPED_TRACE(format_name(f));
        const planar_frame p = random_planar(width, height, format_depth(f), 3);
        const held whole = canonical_of(f, p);
        ASSERT_EQ(whole.frame.pairs, static_cast<size_t>(width / 2 * height));
        // Cut inside the last plane's row 4: rows before it whole, then part
        // of a row, then nothing.
        const size_t last = static_cast<size_t>(whole.layout.planes - 1);
        const size_t cut = whole.layout.plane_offset[last] + 4 * whole.layout.stride[last] + 17;
        const held part = canonical_of(f, p, cut);
        size_t arrived = 0;
        for (int r = 0; r < height; ++r) arrived += static_cast<size_t>(pairs_arrived(part.layout, r, cut));
        EXPECT_EQ(part.frame.pairs, arrived);
        EXPECT_GT(arrived, static_cast<size_t>(width / 2 * 4));
        EXPECT_LT(arrived, static_cast<size_t>(width / 2 * 5));
        with_canonical_rows(part.frame, [&](auto rows) {
            for (int r = 0; r < height; ++r) {
                const int in = canonical_pairs_arrived(part.frame, r);
                for (size_t k = 0; k < static_cast<size_t>(width / 2); ++k) {
                    const size_t at = static_cast<size_t>(r) * (width / 2) + k;
                    if (static_cast<int>(k) < in) {
                        ASSERT_EQ(rows(r).cb(k), p.cb[at]);
                        ASSERT_EQ(rows(r).cr(k), p.cr[at]);
                        ASSERT_EQ(rows(r).y(2 * k), p.y[2 * at]);
                        ASSERT_EQ(rows(r).y(2 * k + 1), p.y[2 * at + 1]);
                    } else if (whole.layout.planes == 1 && r > 4) {
                        // One plane: a row after the one cut is the row above.
                        ASSERT_EQ(rows(r).cb(k), rows(r - 1).cb(k)) << r << " " << k;
                        ASSERT_EQ(rows(r).y(2 * k + 1), rows(r - 1).y(2 * k + 1)) << r << " " << k;
                    }
                }
            }
        });
    }
}

TEST(canonical_frame, ten_bit_codes_of_4_s_inspect_as_the_8_bit_frame_of_s) {
    const planar_frame eight = random_planar(width, height, 8, 4);
    for (const pixel_format f : {pixel_format::v210, pixel_format::p210, pixel_format::uyvp}) {
        SCOPED_TRACE(format_name(f));
        const held a = canonical_of(pixel_format::uyvy, eight), b = canonical_of(f, times_four(eight));
        ASSERT_TRUE(a.rgba == b.rgba);
        const size_t pixels = static_cast<size_t>(width) * height;
        for (const gamut_check check : {gamut_check::r103, gamut_check::exact}) {
            std::vector<uint8_t> ma(4 * pixels), mb(4 * pixels);
            clip_map(a.frame, a.rgba.data(), bt601_matrix, check, ma.data());
            clip_map(b.frame, b.rgba.data(), bt601_matrix, check, mb.data());
            EXPECT_TRUE(ma == mb);
        }
        for (plane_channel channel : {plane_channel::y, plane_channel::cb, plane_channel::cr}) {
            std::vector<uint8_t> va(4 * pixels), vb(4 * pixels);
            plane_view(a.frame, a.rgba.data(), channel, frame_field::bottom, va.data());
            plane_view(b.frame, b.rgba.data(), channel, frame_field::bottom, vb.data());
            EXPECT_TRUE(va == vb);
            // The PGM keeps the codes: two bytes each, maxval 1023.
            std::vector<uint8_t> pgm(plane_pgm_bytes(width, height, 10, channel));
            plane_pgm(b.frame, channel, pgm.data());
            const std::string header = channel == plane_channel::y ? "P5\n70 9\n1023\n" : "P5\n35 9\n1023\n";
            ASSERT_EQ(std::string(pgm.begin(), pgm.begin() + static_cast<long>(header.size())), header);
            const std::vector<uint16_t>& samples = channel == plane_channel::y ? eight.y
                                                   : channel == plane_channel::cb ? eight.cb : eight.cr;
            for (size_t i = 0; i < samples.size(); ++i)
                ASSERT_EQ(pgm[header.size() + 2 * i] << 8 | pgm[header.size() + 2 * i + 1], 4 * samples[i]) << i;
        }
        const frame_region region = region_in_frame({3, 1, 50, 7}, width, height);
        for (scope_kind kind : {scope_kind::waveform, scope_kind::parade, scope_kind::vectorscope}) {
            std::vector<uint32_t> ca(scope_columns * 256), cb(scope_columns * 256);
            std::vector<uint8_t> ia(4 * scope_columns * 256), ib(4 * scope_columns * 256);
            draw_scope(kind, a.frame, a.rgba.data(), region, ca.data(), ia.data());
            draw_scope(kind, b.frame, b.rgba.data(), region, cb.data(), ib.data());
            EXPECT_TRUE(ca == cb) << static_cast<int>(kind);
            EXPECT_TRUE(ia == ib) << static_cast<int>(kind);
        }
        // Histograms of 1024 codes: the 8-bit frame's counts at 4 s.
        static frame_histograms ha, hb;
        histograms_of(a.frame, a.rgba.data(), region, ha);
        histograms_of(b.frame, b.rgba.data(), region, hb);
        EXPECT_EQ(hb.levels, 1024);
        for (int c = 0; c < 6; ++c)
            for (int level = 0; level < hb.levels; ++level) {
                const bool code = c < 3;
                const uint32_t want = !code ? (level < 256 ? ha.counts[c][level] : 0)
                                            : (level % 4 == 0 ? ha.counts[c][level / 4] : 0);
                ASSERT_EQ(hb.counts[c][level], want) << c << " " << level;
            }
    }
}

TEST(canonical_frame, the_difference_at_10_bits_is_about_512) {
    const planar_frame p = random_planar(width, height, 10, 5);
    planar_frame q = p;
    q.y[7] = static_cast<uint16_t>(q.y[7] < 1000 ? q.y[7] + 9 : q.y[7] - 9);
    q.cr[0] = 1023;
    const held a = canonical_of(pixel_format::i422p10, p), b = canonical_of(pixel_format::y210, q);
    std::vector<uint8_t> memory(canonical_frame_bytes(width, height, 10)), rgba(4 * width * height);
    canonical_frame d;
    difference_frame(a.frame, b.frame, a.rgba.data(), b.rgba.data(), memory.data(), rgba.data(), d);
    EXPECT_EQ(d.depth, 10);
    for (size_t i = 0; i < p.y.size(); ++i) ASSERT_EQ(d.y[i], 512 + p.y[i] - q.y[i]) << i;
    for (size_t k = 0; k < p.cr.size(); ++k) ASSERT_EQ(d.cr[k], std::max(0, 512 + p.cr[k] - q.cr[k])) << k;
    const difference_statistics s = inspect_difference(a.frame, b.frame, a.rgba.data(), b.rgba.data(),
                                                       region_in_frame({}, width, height));
    EXPECT_EQ(s.channels[y_channel].min, std::min(0, p.y[7] - q.y[7]));
    EXPECT_EQ(s.channels[y_channel].max, std::max(0, p.y[7] - q.y[7]));
    EXPECT_EQ(s.channels[cr_channel].min, p.cr[0] - 1023);
}

// A comparison made a part of the frame at a time is the whole frame's,
// SSIM windows across the parts included: UYVY frames (their own canonical
// form), and 10-bit ones of two formats, B cut short.
TEST(canonical_frame, compared_in_parts_is_compared_whole) {
    const int w = 96, h = 23;
    struct {
        pixel_format a, b;
    } pairs[] = {{pixel_format::uyvy, pixel_format::uyvy}, {pixel_format::v210, pixel_format::p210},
                 {pixel_format::yuy2, pixel_format::i422p10}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(format_name(pair.a)) + " against " + format_name(pair.b));
        std::string why;
        frame_layout la, lb;
        ASSERT_TRUE(make_layout(pair.a, w, h, 0, 0, 0, la, why));
        ASSERT_TRUE(make_layout(pair.b, w, h, 0, 0, 0, lb, why));
        const std::string a = pack_frame(pair.a, smooth_planar(w, h, la.depth, 0));
        const std::string b = pack_frame(pair.b, random_planar(w, h, lb.depth, 1)).substr(0, lb.frame_bytes - 300);
        const whole_frame fa = {&la, reinterpret_cast<const uint8_t*>(a.data()), a.size()};
        const whole_frame fb = {&lb, reinterpret_cast<const uint8_t*>(b.data()), b.size()};
        const frame_region region = region_in_frame({}, w, h);
        frame_difference whole, parts = no_difference(la, lb);
        ASSERT_TRUE(compare_frames(fa, fb, region, true, bt709_matrix, whole));
        parts.with_ssim = true;
        for (const int from : {0, 3, 11, 12}) {
            const int to = from == 0 ? 3 : from == 3 ? 11 : from == 11 ? 12 : h;
            ASSERT_TRUE(add_rows_difference(fa, fb, region, bt709_matrix, from, to, parts));
        }
        EXPECT_EQ(comparison_json(1, parts), comparison_json(1, whole));
        EXPECT_NE(comparison_json(1, whole).find("\"ssim\": {\"y\": 0."), std::string::npos);
    }
}

}  // namespace
