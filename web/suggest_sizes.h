// Frame sizes for a raw capture, ranked: raw frames carry no header, so the
// page suggests the width and height a file most likely has.
#ifndef SUGGEST_SIZES_H
#define SUGGEST_SIZES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct size_suggestion {
    int width;
    int height;
    double score;  // higher is likelier
};

// Ranks frame sizes, best first, at most `most` of them, from three signals:
//   - sizes written in the file's name ("1920x1080", "cap_720x576_3.uyvy");
//   - common video sizes of which the file holds a whole number of frames;
//   - the content: for each candidate width, how alike neighbouring rows of
//     the first frame are (sample: the file's first bytes). A wrong width
//     shears the picture, and its rows stop matching.
// Candidates are the named sizes, the common sizes that divide the file, and
// the sizes of which the file holds exactly one frame. Widths are even.
std::vector<size_suggestion> suggest_sizes(const std::string& name, long long file_size, const uint8_t* sample,
                                           size_t sample_bytes, size_t most);

#endif
