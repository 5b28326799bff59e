// Coverage-guided fuzzing of YUV4MPEG2 headers: an input is the start of a
// stream. A header read is held to what the format and the reader promise:
// it starts with the magic, ends at its newline inside the input, gives a
// positive size and one of the planar formats a stream's colour space
// names, and a FRAME line of the first frame's
// length when one follows; and a layout made from it holds. A refused one
// says why. Any difference aborts, which the fuzzer records.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame_layout.h"
#include "y4m.h"

namespace {

[[noreturn]] void broken(const char* what) {
    fprintf(stderr, "broken promise: %s\n", what);
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    y4m_stream s;
    std::string why;
    if (!read_y4m_header(data, size, s, why)) {
        if (why.empty()) broken("a refusal without a reason");
        return 0;
    }
    if (!is_y4m(data, size)) broken("a header without the magic accepted");
    if (s.header_bytes > size || s.header_bytes == 0 || data[s.header_bytes - 1] != '\n') broken("a header's end outside it");
    if (memchr(data, '\n', s.header_bytes - 1) != nullptr) broken("a header past its first newline");
    if (s.width <= 0 || s.height <= 0) broken("a size that is not positive");
    using pf = pixel_format;
    const pf planar[] = {pf::i420, pf::i420p10, pf::i422, pf::i422p10, pf::i444, pf::i444p10, pf::gray, pf::gray10};
    bool known = false;
    for (const pf f : planar) known = known || s.format == f;
    if (!known) broken("a format that no colour space names");
    if (s.frame_line_bytes < 6 || s.frame_line_bytes > y4m_most_frame_line_bytes) broken("a FRAME line out of bounds");
    if (size > s.header_bytes && (s.header_bytes + s.frame_line_bytes > size ||
                                  !is_frame_line(data + s.header_bytes, s.frame_line_bytes)))
        broken("a first FRAME line that is not one");
    frame_layout l;
    if (make_layout(s.format, s.width, s.height, 0, static_cast<long long>(s.frame_line_bytes),
                    static_cast<long long>(s.header_bytes), l, why)) {
        if (l.frame_bytes == 0 || l.file_header != s.header_bytes) broken("a layout that does not hold the header");
    } else if (why.empty()) {
        broken("a layout refused without a reason");
    }
    return 0;
}
