// The signal of one frame, as the page's inspector shows it: the levels of
// Y, Cb and Cr over a region, the samples outside video range, the pixels
// whose R, G or B the conversion had to limit, and the histograms, at the
// frame's depth.
#ifndef INSPECT_H
#define INSPECT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame_layout.h"
#include "kernels/pixel_limits.h"
#include "kernels/plane_levels.h"
#include "layout/canonical.h"
#include "layout/region.h"
#include "yuv_matrix.h"

struct level_figures {
    int min, max;        // -1 when nothing was counted
    uint64_t sum, count;
};

struct frame_statistics {
    frame_region region;
    pixel_format format;              // of the frame
    int depth;                        // of its codes: the levels and limits below are at it
    level_figures levels[3];          // each plane over its own samples (grey's Cb and Cr: none)
    uint64_t below[3], above[3];      // under 16; Y over 235, Cb and Cr over 240 (64, 940, 960 at 10 bits)
    uint64_t clipped_pixels;          // pixels with R, G or B limited
    uint64_t low[3], high[3];         // R, G, B limited: the sum below 0, above 0xFFFFFF
    uint64_t out_of_gamut_pixels;     // pixels with R, G or B outside EBU R 103's range
    uint64_t gamut_low[3], gamut_high[3];  // R, G, B below -5 %, above 105 % (see pair_figures.h)
    bool cut_short;                   // the region holds pixels past the end of the file
};

// The figures of `region` (as region_in_frame gives it, not empty) of a
// frame, its R, G and B under the matrix m: only the pixels that arrived
// whole count (and the chroma samples that cover them).
frame_statistics inspect_frame(const whole_frame& frame, frame_region region, const yuv_matrix& m);

// The same figures a band of rows at a time, for frames read in bands:
// the sums of the band's rows. Bands added to one frame's sums in any
// order give inspect_frame's figures.
struct statistics_sums {
    level_sums levels[3];
    pixel_limits limits;
    bool cut_short;
    pixel_format format;
    int depth;
};
statistics_sums no_statistics_sums(const frame_layout& l);
void add_band_statistics(const yuv_band& band, frame_region region, const yuv_matrix& m, statistics_sums& s);
void add_statistics(statistics_sums& to, const statistics_sums& from);
frame_statistics statistics_of(const statistics_sums& sums, frame_region region);

// The figures as the page's JSON (see README): {"region": [x, y, w, h],
// "y": {"min", "max", "mean"}, "cb", "cr", "below": {"y", "cb", "cr"},
// "above", "clipped_pixels", "clipped": {"r": [low, high], "g", "b"},
// "out_of_gamut": {"pixels", "r": [below, above], "g", "b"}, "short",
// "format", "depth"}; the
// mean to two decimals, null where nothing was counted.
std::string statistics_json(const frame_statistics& s);

// Which pixels the clip map marks: those whose R, G or B lies outside EBU
// R 103's preferred range (-5 % to 105 %), as gamut checkers flag them, or
// exactly those that the conversion limited (below 0, above 0xFFFFFF).
enum class gamut_check { r103, exact };

// The map of such pixels over a frame in its canonical form (`rgba` its
// pixels converted under the matrix m), width x height RGBA for an
// overlay: a channel below the range only in clip_low_colour, above it
// only in clip_high_colour, both in clip_both_colour, all opaque; the rest
// translucent black, which dims the picture under it. The sums are the
// conversion's at the frame's depth, scaled to 8 bits as the statistics
// scale them. Grey is never limited.
extern const uint8_t clip_low_colour[4], clip_high_colour[4], clip_both_colour[4], clip_none_colour[4];
void clip_map(const canonical_frame& f, const uint8_t* rgba, const yuv_matrix& m, gamut_check check, uint8_t* out);

// The counts of each code of Y, Cb and Cr (2^depth of them: 256, or 1024
// at 10 bits) and of each level of R, G and B (the 8-bit conversion, 256)
// over the region's pixels that arrived (Cb and Cr over the chroma samples
// that cover them, each once).
const int most_histogram_levels = 1024;
struct frame_histograms {
    int levels;  // of Y, Cb and Cr
    uint32_t counts[6][most_histogram_levels];  // y, cb, cr (as y_channel...), then r, g, b (3 + r_channel...)
};
void histograms_of(const canonical_frame& f, const uint8_t* rgba, frame_region region, frame_histograms& out);
// {"y": [...], "cb", "cr" (levels counts each), "r", "g", "b" (256 each)}.
std::string histograms_json(const frame_histograms& h);

#endif
