// Frames of a capture converted to PPM files, one file a frame, on every
// core: the frames are read in bands (frame_bands.h), and each band's rows
// go to their place in their frame's file, whichever core converts them.
#ifndef CONVERT_FRAMES_H
#define CONVERT_FRAMES_H

#include <cstddef>
#include <string>

#include "frame_layout.h"
#include "layout/captures.h"
#include "yuv_matrix.h"

struct converted_frames {
    long long frames;           // files written
    long long cut_short;        // of them, frames the capture cut short (the last, at most)
    long long last_frame;       // the number of the last, from 1
    size_t last_delivered;      // the bytes of it that arrived
    std::string problem;        // why the conversion stopped early, or empty
};

// A file's name for frame n (from 1), from a pattern.
using frame_namer = std::string (*)(const std::string& pattern, long long frame);

// Converts up to `frames` frames (0: to the end) of a capture from where it
// stands, the first of them frame `first`, each into the file the pattern
// names for it, as PPM (maxval 255, or 65535 with `deep`) under the matrix.
converted_frames convert_frames(capture& c, const frame_layout& l, const yuv_matrix& m, bool deep, long long frames,
                                long long first, const std::string& pattern, frame_namer name);

// Converts the next frame of a capture into one PPM image on a stream, on
// every core: the bands are converted in any order and written in order,
// each as soon as those before it are. Nothing is written when the
// capture has no frame there (frames 0 then).
converted_frames convert_frame_to(capture& c, const frame_layout& l, const yuv_matrix& m, bool deep, FILE* out);

#endif
