// Frame sizes for a raw capture, ranked: raw frames carry no header, so the
// page and uyvyprobe suggest the format, width and height a file most
// likely has. A YUV4MPEG2 stream's header says them, certain.
#ifndef SUGGEST_SIZES_H
#define SUGGEST_SIZES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_layout.h"
#include "inspection/size_signals.h"
#include "layout/captures.h"

struct size_suggestion {
    pixel_format format;
    int width;
    int height;
    double score;         // higher is likelier
    bool fits;            // can be the file's frame size: at least 16 pixels a side
    bool named;           // the file's name gives the size
    long long frames;     // the file holds at this size, a last one cut short counted
    long long missing;    // bytes the last frame lacks (0: the file ends on a frame's end)
};

struct size_ranking {
    std::vector<size_suggestion> sizes;  // best first
    // Nothing in the file told the first from the next (its size, or its
    // format from one with Cb and Cr the other way round): it leads only
    // because it is the more common. Every face says so.
    bool guess;
    bool certain;     // a YUV4MPEG2 header said it
    std::string why;  // why the header could not be read; empty otherwise
};

// How much of the file's start the ranking looks at (less for a smaller file).
const size_t suggest_head_bytes = size_t{8} << 20;

// Ranking takes two reads of the file: its first bytes (the head), then the
// ranges that size_probes asks for, for the same name, size and head. Those
// are rows one frame apart at each candidate size, spread over the whole
// file, and the rows of each candidate's first frame that the head does not
// hold; suggest_sizes takes them back one after another in the same order.
std::vector<byte_range> size_probes(const std::string& name, long long file_size, const uint8_t* head,
                                    size_t head_bytes, const pixel_format* only = nullptr);

// Ranks (format, width, height), at most `most` of them, from these
// signals:
//   - the format: the one given (`only`), or the one the name's words or
//     extension say ("cap.v210", "cam_nv12.raw"), or those the content can
//     be by the shape of its words and the period of its bytes
//     (size_signals.h), each format of such a family ranked by the rest;
//   - sizes written in the file's name ("1920x1080", "cap_720x576_3.uyvy"),
//     first of all, but last when they cannot be a frame size (under 16
//     pixels a side, as in "sensor_4x3_1280x960.yuv");
//   - common video sizes, better where the file holds a whole number of
//     their frames than where its last frame would be cut short;
//   - the content: at a right width neighbouring rows are alike (a wrong
//     one shears the picture); at a right layout the chroma planes continue
//     as pictures of the frame, their edges where the luma's are, and give
//     colours within the gamut (which tells 4:2:0 from 4:2:2 from 4:4:4 and
//     grey, planes from interleaved chroma, and Cb from Cr where colours are
//     saturated); and at a right height rows one frame apart are alike (a
//     still or slow picture changes little from frame to frame), which
//     tells heights of one width apart, and several whole frames so alike
//     outrank a single frame of a common size;
//   - where the content cannot tell, the sizes most used in capture work.
// A file whose last frame is cut short still has its size found, and the
// bytes that frame lacks said.
size_ranking suggest_sizes(const std::string& name, long long file_size, const uint8_t* head, size_t head_bytes,
                           const uint8_t* probes, size_t probe_bytes, size_t most, const pixel_format* only = nullptr);

// The ranking of a capture file opened (both of its reads done here), of
// the format given or of any; empty with the reason when it cannot be read.
size_ranking suggest_capture_sizes(capture& c, bool format_given, pixel_format format, size_t most, std::string& why);

#endif
