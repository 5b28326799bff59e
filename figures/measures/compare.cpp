// Two frames compared, sample by sample (see compare.h).
#include "measures/compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "kernels/canonical_spans.h"
#include "kernels/figure_kernels.h"

namespace {

// Measures how two frames differ, in each plane and in the converted RGB, and writes the figures
// as JSON or CSV. compare_frames starts an empty record and add_rows_difference walks the rows in
// bands: add_row fills a band's record, and add_difference folds it into the frame's. A first
// difference of -1 means none found yet, so records have to start from no_difference. Apart from
// this, difference_frame and inspect_difference take canonical frames with their RGBA and give a
// picture of the signed differences and its statistics.
void add_channel(channel_difference& to, uint64_t squared, int largest, uint64_t samples) {
    to.squared += squared;
    to.largest = std::max(to.largest, largest);
    to.samples += samples;
}

// The differences of `count` samples of one plane's rows of A and B at the
// depth: bytes four at a time by the table's kernel, the rest one by one.
void add_plane_difference(const uint8_t* a, const uint8_t* b, size_t count, int depth, channel_difference& out) {
    const figure_kernels& k = figure_kernels_of_cpu();
    // Samples of other depths take 16 bits each; `count` stays a number of samples, not of bytes.
    if (depth != 8) {
        sample_difference_sums s = {};
        k.sample16_differences(reinterpret_cast<const uint16_t*>(a), reinterpret_cast<const uint16_t*>(b), count, s);
        add_channel(out, s.squared, static_cast<int>(s.largest), count);
        return;
    }
    difference_sums s = {};
    // The kernel works on groups of four, so 10 samples are split into 8 and a rest of 2. The rest
    // is padded with zeros on both sides, which adds no difference, and the true count of 10 is
    // what goes into the samples.
    const size_t whole = count / 4 * 4;
    k.difference_sums(a, b, whole, s);
    if (whole < count) {
        uint8_t rest_a[4] = {}, rest_b[4] = {};
        memcpy(rest_a, a + whole, count - whole);
        memcpy(rest_b, b + whole, count - whole);
        k.difference_sums(rest_a, rest_b, 4, s);
    }
    // The kernel keeps four separate sums, one for each place in a group. For RGBA those are
    // channels, but here all four places hold samples of one plane, so they are joined.
    const uint32_t largest = std::max({s.largest[0], s.largest[1], s.largest[2], s.largest[3]});
    add_channel(out, s.squared[0] + s.squared[1] + s.squared[2] + s.squared[3], static_cast<int>(largest), count);
}

// At 10 bits, the pixels of a span whose codes differ: its Y, or the Cb or
// Cr that covers it; the first of them (or the span's length).
struct code_differences {
    uint64_t pixels;
    int first;
};
code_differences differing_codes(const canonical_span& a, const canonical_span& b) {
    const uint16_t *ya = reinterpret_cast<const uint16_t*>(a.y), *yb = reinterpret_cast<const uint16_t*>(b.y);
    const bool grey = a.sampling.components == 1;
    const int shift = a.sampling.shift_x;
    const uint16_t *cba = reinterpret_cast<const uint16_t*>(a.cb), *cbb = reinterpret_cast<const uint16_t*>(b.cb);
    const uint16_t *cra = reinterpret_cast<const uint16_t*>(a.cr), *crb = reinterpret_cast<const uint16_t*>(b.cr);
    // `first` starts at the span's length and is replaced while no difference has been counted, so
    // it must be set before the count goes up.
    code_differences out = {0, a.pixels};
    for (int x = 0; x < a.pixels; ++x) {
        // With a shift of 1, pixels 6 and 7 both look at chroma sample 3, so one differing chroma
        // sample makes both pixels differ.
        const int c = x >> shift;
        const bool differs = ya[x] != yb[x] || (!grey && (cba[c] != cbb[c] || cra[c] != crb[c]));
        if (differs && out.pixels == 0) out.first = x;
        out.pixels += differs;
    }
    return out;
}

// Whether two spans hold the same samples (so the same pixels).
bool same_samples(const canonical_span& a, const canonical_span& b) {
    const size_t bytes = sample_bytes(a.depth), y = static_cast<size_t>(a.pixels) * bytes;
    if (memcmp(a.y, b.y, y) != 0) return false;
    if (a.sampling.components == 1) return true;
    const size_t c = static_cast<size_t>(chroma_width(a.sampling, a.pixels)) * bytes;
    return memcmp(a.cb, b.cb, c) == 0 && memcmp(a.cr, b.cr, c) == 0;
}

// The first pixel of two RGBA rows that differs, from x.
long long first_differing(const uint8_t* a, const uint8_t* b, int x) {
    // The search has no bound: the caller must already know that some pixel of the rows differs,
    // or it runs past their end.
    long long i = 0;
    while (memcmp(a + 4 * i, b + 4 * i, 4) == 0) ++i;
    return x + i;
}

// 8-bit rows whose pixel pairs share their chroma, whose RGB differences
// the table's kernel takes from the planes.
bool pairs_of_bytes(const canonical_span& s) {
    return s.depth == 8 && s.sampling.components == 3 && s.sampling.shift_x == 1;
}

// Row r of a region of both frames: each plane's samples (Cb and Cr at the
// first frame row they cover), and the converter's pixels.
void add_row(const yuv_band& a, const yuv_band& b, frame_region region, int r, const yuv_matrix& m, uint8_t* rgba_a,
             uint8_t* rgba_b, frame_difference& out) {
    const chroma_sampling& s = a.layout->sampling;
    const canonical_span sa = span_of_band(a, r, region.x, region.width), sb = span_of_band(b, r, region.x, region.width);
    add_plane_difference(sa.y, sb.y, static_cast<size_t>(region.width), a.depth, out.y);
    // Where one chroma row covers two frame rows, it is taken at the first of them; otherwise its
    // samples would count twice.
    if (s.components == 3 && first_of_chroma_row(s, r)) {
        const size_t chroma = static_cast<size_t>(chroma_width(s, region.width));
        add_plane_difference(sa.cb, sb.cb, chroma, a.depth, out.cb);
        add_plane_difference(sa.cr, sb.cr, chroma, a.depth, out.cr);
    }
    const uint64_t pixels = static_cast<uint64_t>(region.width);
    if (same_samples(sa, sb)) {  // the same samples: the same pixels
        // Equal rows add nothing to the squared sums but must still add their samples, or the mean
        // would be taken over the differing rows alone.
        for (channel_difference* c : {&out.r, &out.g, &out.b}) c->samples += pixels;
        return;
    }
    // At greater depths pixels are counted by their codes, because RGB is kept in 8 bits and two
    // different codes can convert to the same colour. At 8 bits the count below goes by the
    // converted RGB instead.
    if (a.depth != 8) {
        const code_differences codes = differing_codes(sa, sb);
        out.differing_pixels += codes.pixels;
        // Rows come from the top down, so the first one to set this holds the topmost difference;
        // later rows leave it alone.
        if (codes.pixels > 0 && out.first_x < 0) {
            out.first_x = region.x + codes.first;
            out.first_y = r;
        }
    }
    difference_sums rgb = {};
    if (pairs_of_bytes(sa)) {
        // Takes the RGB differences from the planes directly, leaving rgba_a and rgba_b unwritten.
        figure_kernels_of_cpu().rgb_differences8({sa.y, sa.cb, sa.cr}, {sb.y, sb.cb, sb.cr}, region.width, m, rgb);
    } else {
        // The converter's pixels as RGBA (alpha is 255 in both, so a pixel
        // differs where its group of four does).
        span_rgba(sa, rgba_a, m);
        span_rgba(sb, rgba_b, m);
        figure_kernels_of_cpu().difference_sums(rgba_a, rgba_b, 4 * static_cast<size_t>(region.width), rgb);
    }
    channel_difference* const channels[3] = {&out.r, &out.g, &out.b};
    // The fourth sum is alpha's, which is left out.
    for (int c = 0; c < 3; ++c) add_channel(*channels[c], rgb.squared[c], static_cast<int>(rgb.largest[c]), pixels);
    if (a.depth == 8) {
        out.differing_pixels += rgb.differing_groups;
        if (rgb.differing_groups > 0 && out.first_x < 0) {
            // The kernel for pairs wrote no RGBA, so both rows are converted now, and just for the
            // row where the first difference is looked for.
            if (pairs_of_bytes(sa)) {
                span_rgba(sa, rgba_a, m);
                span_rgba(sb, rgba_b, m);
            }
            out.first_x = first_differing(rgba_a, rgba_b, region.x);
            out.first_y = r;
        }
    }
}

}  // namespace

// This order is the channel index used throughout: 0 to 2 are the planes, 3 to 5 the converted
// colours. channel_of, channel_peak and the CSV header depend on it.
const char* const channel_names[channel_count] = {"y", "cb", "cr", "r", "g", "b"};

// `channel` must be from 0 to channel_count - 1; it is not checked.
const channel_difference& channel_of(const frame_difference& d, int channel) {
    const channel_difference* all[channel_count] = {&d.y, &d.cb, &d.cr, &d.r, &d.g, &d.b};
    return *all[channel];
}

// A plane's peak follows the depth, 255 at 8 bits and 1023 at 10, while the colours are 8-bit at
// any depth.
int channel_peak(const frame_difference& d, int channel) { return channel < 3 ? (1 << d.depth) - 1 : 255; }

double channel_psnr(const frame_difference& d, int channel) {
    // No samples, as for the chroma of a grey frame, is no measurement: NaN keeps it apart from a
    // true value.
    if (channel_of(d, channel).samples == 0) return std::numeric_limits<double>::quiet_NaN();
    return psnr(channel_of(d, channel), channel_peak(d, channel));
}

frame_difference no_difference(const frame_layout& a, const frame_layout& b) {
    frame_difference d = {};
    // Zero is a real column and row, so the zeroed record needs -1 to say that no pixel has
    // differed.
    d.first_x = d.first_y = -1;
    d.depth = common_depth(a, b);
    d.format_a = a.format;
    d.format_b = b.format;
    d.sampling = a.sampling;
    return d;
}

std::string size_mismatch(const std::string& name_a, const frame_layout& a, const std::string& name_b,
                          const frame_layout& b) {
    // The size is tested first, then the sampling. An empty string means that the two can be
    // compared; formats and depths may differ.
    if (a.width != b.width || a.height != b.height)
        return name_a + " is " + std::to_string(a.width) + " x " + std::to_string(a.height) + ", " + name_b + " " +
               std::to_string(b.width) + " x " + std::to_string(b.height) + ": frames of one size compare";
    if (!same_sampling(a.sampling, b.sampling))
        return name_a + " is " + sampling_name(a.sampling) + " (" + format_name(a.format) + "), " + name_b + " " +
               sampling_name(b.sampling) + " (" + format_name(b.format) +
               "): frames of one chroma sampling compare, as no one way of resampling chroma is right for a measure";
    return "";
}

bool add_band_difference(const yuv_band& a, const yuv_band& b, frame_region region, const yuv_matrix& m,
                         frame_difference& out) {
    // Noted before the early return, so a band with no row to compare still marks the frame as cut
    // short.
    out.cut_short = out.cut_short || !arrived_whole(a.arrival, a.layout->height) ||
                    !arrived_whole(b.arrival, b.layout->height);
    // The rows compared are those in the region, in the band and whole in both frames. A region of
    // rows 10 to 29 and a band of rows 16 to 31, all arrived, give top 16 and bottom 30.
    const int top = std::max(region.y, a.first_row);
    const int bottom = std::min(compared_rows_end(a.arrival, b.arrival, region), a.first_row + a.rows);
    if (top >= bottom) return true;
    // One block holds both RGBA rows, 4 bytes a pixel each: for 6 pixels, 48 bytes with B's row at
    // 24. Freeing rgba_a therefore frees both.
    uint8_t* rgba_a = static_cast<uint8_t*>(malloc(8 * static_cast<size_t>(region.width)));
    if (rgba_a == nullptr) return false;
    uint8_t* rgba_b = rgba_a + 4 * static_cast<size_t>(region.width);
    for (int r = top; r < bottom; ++r) add_row(a, b, region, r, m, rgba_a, rgba_b, out);
    free(rgba_a);
    return true;
}

bool compare_frames(const whole_frame& a, const whole_frame& b, frame_region region, bool with_ssim,
                    const yuv_matrix& m, frame_difference& out) {
    out = no_difference(*a.layout, *b.layout);
    // Has to follow the reset above, which clears it; add_rows_difference reads the choice from
    // `out`.
    out.with_ssim = with_ssim;
    return add_rows_difference(a, b, region, m, 0, a.layout->height, out);
}

bool add_rows_difference(const whole_frame& a, const whole_frame& b, frame_region region, const yuv_matrix& m,
                         int from, int to, frame_difference& out) {
    const whole_frame both[2] = {a, b};
    const bool with_ssim = out.with_ssim;
    // Only SSIM asks for rows ahead of each band; the other figures take every row by itself.
    return for_each_band_of_rows(both, 2, out.depth, with_ssim ? ssim_rows_before(*a.layout) : 0, from, to,
                                 [&](const yuv_band bands[]) {
        // Each band is measured in a record of its own and folded in once all of it succeeded, so
        // a failure leaves `out` with the bands before it and no half-counted one.
        frame_difference band = no_difference(*a.layout, *b.layout);
        if (!add_band_difference(bands[0], bands[1], region, m, band)) return false;
        if (with_ssim && !add_band_ssim(bands[0], bands[1], region, band.ssim)) return false;
        add_difference(out, band);
        return true;
    });
}

void add_difference(frame_difference& frame, const frame_difference& band) {
    add_ssim(frame.ssim, band.ssim);
    channel_difference* to[] = {&frame.y, &frame.cb, &frame.cr, &frame.r, &frame.g, &frame.b};
    const channel_difference* from[] = {&band.y, &band.cb, &band.cr, &band.r, &band.g, &band.b};
    for (int c = 0; c < 6; ++c) add_channel(*to[c], from[c]->squared, from[c]->largest, from[c]->samples);
    frame.differing_pixels += band.differing_pixels;
    frame.cut_short = frame.cut_short || band.cut_short;
    // The topmost row wins whatever order the bands are added in: a frame's first at (5, 40) gives
    // way to a band's at (90, 12). On the same row the frame's own is kept.
    if (band.first_y >= 0 && (frame.first_y < 0 || band.first_y < frame.first_y)) {
        frame.first_x = band.first_x;
        frame.first_y = band.first_y;
    }
}

std::string comparison_json(long long frame, const frame_difference& d) {
    std::string psnrs, maxima;
    for (int i = 0; i < channel_count; ++i) {
        // A channel without samples has a largest difference of 0 in the record, which would read
        // as a perfect match; null is written instead.
        const bool none = channel_of(d, i).samples == 0;
        psnrs += std::string(i ? ", " : "") + "\"" + channel_names[i] + "\": " + decibels_json(channel_psnr(d, i));
        maxima += std::string(i ? ", " : "") + "\"" + channel_names[i] + "\": " +
                  (none ? std::string("null") : std::to_string(channel_of(d, i).largest));
    }
    // Written as null rather than as the -1, -1 that the record holds when nothing differs.
    const std::string first = d.differing_pixels == 0
                                  ? "null"
                                  : "[" + std::to_string(d.first_x) + ", " + std::to_string(d.first_y) + "]";
    // B's format is named only where it is not A's.
    const std::string formats = ", \"format\": \"" + std::string(format_name(d.format_a)) + "\"" +
                                (d.format_b != d.format_a ? ", \"format_b\": \"" + std::string(format_name(d.format_b)) + "\"" : "") +
                                ", \"depth\": " + std::to_string(d.depth);
    return "{\"frame\": " + std::to_string(frame) + ", \"psnr\": {" + psnrs + "}, \"max\": {" + maxima +
           "}, \"differing_pixels\": " + std::to_string(d.differing_pixels) + ", \"first\": " + first +
           (d.with_ssim ? ", \"ssim\": " + ssim_json(d.ssim) : std::string()) +
           ", \"short\": " + (d.cut_short ? "true" : "false") + formats + "}";
}

void difference_rgba(const uint8_t* a, const uint8_t* b, size_t pixels, int gain, uint8_t* out) {
    for (size_t i = 0; i < 4 * pixels; ++i) {
        // With a gain of 16, a difference of 3 shows as 48, and one of 20 gives 320 and is held at
        // 255.
        const int difference = std::abs(a[i] - b[i]) * gain;
        out[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(difference > 255 ? 255 : difference);
    }
}

std::string comparison_csv_header(bool with_ssim) {
    // The columns must stay in the order in which comparison_csv_row writes them: channels as in
    // channel_names, SSIM between the pixel count and `short`.
    return std::string("frame,psnr_y,psnr_cb,psnr_cr,psnr_r,psnr_g,psnr_b,max_y,max_cb,max_cr,max_r,max_g,max_b,"
                       "differing_pixels") +
           (with_ssim ? ",ssim_y,ssim_cb,ssim_cr,ssim_all" : "") + ",short\n";
}

std::string comparison_csv_row(long long frame, const frame_difference& d) {
    std::string row = std::to_string(frame);
    // A channel without samples still gets its comma, here and below, so that later values stay
    // under their headings.
    for (int c = 0; c < channel_count; ++c) row += "," + decibels_text(channel_psnr(d, c));
    for (int c = 0; c < channel_count; ++c)
        row += "," + (channel_of(d, c).samples == 0 ? std::string() : std::to_string(channel_of(d, c).largest));
    row += "," + std::to_string(d.differing_pixels);
    if (d.with_ssim) {
        const double values[4] = {plane_ssim(d.ssim, y_channel), plane_ssim(d.ssim, cb_channel),
                                  plane_ssim(d.ssim, cr_channel), all_ssim(d.ssim)};
        for (const double v : values) {
            // Left empty when the value is NaN, so that no "nan" reaches the table.
            char text[32] = "";
            if (!std::isnan(v)) snprintf(text, sizeof text, "%.6f", v);
            row += std::string(",") + text;
        }
    }
    return row + (d.cut_short ? ",true\n" : ",false\n");
}

namespace {

void add_signed(signed_figures& f, int value) {
    // The first value sets both ends. Starting from the zeroed fields would report a minimum of 0
    // for differences that run from 3 to 5.
    f.min = f.count == 0 ? value : std::min(f.min, value);
    f.max = f.count == 0 ? value : std::max(f.max, value);
    f.sum += value;
    ++f.count;
}

// 2^(depth - 1) + a - b, limited to the depth's codes.
template <typename Sample>
Sample centred(int a, int b, int depth) {
    const int top = (1 << depth) - 1;
    // At 8 bits equal samples give 128, and 100 against 90 gives 138; 255 against 0 would be 383
    // and is limited to 255. At 10 bits the middle is 512.
    return static_cast<Sample>(std::min(std::max((1 << (depth - 1)) + a - b, 0), top));
}

}  // namespace

void difference_frame(const canonical_frame& a, const canonical_frame& b, const uint8_t* a_rgba,
                      const uint8_t* b_rgba, uint8_t* memory, uint8_t* out_rgba, canonical_frame& out) {
    const chroma_sampling& s = a.sampling;
    const frame_arrival both = arrived_in_both(a.arrival, b.arrival, a.width);
    // The planes of `out` point into `memory`, which the caller owns and must keep as long as it
    // uses `out`. A grey frame's chroma planes stay null.
    out = {a.width, a.height, a.depth, s, {nullptr, nullptr, nullptr}, both};
    const size_t bytes = sample_bytes(a.depth), width = static_cast<size_t>(a.width);
    const size_t chroma = static_cast<size_t>(chroma_width(s, a.width));
    // The planes lie one after another. An 8 x 4 frame at 4:2:0 and 8 bits has Y at 0, Cb at 32
    // and Cr at 40, and needs 48 bytes in all.
    uint8_t* planes[3] = {memory, memory + width * static_cast<size_t>(a.height) * bytes, nullptr};
    planes[2] = planes[1] + chroma * static_cast<size_t>(chroma_height(s, a.height)) * bytes;
    for (int c = 0; c < s.components; ++c) out.plane[c] = planes[c];
    // The argument's value is not used; its type alone chooses between 8-bit and 16-bit samples.
    const auto centre_plane = [&](auto sample) {
        using T = decltype(sample);
        for (int c = 0; c < s.components; ++c) {
            const T *pa = canonical_plane<T>(a, c), *pb = canonical_plane<T>(b, c);
            T* to = reinterpret_cast<T*>(planes[c]);
            const size_t columns = c == 0 ? width : chroma;
            const int rows = component_height(s, a.height, c), shift_x = c == 0 ? 0 : s.shift_x;
            for (int r = 0; r < rows; ++r) {
                // What arrived of the plane's row: of the frame row it covers first.
                const size_t arrived = static_cast<size_t>(pixels_arrived(both, c == 0 ? r : r << s.shift_y, a.width)) >> shift_x;
                const size_t at = static_cast<size_t>(r) * columns;
                for (size_t i = 0; i < arrived; ++i) to[at + i] = centred<T>(pa[at + i], pb[at + i], a.depth);
                // Samples missing from either frame get the middle code, the same as no
                // difference, so a cut-short frame does not show a false one.
                for (size_t i = arrived; i < columns; ++i) to[at + i] = centred<T>(0, 0, a.depth);
            }
        }
    };
    if (a.depth == 8) centre_plane(uint8_t());
    else centre_plane(uint16_t());
    // The colours are centred in the same way but always at 8 bits, with 128 for what did not
    // arrive and alpha kept at 255.
    for (int r = 0; r < a.height; ++r) {
        const size_t at = 4 * static_cast<size_t>(r) * width, arrived = static_cast<size_t>(pixels_arrived(both, r, a.width));
        for (size_t i = 0; i < 4 * width; ++i)
            out_rgba[at + i] = i % 4 == 3 ? 255 : i < 4 * arrived ? centred<uint8_t>(a_rgba[at + i], b_rgba[at + i], 8) : 128;
    }
}

difference_statistics inspect_difference(const canonical_frame& a, const canonical_frame& b, const uint8_t* a_rgba,
                                         const uint8_t* b_rgba, frame_region region) {
    difference_statistics s = {};
    s.region = region;
    s.depth = a.depth;
    // What either frame lacks is left out for both, so no figure sets a real sample against a
    // missing one.
    const frame_arrival both = arrived_in_both(a.arrival, b.arrival, a.width);
    const size_t cols = static_cast<size_t>(a.width);
    const chroma_sampling& sampling = a.sampling;
    with_canonical_rows(a, [&](auto rows_a) {
        with_canonical_rows(b, [&](auto rows_b) {
            // Only rows of one type meet: both frames are at one depth.
            if constexpr (std::is_same_v<decltype(rows_a(0)), decltype(rows_b(0))>) {
                for (int r = region.y; r < region.y + region.height; ++r) {
                    const int arrived = region_pixels_arrived(both, region, r, a.width);
                    // One row of the region that is not all there marks the whole result; the
                    // pixels of it that arrived still count.
                    s.cut_short = s.cut_short || arrived < region.width;
                    const auto ra = rows_a(r);
                    const auto rb = rows_b(r);
                    const size_t x0 = static_cast<size_t>(region.x), end = x0 + static_cast<size_t>(arrived);
                    for (size_t x = x0; x < end; ++x) {
                        add_signed(s.channels[y_channel], ra.y(x) - rb.y(x));
                        const size_t p = 4 * (static_cast<size_t>(r) * cols + x);
                        // Slots 3 to 5 are the colours, after the three planes.
                        for (size_t c = 0; c < 3; ++c) add_signed(s.channels[3 + c], a_rgba[p + c] - b_rgba[p + c]);
                        // Compares the three colour bytes without alpha. This goes by RGB at every
                        // depth, unlike add_row, which counts by codes above 8 bits.
                        s.differing_pixels += memcmp(a_rgba + p, b_rgba + p, 3) != 0;
                    }
                    // Grey frames stop here, and so do rows whose chroma was already counted with
                    // the row above.
                    if (sampling.components == 1 || !first_of_chroma_row(sampling, r)) continue;
                    const int shift = sampling.shift_x;
                    // The end is rounded up so that a chroma sample covering the last pixel is
                    // taken in: x0 4 and end 9 at a shift of 1 give samples 2, 3 and 4. With
                    // nothing arrived, x0 and end are both 4 and none is taken. This relies on a
                    // region that starts on a whole chroma sample, as region_in_frame makes it.
                    for (size_t k = x0 >> shift; k < (end + (1u << shift) - 1) >> shift; ++k) {
                        add_signed(s.channels[cb_channel], ra.cb(k) - rb.cb(k));
                        add_signed(s.channels[cr_channel], ra.cr(k) - rb.cr(k));
                    }
                }
            }
        });
    });
    return s;
}

std::string difference_statistics_json(const difference_statistics& s) {
    const frame_region& g = s.region;
    const char* const names[6] = {"y", "cb", "cr", "r", "g", "b"};
    std::string out = "{\"region\": [" + std::to_string(g.x) + ", " + std::to_string(g.y) + ", " +
                      std::to_string(g.width) + ", " + std::to_string(g.height) + "], \"difference\": {";
    for (int c = 0; c < 6; ++c) {
        const signed_figures& f = s.channels[c];
        out += std::string(c ? ", " : "") + "\"" + names[c] + "\": ";
        // Also keeps the mean below from dividing by zero.
        if (f.count == 0) {
            out += "{\"min\": null, \"max\": null, \"mean\": null}";
            continue;
        }
        char text[96];
        snprintf(text, sizeof text, "{\"min\": %d, \"max\": %d, \"mean\": %.2f}", f.min, f.max,
                 static_cast<double>(f.sum) / static_cast<double>(f.count));
        out += text;
    }
    return out + "}, \"differing_pixels\": " + std::to_string(s.differing_pixels) +
           ", \"short\": " + (s.cut_short ? "true" : "false") + ", \"depth\": " + std::to_string(s.depth) + "}";
}
