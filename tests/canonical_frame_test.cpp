// Whole frames in their canonical form, and the inspector's figures of
// them at either depth: every format's frame, padded and cut short, holds
// the samples it was packed from, rows cut short filled as the converter
// fills them, and converts to the pixels a plain model of the arithmetic
// gives, chroma replicated at every sampling; and a 10-bit frame whose
// samples are 4 s gives the clip map, the planes, the scopes and the
// histograms of the 8-bit frame of s (the codes themselves in its PGM and
// histograms).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_packers.h"
#include "inspection/inspect.h"
#include "inspection/planes.h"
#include "inspection/scopes.h"
#include "kernels/canonical_spans.h"
#include "kernels/figure_kernels.h"
#include "measures/compare.h"

namespace {

const int width = 70, height = 10;

struct held {
    frame_layout layout;
    std::string bytes;
    std::vector<uint8_t> memory;
    canonical_frame frame;
    std::vector<uint8_t> rgba;
};

// A frame of format f packed from p at a padded stride, `delivered` bytes
// of it (all when 0), in its canonical form at its depth, and converted.
held canonical_of(pixel_format f, const planar_frame& p, size_t delivered = 0, int w = width, int h = height) {
    held out;
    const size_t stride = natural_stride(f, w) + 12;
    std::string why;
    EXPECT_TRUE(make_layout(f, w, h, static_cast<long long>(stride), 0, 0, out.layout, why)) << why;
    out.bytes = pack_as(f, p, stride);
    if (delivered > 0) out.bytes.resize(delivered);
    out.memory.resize(canonical_frame_bytes(w, h, out.layout.depth, out.layout.sampling));
    EXPECT_TRUE(make_canonical_frame({&out.layout, reinterpret_cast<const uint8_t*>(out.bytes.data()), out.bytes.size()},
                                     out.layout.depth, out.memory.data(), out.frame));
    out.rgba.resize(4 * static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int r = 0; r < h; ++r)
        span_rgba(span_of_frame(out.frame, r, 0, w), out.rgba.data() + 4 * static_cast<size_t>(r) * static_cast<size_t>(w),
                  bt601_matrix);
    return out;
}

TEST(canonical_frame, holds_every_formats_samples_with_rows_cut_short_filled) {
    for (const pixel_format f : all_formats()) {
        SCOPED_TRACE(format_name(f));
        const planar_frame p = random_planar(width, height, format_depth(f), 3, sampling_of(f));
        const held whole = canonical_of(f, p);
        ASSERT_TRUE(arrived_whole(whole.frame.arrival, height));
        // Cut inside the last plane's row 2: rows before it whole, then part
        // of a row, then nothing.
        const size_t last = static_cast<size_t>(whole.layout.planes - 1);
        const size_t cut = whole.layout.plane_offset[last] + 2 * whole.layout.stride[last] + 17;
        const held part = canonical_of(f, p, cut);
        const frame_arrival a = arrival_of(part.layout, cut);
        EXPECT_EQ(part.frame.arrival.whole_rows, a.whole_rows);
        EXPECT_GE(a.whole_rows, 2);
        EXPECT_LT(a.whole_rows, height);
        with_canonical_rows(part.frame, [&](auto rows) {
            for (int r = 0; r < height; ++r) {
                const int in = canonical_pixels_arrived(part.frame, r);
                for (int x = 0; x < in; ++x) {
                    ASSERT_EQ(rows(r).y(static_cast<size_t>(x)), p.y_at(x, r)) << r << " " << x;
                    if (p.sampling.grey) continue;
                    ASSERT_EQ(rows(r).cb_of(static_cast<size_t>(x)), p.cb[p.chroma_index(x, r)]) << r << " " << x;
                    ASSERT_EQ(rows(r).cr_of(static_cast<size_t>(x)), p.cr[p.chroma_index(x, r)]) << r << " " << x;
                }
                // One plane: a row after the one cut is the row above.
                if (whole.layout.planes != 1 || r <= a.whole_rows + 1 || p.sampling.grey) continue;
                for (size_t x = 0; x < static_cast<size_t>(width); ++x)
                    ASSERT_EQ(rows(r).cb_of(x), rows(r - 1).cb_of(x)) << r << " " << x;
            }
        });
    }
}

// The conversion, written from its description: pixel (x, y) takes Y at
// (x, y) and the chroma that covers it, replicated; video range through the
// matrix's five integers, the 8-bit sample floor(a / 2^(d + 8)) limited to
// 0..255 and the 16-bit floor(257 a / 2^(d + 8)) limited to 0..65535; grey
// full range.
struct model_pixel {
    int eight[3], sixteen[3];
};
model_pixel model(const planar_frame& p, int x, int r, const yuv_matrix& m) {
    model_pixel out = {};
    const int d = p.depth;
    const int64_t Y = p.y_at(x, r);
    if (p.sampling.grey) {
        for (int c = 0; c < 3; ++c) {
            out.eight[c] = static_cast<int>(Y >> (d - 8));
            out.sixteen[c] = static_cast<int>(Y * 65535 / ((1 << d) - 1));
        }
        return out;
    }
    const int64_t y = std::max<int64_t>(Y - (16 << (d - 8)), 0);
    const int64_t u = p.cb[p.chroma_index(x, r)] - (128 << (d - 8)), v = p.cr[p.chroma_index(x, r)] - (128 << (d - 8));
    const int64_t a[3] = {m.luma.value * y + m.red_v.value * v,
                          m.luma.value * y - m.green_v.value * v - m.green_u.value * u,
                          m.luma.value * y + m.blue_u.value * u};
    for (int c = 0; c < 3; ++c) {
        const int64_t eight = a[c] >> (d + 8), sixteen = (257 * a[c]) >> (d + 8);
        out.eight[c] = static_cast<int>(std::min<int64_t>(std::max<int64_t>(eight, 0), 255));
        out.sixteen[c] = static_cast<int>(std::min<int64_t>(std::max<int64_t>(sixteen, 0), 65535));
    }
    return out;
}

// Every format, at an odd size where its sampling takes one, converts to
// the model's pixels at 8 and 16 bits, under both matrices.
TEST(canonical_frame, every_format_converts_as_the_arithmetic_says) {
    for (const pixel_format f : all_formats()) {
        const test_sampling s = sampling_of(f);
        const int w = s.shift_x == 0 ? 67 : 66, h = s.shift_y == 0 ? 9 : 10;
        SCOPED_TRACE(std::string(format_name(f)) + " " + std::to_string(w) + " x " + std::to_string(h));
        const planar_frame p = random_planar(w, h, format_depth(f), 11, s);
        const held c = canonical_of(f, p, 0, w, h);
        std::vector<pixel> pixels(static_cast<size_t>(w));
        std::vector<uint16_t> deep(3 * static_cast<size_t>(w));
        for (const yuv_matrix* m : {&bt601_matrix, &bt709_matrix}) {
            for (int r = 0; r < h; ++r) {
                span_pixels(span_of_frame(c.frame, r, 0, w), pixels.data(), *m);
                span_deep(span_of_frame(c.frame, r, 0, w), deep.data(), *m);
                for (int x = 0; x < w; ++x) {
                    const model_pixel want = model(p, x, r, *m);
                    const size_t i = static_cast<size_t>(x);
                    ASSERT_EQ(pixels[i].r, want.eight[0]) << "BT." << m->name << " row " << r << " pixel " << x;
                    ASSERT_EQ(pixels[i].g, want.eight[1]) << "BT." << m->name << " row " << r << " pixel " << x;
                    ASSERT_EQ(pixels[i].b, want.eight[2]) << "BT." << m->name << " row " << r << " pixel " << x;
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(deep[3 * i + static_cast<size_t>(k)], want.sixteen[k]) << "16-bit, row " << r << " pixel " << x;
                }
            }
        }
    }
}

// Chroma is replicated, never interpolated: an I420 frame whose chroma
// rows come in equal pairs converts to the pixels of the I422 frame of one
// of each pair, and an I444 frame whose chroma columns do to those of the
// I422 frame of one of each.
TEST(canonical_frame, converts_replicated_chroma_as_the_four_two_two_frame) {
    const int w = 64, h = 10;
    const planar_frame pairs = random_planar(w, h, 8, 13);  // 4:2:2
    const held i422 = canonical_of(pixel_format::i422, pairs, 0, w, h);
    // The 4:2:2 frame's chroma rows, each row taken twice: an I420 frame of
    // twice the height, whose rows 2 r and 2 r + 1 are the 4:2:2 row r.
    planar_frame tall{w, 2 * h, 8, {}, pairs.cb, pairs.cr, {1, 1, false}};
    for (int r = 0; r < 2 * h; ++r)
        for (int x = 0; x < w; ++x) tall.y.push_back(pairs.y_at(x, r / 2));
    const held i420 = canonical_of(pixel_format::i420, tall, 0, w, 2 * h);
    const held i444 = canonical_of(pixel_format::i444, resampled(pairs, {0, 0, false}), 0, w, h);
    for (int r = 0; r < 2 * h; ++r)
        ASSERT_EQ(memcmp(i420.rgba.data() + 4 * w * r, i422.rgba.data() + 4 * w * (r / 2), 4 * w), 0) << "I420 row " << r;
    EXPECT_TRUE(i444.rgba == i422.rgba);
}

TEST(canonical_frame, ten_bit_codes_of_4_s_inspect_as_the_8_bit_frame_of_s) {
    const struct {
        pixel_format eight, ten;
    } pairs[] = {{pixel_format::uyvy, pixel_format::v210}, {pixel_format::uyvy, pixel_format::p210},
                 {pixel_format::uyvy, pixel_format::uyvp}, {pixel_format::nv12, pixel_format::p010},
                 {pixel_format::i420, pixel_format::i420p10}, {pixel_format::i444, pixel_format::v410},
                 {pixel_format::nv24, pixel_format::p410}, {pixel_format::gray, pixel_format::gray10}};
    for (const auto& pair : pairs) {
        const pixel_format f = pair.ten;
        SCOPED_TRACE(format_name(f));
        const planar_frame eight = random_planar(width, height, 8, 4, sampling_of(f));
        const held a = canonical_of(pair.eight, eight), b = canonical_of(f, times_four(eight));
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
            // The PGM keeps the codes: two bytes each, maxval 1023, at the
            // plane's own size.
            std::vector<uint8_t> pgm(plane_pgm_bytes(b.frame, channel));
            if (pgm.empty()) {
                EXPECT_TRUE(eight.sampling.grey && channel != plane_channel::y);
                continue;
            }
            plane_pgm(b.frame, channel, pgm.data());
            const std::string header = "P5\n" + std::to_string(channel == plane_channel::y ? width : eight.chroma_width()) +
                                       " " + std::to_string(channel == plane_channel::y ? height : eight.chroma_height()) +
                                       "\n1023\n";
            ASSERT_EQ(std::string(pgm.begin(), pgm.begin() + static_cast<long>(header.size())), header);
            const std::vector<uint16_t>& samples = channel == plane_channel::y ? eight.y
                                                   : channel == plane_channel::cb ? eight.cb : eight.cr;
            for (size_t i = 0; i < samples.size(); ++i)
                ASSERT_EQ(pgm[header.size() + 2 * i] << 8 | pgm[header.size() + 2 * i + 1], 4 * samples[i]) << i;
        }
        const frame_region region = region_in_frame({3, 1, 50, 7}, width, height, a.layout.sampling);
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
    std::vector<uint8_t> memory(canonical_frame_bytes(width, height, 10, a.layout.sampling)), rgba(4 * width * height);
    canonical_frame d;
    difference_frame(a.frame, b.frame, a.rgba.data(), b.rgba.data(), memory.data(), rgba.data(), d);
    EXPECT_EQ(d.depth, 10);
    const uint16_t* y = canonical_plane<uint16_t>(d, 0);
    const uint16_t* cr = canonical_plane<uint16_t>(d, 2);
    for (size_t i = 0; i < p.y.size(); ++i) ASSERT_EQ(y[i], 512 + p.y[i] - q.y[i]) << i;
    for (size_t k = 0; k < p.cr.size(); ++k) ASSERT_EQ(cr[k], std::max(0, 512 + p.cr[k] - q.cr[k])) << k;
    const difference_statistics s = inspect_difference(a.frame, b.frame, a.rgba.data(), b.rgba.data(),
                                                       region_in_frame({}, width, height, a.layout.sampling));
    EXPECT_EQ(s.channels[y_channel].min, std::min(0, p.y[7] - q.y[7]));
    EXPECT_EQ(s.channels[y_channel].max, std::max(0, p.y[7] - q.y[7]));
    EXPECT_EQ(s.channels[cr_channel].min, p.cr[0] - 1023);
}

// A comparison made a part of the frame at a time is the whole frame's,
// SSIM windows across the parts (4:2:0's chroma rows too) included: frames
// of one format and of two, at every sampling, B cut short.
TEST(canonical_frame, compared_in_parts_is_compared_whole) {
    const int w = 96, h = 38;
    struct {
        pixel_format a, b;
    } pairs[] = {{pixel_format::uyvy, pixel_format::uyvy}, {pixel_format::v210, pixel_format::p210},
                 {pixel_format::yuy2, pixel_format::i422p10}, {pixel_format::nv12, pixel_format::i420p10},
                 {pixel_format::i444, pixel_format::v410},    {pixel_format::gray10, pixel_format::gray}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(format_name(pair.a)) + " against " + format_name(pair.b));
        std::string why;
        frame_layout la, lb;
        ASSERT_TRUE(make_layout(pair.a, w, h, 0, 0, 0, la, why));
        ASSERT_TRUE(make_layout(pair.b, w, h, 0, 0, 0, lb, why));
        const std::string a = pack_as(pair.a, smooth_planar(w, h, la.depth, 0, sampling_of(pair.a)));
        const std::string b_whole = pack_as(pair.b, random_planar(w, h, lb.depth, 1, sampling_of(pair.b)));
        const frame_region region = region_in_frame({}, w, h, la.sampling);
        for (const size_t cut : {size_t{0}, lb.frame_bytes / 5}) {
            const std::string b = b_whole.substr(0, lb.frame_bytes - cut);
            const whole_frame fa = {&la, reinterpret_cast<const uint8_t*>(a.data()), a.size()};
            const whole_frame fb = {&lb, reinterpret_cast<const uint8_t*>(b.data()), b.size()};
            frame_difference whole, parts = no_difference(la, lb);
            ASSERT_TRUE(compare_frames(fa, fb, region, true, bt709_matrix, whole));
            parts.with_ssim = true;
            for (const int from : {0, 3, 11, 12}) {
                const int to = from == 0 ? 3 : from == 3 ? 11 : from == 11 ? 12 : h;
                ASSERT_TRUE(add_rows_difference(fa, fb, region, bt709_matrix, from, to, parts));
            }
            EXPECT_EQ(comparison_json(1, parts), comparison_json(1, whole));
            if (cut == 0) {
                EXPECT_NE(comparison_json(1, whole).find("\"ssim\": {\"y\": 0."), std::string::npos);
            }
            EXPECT_EQ(whole.cut_short, cut != 0);
            // A frame cut short is compared over the rows whole in both, and
            // every figure over the same rows.
            const uint64_t rows = static_cast<uint64_t>(cut == 0 ? h : arrival_of(lb, b.size()).whole_rows);
            EXPECT_EQ(whole.y.samples, rows * static_cast<uint64_t>(w));
            EXPECT_EQ(whole.r.samples, whole.y.samples);
        }
    }
}

}  // namespace
