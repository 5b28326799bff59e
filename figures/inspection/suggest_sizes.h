// Frame sizes for a raw capture, ranked: raw frames carry no header, so the
// page suggests the width and height a file most likely has.
#ifndef SUGGEST_SIZES_H
#define SUGGEST_SIZES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_layout.h"
#include "layout/captures.h"

struct size_suggestion {
    pixel_format format;
    int width;
    int height;
    double score;  // higher is likelier
    bool fits;     // can be the file's frame size: whole frames, then at most one short one
    bool named;    // the file's name gives the size
};

struct size_ranking {
    std::vector<size_suggestion> sizes;  // best first
    // Nothing in the file told the first size from the next: it leads only
    // because it is the more common size. The page says so.
    bool guess;
};

// A part of the file that the ranking wants to compare.
struct byte_range {
    long long offset;
    size_t bytes;
};

// How much of the file's start the ranking looks at (less for a smaller file).
const size_t suggest_head_bytes = size_t{8} << 20;

// Ranking takes two reads of the file: its first bytes (the head), then the
// ranges that size_probes asks for, for the same name, size and head. Those
// are rows one frame apart at each candidate size, spread over the whole
// file; suggest_sizes takes them back one after another in the same order.
std::vector<byte_range> size_probes(const std::string& name, long long file_size, const uint8_t* head,
                                    size_t head_bytes, const pixel_format* only = nullptr);

// Ranks (format, width, height), at most `most` of them, from these
// signals:
//   - the format: the one given (`only`), or the one the name's words or
//     extension say ("cap.v210", "cam_yuy2.raw"), or those the content can
//     be: 16-bit words whose low 6 bits are all 0 (Y210, P210, told apart
//     by whether luma alternates with chroma), whose high 6 are (I422 10),
//     32-bit words whose top 2 are (v210, where the bytes show no 8-bit
//     order), else the 8-bit order of the bytes (the four packed orders),
//     and where nothing tells, UYVY, the planar 8-bit formats and RFC 4175
//     ranked together by their content;
//   - sizes written in the file's name ("1920x1080", "cap_720x576_3.uyvy"),
//     first of all, but last when they cannot be a frame size (under 16
//     pixels a side, as in "sensor_4x3_1280x960.yuv"); a file that ends in
//     a short frame still fits its named size;
//   - common video sizes of which the file holds a whole number of frames;
//   - the content: at a right width neighbouring rows are alike (a wrong
//     one shears the picture), and at a right height rows one frame apart
//     are alike (a still or slow picture changes little from frame to
//     frame), which tells heights of one width apart, and several whole
//     frames so alike outrank a single frame of a common size;
//   - where the content cannot tell, the sizes most used in capture work.
// Candidates are the named sizes, the common sizes that divide the file, the
// sizes of which the file holds exactly one frame, and the widths whose rows
// are most alike with every height that divides the file into frames.
size_ranking suggest_sizes(const std::string& name, long long file_size, const uint8_t* head, size_t head_bytes,
                           const uint8_t* probes, size_t probe_bytes, size_t most, const pixel_format* only = nullptr);

// The frames a file holds at a suggestion's size (a last one cut short
// counted).
long long suggestion_frames(const size_suggestion& s, long long file_size);

// The ranking of a capture file opened (both of its reads done here), of
// the format given or of any; empty with the reason when it cannot be read.
size_ranking suggest_capture_sizes(capture& c, bool format_given, pixel_format format, size_t most, std::string& why);

#endif
