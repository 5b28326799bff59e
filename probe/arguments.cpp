// uyvyprobe's command line (see arguments.h).
#include "arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "measures/compare.h"

namespace {

// The commands: each one's synopsis and what it does.
const struct {
    // Compared whole and case-sensitively with the command given, in known_command as well as in
    // the usage and try lines. parse_probe_arguments keeps its own table, operand_counts, so a new
    // command has to be entered in both.
    const char* name;
    const char* synopsis;
    // Printed with a full stop added, so the text itself ends without one.
    const char* purpose;
} commands[] = {
    {"compare", "[options] <width> <height> <a> <b>", "frame n of a against frame n (+ --offset) of b"},
    {"stats", "[options] <width> <height> <file>", "levels, out-of-range samples, limited and out-of-gamut pixels"},
    {"convert", "[options] <width> <height> <file>", "frames as PPM images, 8 or 16 bits a sample"},
    {"sizes", "[options] <file>", "the likeliest formats and frame sizes, best first"},
    {"order", "[options] <width> <height> <file>", "which of the four 8-bit packed orders, and the fix"},
};

// The options, each with the commands that take it (null: every command).
const struct {
    // Names separated by single blanks, the form in which takes() searches them.
    const char* commands;
    // Appended to the usage as it stands, so each text brings its own indentation and final
    // newline.
    const char* text;
} option_help[] = {
    {"compare stats convert order", "  --format NAME        how the frames are packed: uyvy (the default), or any of\n"
                                    "                       the formats (see the man page), or an alias (yuv420p,\n"
                                    "                       nv12, 2vuy, yuv422p10le, ...)\n"},
    {"sizes", "  --format NAME        rank sizes of this format only (by default, the formats\n"
              "                       the content may be; a format in the file's name is taken)\n"},
    {"compare stats convert order", "  --stride N           bytes of each row of the first plane (the others in proportion)\n"
                                    "  --frame-header N     bytes before each frame\n"
                                    "  --file-header N      bytes once, at the start of the file\n"},
    {"compare", "  --format-b NAME      B's format, if not the one its name gives, or A's\n"
                "  --stride-b N, --frame-header-b N, --file-header-b N\n"
                "                       B's, where they are not A's\n"},
    {"compare stats convert", "  --matrix 601|709     BT.601 (the default) or BT.709 (not for grey)\n"},
    {"convert", "  --depth 8|16         PPM samples of 8 bits (the default) or 16\n"
                "  -o PATTERN           a file a frame, named by a printf-style pattern\n"
                "                       (out_%06d.ppm); without it, one frame to standard output\n"},
    {"compare stats", "  --json               JSON Lines: an object a frame, then {\"summary\": ...}\n"},
    {"sizes order", "  --json               one JSON object: the answer (see the man page)\n"},
    {"compare stats", "  --csv                CSV, a row a frame\n"},
    {"compare", "  --stats-file PATH    ffmpeg's psnr log lines, a frame a line\n"
                "  --min-psnr CH=DB     fail a frame whose PSNR of CH is below DB\n"
                "  --max-diff CH=N      fail a frame whose largest difference of CH is above N\n"
                "                       CH: y, cb, cr, r, g or b; both may be given again\n"
                "  --ssim               the SSIM of Y, Cb and Cr too, as ffmpeg's ssim filter\n"
                "  --min-ssim CH=V      fail a frame whose SSIM of CH (y, cb, cr, all) is below V\n"
                "  --ssim-stats-file PATH  ffmpeg's ssim log lines, a frame a line\n"
                "  --offset N           A's frame n against B's frame n + N (N may be negative)\n"},
    {"compare stats", "  --region X,Y,W,H     the region counted, as the page's\n"
                      "  --allow-short        a frame cut short, or a capture ending before the other,\n"
                      "                       fails nothing\n"},
    {"compare stats convert order", "  --frames FIRST[:LAST] the frames looked at, from 1\n"},
    {nullptr, "  --help, --version\n"},
};

// Needed for --help alone, which returns before parse_probe_arguments reaches its operand_counts
// table, where the other runs have their command checked.
bool known_command(const std::string& name) {
    for (const auto& c : commands)
        if (name == c.name) return true;
    return false;
}

// Blanks around both the list and the name make only whole words match: " order " is found in "
// compare stats convert order ", while " size " is not found in " sizes ". Without a command every
// option is taken, so the general help lists them all.
bool takes(const char* commands_of_option, const std::string& command) {
    if (commands_of_option == nullptr || command.empty()) return true;
    const std::string list = std::string(" ") + commands_of_option + " ";
    return list.find(" " + command + " ") != std::string::npos;
}

}  // namespace

// An empty command gives every synopsis and every option; a known one narrows both to its own and
// adds its purpose. The exit statuses at the end come from the chain of comparisons, whose last
// branch serves compare, stats and the general help alike.
std::string probe_usage(const std::string& command) {
    std::string out;
    for (const auto& c : commands) {
        if (!command.empty() && command != c.name) continue;
        // Only the first synopsis finds out empty and gets "usage: "; the later ones get seven
        // blanks, its width, so that the program names line up.
        out += std::string(out.empty() ? "usage: " : "       ") + "uyvyprobe " + c.name + " " + c.synopsis + "\n";
    }
    for (const auto& c : commands)
        if (command == c.name) out += std::string(c.purpose) + ".\n";
    out += "A file of - is standard input (one at most). A YUV4MPEG2 stream's header gives\n"
           "its format, width and height, which may then be left out.\n"
           "Options:\n";
    for (const auto& o : option_help)
        if (takes(o.commands, command)) out += o.text;
    if (command == "sizes")
        out += "Exit status: 0 sizes found, 1 none, 2 trouble (an empty input, a read error, a bad\n"
               "option).\n";
    else if (command == "order")
        out += "Exit status: 0 answered, 2 trouble (an empty input, a read error, a bad option).\n";
    else if (command == "convert")
        out += "Exit status: 0 every frame written, 1 a frame cut short (its part written),\n"
               "2 trouble.\n";
    else
        out += "Exit status: 0 all within thresholds, 1 a threshold failed or a frame missing\n"
               "or cut short, 2 trouble.\n";
    return out;
}

// Names the command only when it is in the table; an empty or unknown one gets the general line,
// so the advice never points to a command that does not exist.
std::string probe_try_line(const std::string& command) {
    for (const auto& c : commands)
        if (command == c.name) return std::string("Try 'uyvyprobe ") + c.name + " --help'.";
    return "Try 'uyvyprobe --help'.";
}

namespace {

// A whole decimal number, all of the text; false otherwise.
bool whole_number(const char* text, long long& value) {
    // strtoll converts nothing in an empty text and leaves end on the terminator, which the test
    // at the end would accept as 0.
    if (*text == '\0') return false;
    char* end = nullptr;
    // strtoll tells of an overflow through errno and leaves errno alone on success, so an older
    // error has to be cleared first.
    errno = 0;
    value = strtoll(text, &end, 10);
    // "12x" fails because end stops at the x, and 9223372036854775808 because errno becomes
    // ERANGE. The value has been written even then, so callers use it only after true. A minus
    // sign is accepted; each caller sets its own range.
    return errno == 0 && *end == '\0';
}

// The index into channel_names is what a threshold stores as its channel; -1 means no such name.
int channel_named(const std::string& name) {
    for (int c = 0; c < channel_count; ++c)
        if (name == channel_names[c]) return c;
    return -1;
}

// The SSIM's planes and their mean, as --min-ssim names them.
const char* const ssim_names[4] = {"y", "cb", "cr", "all"};

// Splits CH=VALUE at the first equals sign, looks the channel up among the names that belong to
// the option, and reads the rest as a number. "--min-psnr y=40.5" gives the index of y, min_psnr
// and 40.5. On false, error holds the whole message and out is untouched.
bool threshold_of(const std::string& option, const std::string& text, threshold& out, std::string& error) {
    const size_t equals = text.find('=');
    const bool ssim = option == "--min-ssim";
    // Stays -1 both when there is no equals sign and when the name is unknown, so one message
    // covers the two cases.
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
    // Only reached with a channel found, hence with an equals sign: equals is a real position here
    // and equals + 1 is at most the length of the text.
    const std::string value = text.substr(equals + 1);
    char* end = nullptr;
    const double limit = strtod(value.c_str(), &end);
    // strtod leaves end on the terminator for an empty value too, which therefore needs its own
    // test. It also accepts "inf" and "nan" and turns an overflow such as 1e999 into infinity; no
    // difference or PSNR could be judged sensibly against those, so only finite limits pass.
    if (value.empty() || *end != '\0' || !std::isfinite(limit)) return error = option + ": '" + value + "' is not a number", false;
    out = {channel, ssim ? limit_kind::min_ssim : option == "--min-psnr" ? limit_kind::min_psnr : limit_kind::max_diff,
           limit};
    return true;
}

}  // namespace

// Works in two passes. The loop reads the arguments in any order, checking each value by itself;
// the tests after it compare options with the command, which may come after them on the line. On
// false, error says why and o may be partly filled. --help and --version return true at once, so o
// may then lack a command and nothing after them has been looked at.
bool parse_probe_arguments(const std::vector<std::string>& args, probe_options& o, std::string& error) {
    o = {};
    // Stores the message and yields false, so that each refusal is one return statement.
    const auto wrong = [&](const std::string& why) {
        error = why;
        return false;
    };
    bool operands_only = false;
    const size_t count = args.size();
    for (size_t i = 0; i < count; ++i) {
        // --name=value, as getopt_long takes it, beside --name value.
        const size_t equals = args[i].rfind("--", 0) == 0 ? args[i].find('=') : std::string::npos;
        // The option's name without its value: "--stride=64" gives "--stride" here, and take_value
        // finds the 64 behind the equals sign. Single-dash options are not split, so -o takes its
        // value from the next argument.
        const std::string arg = equals == std::string::npos ? args[i] : args[i].substr(0, equals);
        const bool attached = equals != std::string::npos;
        std::string value;
        // Fetches the option's value, attached or from the next argument. In the second case it
        // moves i on, so the loop does not meet the value again; it must therefore run only once
        // for an option. The next argument is taken whatever it looks like, which lets "--offset
        // -3" work, and "--format=" succeeds with an empty value that the option's own check has
        // to judge.
        const auto take_value = [&]() {
            if (attached) {
                value = args[i].substr(equals + 1);
                return true;
            }
            if (i + 1 >= count) return false;
            value = args[++i];
            return true;
        };
        // The rfind from position 0 asks whether the argument begins with a dash. A lone dash is
        // standard input and so an operand; an empty argument counts as an operand as well.
        if (operands_only || arg == "-" || arg.rfind("-", 0) != 0) {
            // The first operand is the command, wherever it stands among the options; the rest
            // keep their order, which later tells width and height from the files.
            if (o.command.empty()) o.command = arg;
            else o.operands.push_back(arg);
        } else if (arg == "--") {
            operands_only = true;
        } else if (arg == "--help" || arg == "-h") {
            // Only a command that came before --help is known here: "compare --help" leaves
            // compare in o.command, "--help compare" leaves it empty.
            if (!o.command.empty() && !known_command(o.command)) return wrong("unknown command " + o.command);
            o.help = true;
            return true;
        } else if (arg == "--version") {
            o.version = true;
            return true;
        } else if ((arg == "--json" || arg == "--csv") && attached) {
            return wrong(arg + " takes no value");
        } else if (arg == "--json" || arg == "--csv") {
            const output chosen = arg == "--json" ? output::json : output::csv;
            // output::table stands for neither option having been given, so repeating --json is
            // accepted and only a mixture with --csv is refused.
            if (o.format != output::table && o.format != chosen) return wrong("--json and --csv do not go together");
            o.format = chosen;
        } else if (arg == "--ssim" || arg == "--allow-short") {
            if (attached) return wrong(arg + " takes no value");
            (arg == "--ssim" ? o.ssim : o.allow_short) = true;
        } else if (arg == "--format" || arg == "--format-b" || arg == "--matrix" || arg == "--depth" || arg == "-o" ||
                   arg == "--stride" || arg == "--frame-header" || arg == "--file-header" || arg == "--stride-b" ||
                   arg == "--frame-header-b" || arg == "--file-header-b") {
            if (!take_value()) return wrong(arg + " needs a value");
            if (arg == "--format" || arg == "--format-b") {
                // o.layout describes A, or the single file of the other commands; o.b holds what
                // was given for B alone. The reference lets format_named fill in whichever the
                // option means.
                pixel_format& f = arg == "--format" ? o.layout.format : o.b.format;
                if (!format_named(value, f)) return wrong(unknown_format_message(value));
                (arg == "--format" ? o.layout.format_given : o.b.format_given) = true;
            } else if (arg == "--matrix") {
                o.matrix = matrix_named(value.c_str());
                if (o.matrix == nullptr) return wrong("--matrix takes 601 or 709: not '" + value + "'");
            } else if (arg == "--depth") {
                if (value != "8" && value != "16") return wrong("--depth takes 8 or 16: not '" + value + "'");
                o.deep = value == "16";
            } else if (arg == "-o") {
                if (!valid_pattern(value))
                    return wrong("-o takes a name with one %d (as out_%06d.ppm), and %% for a percent sign: not '" +
                                 value + "'");
                o.output_pattern = value;
            } else {
                long long bytes = 0;
                if (!whole_number(value.c_str(), bytes) || bytes < 0 || bytes > (INT64_C(1) << 53))
                    return wrong(arg + " takes a whole number of bytes: not '" + value + "'");
                // Of the options that get this far, just the three for B end in a b. Cutting two
                // characters turns "--stride-b" into "--stride", so both sets share the
                // comparisons below.
                const bool of_b = arg.back() == 'b';
                const std::string name = of_b ? arg.substr(0, arg.size() - 2) : arg;
                if (!of_b) {
                    (name == "--stride" ? o.layout.stride : name == "--frame-header" ? o.layout.frame_header
                                                                                      : o.layout.file_header) = bytes;
                } else if (name == "--stride") {
                    // B's numbers each come with a flag, because 0 may be given on purpose and
                    // must differ from not given at all. A's are stored without one.
                    o.b.stride = bytes;
                    o.b.stride_given = true;
                } else if (name == "--frame-header") {
                    o.b.frame_header = bytes;
                    o.b.frame_header_given = true;
                } else {
                    o.b.file_header = bytes;
                    o.b.file_header_given = true;
                }
            }
        } else if (arg == "--stats-file" || arg == "--ssim-stats-file" || arg == "--min-psnr" || arg == "--max-diff" ||
                   arg == "--min-ssim" || arg == "--region" || arg == "--frames" || arg == "--offset") {
            if (!take_value()) return wrong(arg + " needs a value");
            if (arg == "--stats-file" || arg == "--ssim-stats-file") {
                if (value.empty()) return wrong(arg + " needs a file name");
                (arg == "--stats-file" ? o.stats_file : o.ssim_stats_file) = value;
                // Asking for the SSIM log switches the measurement on without --ssim, as a
                // --min-ssim threshold does below.
                o.ssim = o.ssim || arg == "--ssim-stats-file";
                continue;
            }
            if (arg == "--min-psnr" || arg == "--max-diff" || arg == "--min-ssim") {
                threshold t;
                // threshold_of has already written its message to error, so this returns false
                // directly instead of going through wrong().
                if (!threshold_of(arg, value, t, error)) return false;
                // Thresholds add up, so --min-psnr and the others can be repeated for several
                // channels.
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
                // "5" gives first 5 and "5:9" adds last 9, while "5:" fails on its empty second
                // part and "5:3" on the order. Without a colon, substr(0, npos) is the whole text,
                // and last is not looked at.
                const bool fine = whole_number(text.substr(0, colon).c_str(), first) && first >= 1 &&
                                  (colon == std::string::npos ||
                                   (whole_number(text.substr(colon + 1).c_str(), last) && last >= first));
                if (!fine) return wrong("--frames takes FIRST or FIRST:LAST, frames from 1: not '" + text + "'");
                o.first = first;
                // 0 cannot be a real last frame, since frames count from 1, so it stands for no
                // LAST given.
                o.last = colon == std::string::npos ? 0 : last;
                continue;
            }
            // Only --region is left here; the other options of this branch have continued with the
            // next argument.
            const std::string& text = value;
            long long v[4];
            size_t at = 0;
            for (int k = 0; k < 4; ++k) {
                // The first three numbers end at a comma, the fourth at the end of the text. In
                // "10,20,64,48" they start at 0, 3, 6 and 9. A fifth number stays in the last
                // piece, "4,5" say, which whole_number refuses.
                const size_t comma = k < 3 ? text.find(',', at) : text.size();
                if (comma == std::string::npos || !whole_number(text.substr(at, comma - at).c_str(), v[k]) ||
                    v[k] < INT32_MIN || v[k] > INT32_MAX)
                    return wrong("--region takes X,Y,W,H, four whole numbers: not '" + text + "'");
                at = comma + 1;
            }
            // The casts lose nothing, as every value was held to the range of a 32-bit integer
            // above. Signs and a fit within the frame are not judged here.
            o.region = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])};
        } else {
            return wrong("unknown option " + arg);
        }
    }
    if (o.command.empty()) return wrong("no command");
    // Each command's files, after the width and height, which a YUV4MPEG2
    // stream's header may give instead.
    struct {
        const char* name;
        // How many file operands the command takes.
        size_t files;
        // Whether width and height may stand before the files.
        bool sized;
    } operand_counts[] = {{"compare", 2, true}, {"stats", 1, true}, {"convert", 1, true}, {"sizes", 1, false},
                          {"order", 1, true}};
    bool known = false;
    for (const auto& c : operand_counts) {
        if (o.command != c.name) continue;
        known = true;
        const size_t n = o.operands.size();
        // Two counts are right for a sized command: compare takes 4 operands, or 2 when the
        // streams' headers give the size, and stats 3 or 1. sizes takes exactly 1. The operands
        // stay text; whether width and height are numbers is not checked here.
        if (n != c.files && !(c.sized && n == c.files + 2))
            return wrong(o.command + " takes " + (c.sized ? std::to_string(c.files + 2) + " arguments (or " : "") +
                         std::to_string(c.files) + (c.sized ? " for YUV4MPEG2 streams)" : " argument") + ", not " +
                         std::to_string(n));
    }
    if (!known) return wrong("unknown command " + o.command);
    const bool frames_option = o.first != 1 || o.last != 0;
    // Tests the flags and not the numbers, so "--stride-b 0" is refused outside compare too.
    const bool b_layout_given = o.b.stride_given || o.b.frame_header_given || o.b.file_header_given;
    if ((o.b.format_given || b_layout_given) && o.command != "compare")
        return wrong("--format-b, --stride-b, --frame-header-b and --file-header-b are compare's");
    if (o.allow_short && o.command != "compare" && o.command != "stats")
        return wrong("--allow-short is for compare and stats");
    // Compared by address: any matrix object other than bt601_matrix counts as a choice made on
    // the command line.
    if (o.matrix != &bt601_matrix && o.command != "compare" && o.command != "stats" && o.command != "convert")
        return wrong("--matrix is for compare, stats and convert");
    // Goes by the resulting value: --depth 8 leaves deep false and so passes with any command.
    if ((o.deep || !o.output_pattern.empty()) && o.command != "convert") return wrong("--depth and -o are convert's");
    if (o.command == "convert" && o.format != output::table) return wrong("convert writes images: no --json or --csv");
    if (o.command == "sizes" && (o.layout.stride != 0 || o.layout.frame_header != 0 || o.layout.file_header != 0))
        return wrong("--stride, --frame-header and --file-header are not for sizes");
    if (o.command == "sizes" && frames_option) return wrong("--frames is not for sizes");
    // o.ssim stands for three options here, since --ssim-stats-file and --min-ssim set it as well.
    if (o.command != "compare" && (!o.stats_file.empty() || !o.thresholds.empty() || o.ssim || o.offset != 0))
        return wrong("--stats-file, --ssim-stats-file, --min-psnr, --max-diff, --min-ssim, --ssim and --offset are "
                     "compare's");
    // Four zeros mean that no region was given.
    if (o.command != "compare" && o.command != "stats" &&
        (o.region.width != 0 || o.region.height != 0 || o.region.x != 0 || o.region.y != 0))
        return wrong("--region is for compare and stats");
    // convert has been refused both forms further up, so this leaves --csv to compare and stats.
    if ((o.command == "sizes" || o.command == "order") && o.format == output::csv)
        return wrong("--csv is for compare and stats");
    size_t standard = 0;
    // Each comparison adds 0 or 1. Two operands of "-" would have to share one stream, where each
    // needs its own bytes.
    for (const std::string& operand : o.operands) standard += operand == "-";
    if (standard > 1) return wrong("standard input can be one file only");
    return true;
}

// The files are the last this many operands; width and height, if given, stand before them. The
// numbers must agree with the files column of operand_counts.
size_t file_operands(const probe_options& o) { return o.command == "compare" ? 2 : 1; }

namespace {

// The conversion of a pattern: its place and length, or false where the
// pattern has none but %%, or more than one, or another.
bool find_conversion(const std::string& pattern, size_t& at, size_t& length) {
    bool found = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        // Steps over both characters of %%, so that the second is not taken for the start of a
        // conversion.
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        // In "out_%06d.ppm" the percent sign is at 4, the zero at 5, the width's digit at 6 and
        // the d at 7, which gives at 4 and length 4. At most two digits are taken after the zero,
        // so no width goes above 99.
        size_t j = i + 1;
        if (j < pattern.size() && pattern[j] == '0') ++j;
        const size_t digits = j;
        while (j < pattern.size() && j - digits < 2 && pattern[j] >= '0' && pattern[j] <= '9') ++j;
        // Refuses a percent sign at the end, a third digit, any letter but d or i, and a second
        // conversion. at and length may already be set by the first one, so they count only after
        // true.
        if (j >= pattern.size() || (pattern[j] != 'd' && pattern[j] != 'i') || found) return false;
        found = true;
        at = i;
        length = j + 1 - i;
        // Goes on from the conversion's letter; the loop's own step then moves past it.
        i = j;
    }
    return found;
}

}  // namespace

bool valid_pattern(const std::string& pattern) {
    size_t at = 0, length = 0;
    return find_conversion(pattern, at, length);
}

// Frame 42 with "out_%06d.ppm" gives "out_000042.ppm". A pattern that find_conversion refuses
// comes back unchanged, even its %% pairs, so valid_pattern should have accepted it first.
std::string name_of_frame(const std::string& pattern, long long frame) {
    size_t at = 0, length = 0;
    if (!find_conversion(pattern, at, length)) return pattern;
    // The width and zeros asked for, put in by hand: the pattern itself is
    // never a format string.
    const std::string flags = pattern.substr(at + 1, length - 2);
    // What lies between the percent sign and the letter: "06" asks for zeros and a width of 6, "5"
    // for blanks and 5, and nothing at all for the bare number.
    const bool zeros = !flags.empty() && flags[0] == '0';
    const size_t width = flags.empty() ? 0 : static_cast<size_t>(atoi(flags.c_str()));
    std::string number = std::to_string(frame);
    // The width is a minimum: a number with more digits is kept whole, so the names of different
    // frames stay different.
    if (number.size() < width) number.insert(0, width - number.size(), zeros ? '0' : ' ');
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (i == at) {
            out += number;
            // Leaves i on the conversion's last character, and the loop's step passes it.
            i += length - 1;
        } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

