// uyvyprobe's command line (see arguments.h).
#include "arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "reports/reports.h"

const char probe_usage[] =
    "usage: uyvyprobe compare [options] <width> <height> <a> <b>\n"
    "       uyvyprobe stats   [options] <width> <height> <file>\n"
    "       uyvyprobe sizes   [options] <file>\n"
    "       uyvyprobe order   [options] <width> <height> <file>\n"
    "A file of - is standard input (one at most).\n"
    "Options:\n"
    "  --json               JSON Lines: an object a frame, then {\"summary\": ...}\n"
    "  --csv                CSV, a row a frame\n"
    "  --stats-file PATH    (compare) ffmpeg's psnr log lines, a frame a line\n"
    "  --min-psnr CH=DB     (compare) fail a frame whose PSNR of CH is below DB\n"
    "  --max-diff CH=N      (compare) fail a frame whose largest difference of CH is above N\n"
    "                       CH: y, cb, cr, r, g or b; both may be given again\n"
    "  --ssim               (compare) the SSIM of Y, Cb and Cr too, as ffmpeg's ssim filter\n"
    "  --min-ssim CH=V      (compare) fail a frame whose SSIM of CH (y, cb, cr, all) is below V\n"
    "  --ssim-stats-file PATH (compare) ffmpeg's ssim log lines, a frame a line\n"
    "  --offset N           (compare) A's frame n against B's frame n + N (N may be negative)\n"
    "  --region X,Y,W,H     (compare, stats) the region counted, as the page's\n"
    "  --frames FIRST[:LAST] the frames looked at, from 1\n"
    "  --help, --version\n"
    "Exit status: 0 all within thresholds, 1 a threshold failed, 2 trouble.\n";

namespace {

// A whole decimal number, all of the text; false otherwise.
bool whole_number(const char* text, long long& value) {
    if (*text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    value = strtoll(text, &end, 10);
    return errno == 0 && *end == '\0';
}

int channel_named(const std::string& name) {
    for (int c = 0; c < channel_count; ++c)
        if (name == channel_names[c]) return c;
    return -1;
}

// The SSIM's planes and their mean, as --min-ssim names them.
const char* const ssim_names[4] = {"y", "cb", "cr", "all"};

bool threshold_of(const std::string& option, const std::string& text, threshold& out, std::string& error) {
    const size_t equals = text.find('=');
    const bool ssim = option == "--min-ssim";
    int channel = -1;
    if (equals != std::string::npos && ssim) {
        for (int c = 0; c < 4; ++c)
            if (text.substr(0, equals) == ssim_names[c]) channel = c;
    } else if (equals != std::string::npos) {
        channel = channel_named(text.substr(0, equals));
    }
    if (channel < 0)
        return error = option + " takes CH=VALUE, CH one of " + (ssim ? "y, cb, cr, all" : "y, cb, cr, r, g, b") +
                       ": not '" + text + "'",
               false;
    const std::string value = text.substr(equals + 1);
    char* end = nullptr;
    const double limit = strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || !std::isfinite(limit)) return error = option + ": '" + value + "' is not a number", false;
    out = {channel, ssim ? limit_kind::min_ssim : option == "--min-psnr" ? limit_kind::min_psnr : limit_kind::max_diff,
           limit};
    return true;
}

}  // namespace

bool parse_probe_arguments(const std::vector<std::string>& args, probe_options& o, std::string& error) {
    o = {};
    const auto wrong = [&](const std::string& why) {
        error = why;
        return false;
    };
    bool operands_only = false;
    const size_t count = args.size();
    for (size_t i = 0; i < count; ++i) {
        const std::string& arg = args[i];
        std::string value;
        const auto take_value = [&]() {
            if (i + 1 >= count) return false;
            value = args[++i];
            return true;
        };
        if (operands_only || arg == "-" || arg.rfind("-", 0) != 0) {
            if (o.command.empty()) o.command = arg;
            else o.operands.push_back(arg);
        } else if (arg == "--") {
            operands_only = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
            return true;
        } else if (arg == "--version") {
            o.version = true;
            return true;
        } else if (arg == "--json" || arg == "--csv") {
            const output chosen = arg == "--json" ? output::json : output::csv;
            if (o.format != output::table && o.format != chosen) return wrong("--json and --csv do not go together");
            o.format = chosen;
        } else if (arg == "--ssim") {
            o.ssim = true;
        } else if (arg == "--stats-file" || arg == "--ssim-stats-file" || arg == "--min-psnr" || arg == "--max-diff" ||
                   arg == "--min-ssim" || arg == "--region" || arg == "--frames" || arg == "--offset") {
            if (!take_value()) return wrong(arg + " needs a value");
            if (arg == "--stats-file" || arg == "--ssim-stats-file") {
                if (value.empty()) return wrong(arg + " needs a file name");
                (arg == "--stats-file" ? o.stats_file : o.ssim_stats_file) = value;
                o.ssim = o.ssim || arg == "--ssim-stats-file";
                continue;
            }
            if (arg == "--min-psnr" || arg == "--max-diff" || arg == "--min-ssim") {
                threshold t;
                if (!threshold_of(arg, value, t, error)) return false;
                o.thresholds.push_back(t);
                o.ssim = o.ssim || t.kind == limit_kind::min_ssim;
                continue;
            }
            if (arg == "--offset") {
                // Within what frame numbers can count, either way.
                if (!whole_number(value.c_str(), o.offset) || o.offset < -(INT64_C(1) << 53) ||
                    o.offset > (INT64_C(1) << 53))
                    return wrong("--offset takes a whole number of frames: not '" + value + "'");
                continue;
            }
            if (arg == "--frames") {
                const std::string& text = value;
                const size_t colon = text.find(':');
                long long first = 0, last = 0;
                const bool fine = whole_number(text.substr(0, colon).c_str(), first) && first >= 1 &&
                                  (colon == std::string::npos ||
                                   (whole_number(text.substr(colon + 1).c_str(), last) && last >= first));
                if (!fine) return wrong("--frames takes FIRST or FIRST:LAST, frames from 1: not '" + text + "'");
                o.first = first;
                o.last = colon == std::string::npos ? 0 : last;
                continue;
            }
            const std::string& text = value;
            long long v[4];
            size_t at = 0;
            for (int k = 0; k < 4; ++k) {
                const size_t comma = k < 3 ? text.find(',', at) : text.size();
                if (comma == std::string::npos || !whole_number(text.substr(at, comma - at).c_str(), v[k]) ||
                    v[k] < INT32_MIN || v[k] > INT32_MAX)
                    return wrong("--region takes X,Y,W,H, four whole numbers: not '" + text + "'");
                at = comma + 1;
            }
            o.region = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])};
        } else {
            return wrong("unknown option " + arg);
        }
    }
    if (o.command.empty()) return wrong("no command");
    struct {
        const char* name;
        size_t operands;
    } commands[] = {{"compare", 4}, {"stats", 3}, {"sizes", 1}, {"order", 3}};
    bool known = false;
    for (const auto& c : commands) {
        if (o.command != c.name) continue;
        known = true;
        if (o.operands.size() != c.operands)
            return wrong(o.command + " takes " + std::to_string(c.operands) + " arguments, not " +
                  std::to_string(o.operands.size()));
    }
    if (!known) return wrong("unknown command " + o.command);
    if (o.command != "compare" && (!o.stats_file.empty() || !o.thresholds.empty() || o.ssim || o.offset != 0))
        return wrong("--stats-file, --ssim-stats-file, --min-psnr, --max-diff, --min-ssim, --ssim and --offset are "
                     "compare's");
    if ((o.command == "sizes" || o.command == "order") &&
        (o.region.width != 0 || o.region.height != 0 || o.region.x != 0 || o.region.y != 0))
        return wrong("--region is for compare and stats");
    if ((o.command == "sizes" || o.command == "order") && o.format == output::csv)
        return wrong("--csv is for compare and stats");
    size_t standard = 0;
    for (const std::string& operand : o.operands) standard += operand == "-";
    if (standard > 1) return wrong("standard input can be one file only");
    return true;
}

