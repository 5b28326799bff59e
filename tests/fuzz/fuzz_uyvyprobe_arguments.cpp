// Coverage-guided fuzzing of uyvyprobe's command line: an input is the
// arguments, one a line. Every parse is held to what the usage and the man
// page promise, not to the parser's code: an accepted command line names a
// command with its number of operands, standard input once at most, options
// only where their command takes them, frames from 1 in order, thresholds
// on the six channels, layouts not negative and name patterns with one
// number; a refused one says why. Any difference aborts, which the fuzzer
// records.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "arguments.h"

namespace {

[[noreturn]] void broken(const char* what, const std::vector<std::string>& args) {
    fprintf(stderr, "broken promise: %s\n", what);
    for (const std::string& arg : args) fprintf(stderr, "  [%s]\n", arg.substr(0, 200).c_str());
    abort();
}

// A command's operands: its files, and the width and height before them
// (which a YUV4MPEG2 stream's header may give instead; sizes takes none).
size_t files_of(const std::string& command) {
    return command == "compare" ? 2 : command == "stats" || command == "order" || command == "convert" || command == "sizes" ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size && args.size() <= 24; ++i) {
        if (data[i] == '\n') args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    probe_options o;
    std::string error;
    if (!parse_probe_arguments(args, o, error)) {
        if (error.empty()) broken("a refusal without a reason", args);
        return 0;
    }
    if (o.help || o.version) return 0;
    const size_t files = files_of(o.command);
    if (files == 0) broken("an unknown command accepted", args);
    if (o.operands.size() != files && (o.command == "sizes" || o.operands.size() != files + 2))
        broken("the wrong number of operands accepted", args);
    size_t standard = 0;
    for (const std::string& operand : o.operands) standard += operand == "-";
    if (standard > 1) broken("standard input accepted twice", args);
    if (o.first < 1 || (o.last != 0 && o.last < o.first)) broken("frames out of order accepted", args);
    if (o.command != "compare" && (!o.stats_file.empty() || !o.thresholds.empty()))
        broken("a comparison's option accepted elsewhere", args);
    if (o.format == output::csv && o.command != "compare" && o.command != "stats") broken("--csv accepted", args);
    for (const threshold& t : o.thresholds)
        if (t.channel < 0 || t.channel > 5 || !std::isfinite(t.limit)) broken("a threshold out of range", args);
    // The layout and colour options, each where its command takes it.
    if (o.matrix == nullptr) broken("no matrix", args);
    if (o.b.format_given && o.command != "compare") broken("--format-b accepted elsewhere", args);
    if (o.allow_short && o.command != "compare" && o.command != "stats") broken("--allow-short accepted elsewhere", args);
    if ((o.deep || !o.output_pattern.empty()) && o.command != "convert") broken("a conversion's option accepted elsewhere", args);
    if (!o.output_pattern.empty() && !valid_pattern(o.output_pattern)) broken("a pattern without one %d accepted", args);
    if (o.layout.stride < 0 || o.layout.frame_header < 0 || o.layout.file_header < 0) broken("a negative layout", args);
    if (o.command == "sizes" && (o.layout.stride != 0 || o.layout.frame_header != 0 || o.layout.file_header != 0))
        broken("a stride or header accepted for sizes", args);
    // A pattern's name holds the frame's number, and nothing of printf's.
    if (!o.output_pattern.empty()) {
        const std::string name = name_of_frame(o.output_pattern, 42);
        if (name.find("42") == std::string::npos) broken("a frame's name without its number", args);
    }
    return 0;
}
