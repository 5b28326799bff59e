// The scopes of a frame's region: the waveform of Y, the parade of R, G and
// B, and the vectorscope of Cb against Cr, each a count of samples at each
// level drawn as brightness; and the vectorscope's targets.
#ifndef SCOPES_H
#define SCOPES_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "inspection/inspect.h"

// Scopes are `scope_columns` wide (a parade's three panels a third each)
// and 256 levels high, level 255 at the top; the vectorscope is 256 x 256,
// Cb to the right and Cr up.
const int scope_columns = 510, scope_levels = 256;

enum class scope_kind { waveform, parade, vectorscope };

// Counts the region's pixels that arrived in a frame's canonical form (Y,
// Cb and Cr its codes scaled to 256 levels, each chroma sample once, R, G
// and B from `rgba`, its conversion) and draws the scope into `out`: RGBA, scope_columns x 256,
// or 256 x 256 for the vectorscope. Each column of the region goes to the
// scope column its position scales to. `counts` (as many as out has
// pixels) is room for the counts; it is left holding them: the
// vectorscope's in the image's order, the others column by column
// (counts[256 * column + 255 - level]).
void draw_scope(scope_kind kind, const canonical_frame& f, const uint8_t* rgba, frame_region region, uint32_t* counts,
                uint8_t* out);

// The standards whose colour bars the vectorscope's targets mark.
enum class colour_standard { bt601, bt709 };

// Where 75% and 100% colour bars of red, magenta, blue, cyan, green and
// yellow land on the vectorscope in the standard's own matrix (8-bit Cb and
// Cr, 224 levels of chroma), each with a box of `target_box` levels either
// way; and the skin-tone line. As JSON: {"standard": "601" | "709", "box":
// n, "targets": [{"colour", "level", "cb", "cr"}, …], "skin": [cb, cr]}
// (skin: the line's end at the scope's edge, from the centre at 128, 128).
// The picture itself is always the converter's conversion, whichever
// targets are drawn.
const int target_box = 4;
std::string vectorscope_targets_json(colour_standard standard);

#endif
