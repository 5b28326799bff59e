// The byte-order diagnosis of a file, for the corpus in bench/: prints
// cb-y-cr-y, y-first or unknown for the first frame of FILE.
//     byte_order_cli FILE WIDTH HEIGHT
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "inspection/byte_order.h"

int main(int argc, char** argv) {
    if (argc != 4) return fprintf(stderr, "usage: byte_order_cli FILE WIDTH HEIGHT\n"), 2;
    const size_t width = strtoul(argv[2], nullptr, 10), height = strtoul(argv[3], nullptr, 10);
    std::vector<uint8_t> frame(2 * width * height);
    FILE* in = fopen(argv[1], "rb");
    if (in == nullptr) return perror(argv[1]), 1;
    const size_t got = fread(frame.data(), 1, frame.size(), in);
    fclose(in);
    puts(byte_order_name(diagnose_byte_order(frame.data(), got, 2 * width)));
    return 0;
}
