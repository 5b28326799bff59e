// Coverage-guided fuzzing of uyvyprobe's command line: an input is the
// arguments, one a line. Every parse is held to what the usage and the man
// page promise, not to the parser's code: an accepted command line names a
// command with its number of operands, standard input once at most, options
// only where their command takes them, frames from 1 in order and
// thresholds on the six channels; a refused one says why. Any difference
// aborts, which the fuzzer records.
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

size_t operands_of(const std::string& command) {
    return command == "compare" ? 4 : command == "stats" || command == "order" ? 3 : command == "sizes" ? 1 : 0;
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
    if (operands_of(o.command) == 0) broken("an unknown command accepted", args);
    if (o.operands.size() != operands_of(o.command)) broken("the wrong number of operands accepted", args);
    size_t standard = 0;
    for (const std::string& operand : o.operands) standard += operand == "-";
    if (standard > 1) broken("standard input accepted twice", args);
    if (o.first < 1 || (o.last != 0 && o.last < o.first)) broken("frames out of order accepted", args);
    if (o.command != "compare" && (!o.stats_file.empty() || !o.thresholds.empty()))
        broken("a comparison's option accepted elsewhere", args);
    if (o.format == output::csv && o.command != "compare" && o.command != "stats") broken("--csv accepted", args);
    for (const threshold& t : o.thresholds)
        if (t.channel < 0 || t.channel > 5 || !std::isfinite(t.limit)) broken("a threshold out of range", args);
    return 0;
}
