// Packs planar frames of the format's sampling and depth (ffmpeg's
// yuv422p, yuv420p, yuv444p or gray, or their 10-bit forms for the 10-bit
// formats) from standard input into a capture of any format on standard
// output, with the tests' own packers: test vectors and benchmark captures
// from ffmpeg's test sources, without its v210 writer.
//   pack_capture FORMAT WIDTH HEIGHT [STRIDE [FRAME_HEADER [FILE_HEADER]]]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture_packers.h"

int main(int argc, char* argv[]) {
    pixel_format f;
    if (argc < 4 || !format_named(argv[1], f)) {
        fprintf(stderr, "usage: pack_capture FORMAT WIDTH HEIGHT [STRIDE [FRAME_HEADER [FILE_HEADER]]]\n");
        return 2;
    }
    const int width = atoi(argv[2]), height = atoi(argv[3]), depth = format_depth(f);
    const size_t stride = argc > 4 ? static_cast<size_t>(atoll(argv[4])) : 0;
    const size_t frame_header = argc > 5 ? static_cast<size_t>(atoll(argv[5])) : 0;
    const size_t file_header = argc > 6 ? static_cast<size_t>(atoll(argv[6])) : 0;
    const size_t bytes = depth == 8 ? 1 : 2, w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    const planar_frame shape{width, height, depth, {}, {}, {}, sampling_of(f)};
    const size_t chroma = shape.sampling.grey ? 0 : static_cast<size_t>(shape.chroma_width()) *
                                                        static_cast<size_t>(shape.chroma_height());
    std::vector<uint8_t> planar((w * h + 2 * chroma) * bytes);
    const std::string file_bytes(file_header, 'F'), frame_bytes(frame_header, 'H');
    fwrite(file_bytes.data(), 1, file_bytes.size(), stdout);
    while (fread(planar.data(), 1, planar.size(), stdin) == planar.size()) {
        planar_frame p = shape;
        const auto sample = [&](size_t i) {
            return static_cast<uint16_t>(bytes == 1 ? planar[i] : planar[2 * i] | planar[2 * i + 1] << 8);
        };
        for (size_t i = 0; i < w * h; ++i) p.y.push_back(sample(i));
        for (size_t i = 0; i < chroma; ++i) p.cb.push_back(sample(w * h + i));
        for (size_t i = 0; i < chroma; ++i) p.cr.push_back(sample(w * h + chroma + i));
        const std::string frame = pack_frame(f, p, stride);
        fwrite(frame_bytes.data(), 1, frame_bytes.size(), stdout);
        fwrite(frame.data(), 1, frame.size(), stdout);
    }
    return fflush(stdout) == 0 ? 0 : 1;
}
