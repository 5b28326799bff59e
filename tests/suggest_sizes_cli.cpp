// Prints the frame sizes the page would suggest for a file, best first, as
// "WIDTHxHEIGHT" lines, then "guess" when the first is a guess. For trying
// the ranking on captures at hand (bench/suggest_corpus.py runs it on many).
//
//     suggest_sizes_cli FILE [NAME]   (NAME: the name to rank by, FILE's own by default)
#include <cstdio>
#include <string>
#include <vector>

#include "inspection/suggest_sizes.h"

namespace {

// Up to `bytes` bytes at `offset`; fewer where the file ends.
std::string read_at(FILE* file, long long offset, size_t bytes) {
    std::string data(bytes, '\0');
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return {};
    data.resize(fread(&data[0], 1, bytes, file));
    return data;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: suggest_sizes_cli FILE [NAME]\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (file == nullptr || fseeko(file, 0, SEEK_END) != 0) {
        perror(argv[1]);
        return 1;
    }
    const long long size = ftello(file);
    const std::string name = argc == 3 ? argv[2] : argv[1];
    const std::string head = read_at(file, 0, suggest_head_bytes);
    const auto* head_bytes = reinterpret_cast<const uint8_t*>(head.data());
    std::string probes;
    for (const byte_range& r : size_probes(name, size, head_bytes, head.size()))
        probes += read_at(file, r.offset, r.bytes);
    fclose(file);
    const size_ranking ranking = suggest_sizes(name, size, head_bytes, head.size(),
                                               reinterpret_cast<const uint8_t*>(probes.data()), probes.size(), 8);
    for (const size_suggestion& s : ranking.sizes) printf("%dx%d\n", s.width, s.height);
    if (ranking.guess) printf("guess\n");
    return 0;
}
