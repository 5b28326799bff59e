// The fastest peer design, for comparison: streams a UYVY file row by row
// through libyuv (UYVYToARGB, then ARGBToRAW) with one-row buffers and
// writes a binary PPM to standard output.
#include <libyuv.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s <width> <height> <uyvyfile>\n", argv[0]);
        return 2;
    }
    const int width = atoi(argv[1]), height = atoi(argv[2]);
    FILE* in = fopen(argv[3], "rb");
    if (in == nullptr || width <= 0 || height <= 0 || width % 2 != 0) {
        fprintf(stderr, "%s: bad arguments\n", argv[0]);
        return 1;
    }
    // The same stdio buffer sizes as uyvy2ppm.
    static char in_buffer[128 * 1024], out_buffer[128 * 1024];
    setvbuf(in, in_buffer, _IOFBF, sizeof in_buffer);
    setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);

    const size_t w = static_cast<size_t>(width);
    std::vector<uint8_t> uyvy(2 * w), argb(4 * w), rgb(3 * w);
    printf("P6\n%d %d\n255\n", width, height);
    for (int y = 0; y < height; ++y) {
        if (fread(uyvy.data(), 1, uyvy.size(), in) != uyvy.size()) return 1;
        libyuv::UYVYToARGB(uyvy.data(), 2 * width, argb.data(), 4 * width, width, 1);
        libyuv::ARGBToRAW(argb.data(), 4 * width, rgb.data(), 3 * width, width, 1);
        if (fwrite(rgb.data(), 1, rgb.size(), stdout) != rgb.size()) return 1;
    }
    return fclose(stdout) == 0 ? 0 : 1;
}
