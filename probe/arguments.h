// uyvyprobe's command line read into its options: the commands, their
// operands and options, and every refusal with its reason. No output and
// no exit here, so that the fuzzing harness can drive it.
#ifndef PROBE_ARGUMENTS_H
#define PROBE_ARGUMENTS_H

#include <string>
#include <vector>

#include "layout/captures.h"
#include "layout/region.h"
#include "yuv_matrix.h"

// The usage of every command (for --help alone), or of one: its synopsis
// and the options it takes.
std::string probe_usage(const std::string& command = "");
// The line that ends every refusal of a command line: where to read more.
std::string probe_try_line(const std::string& command);

enum class output { table, json, csv };

enum class limit_kind { min_psnr, max_diff, min_ssim };

struct threshold {
    int channel;  // of the six (see channel_names), or for the SSIM y, cb, cr, all (0 to 3)
    limit_kind kind;
    double limit;
};

struct probe_options {
    std::string command;
    std::vector<std::string> operands;
    output format = output::table;
    std::string stats_file, ssim_stats_file;
    bool ssim = false;      // --ssim, or what needs it
    long long offset = 0;   // B's frame n + offset against A's frame n
    std::vector<threshold> thresholds;
    frame_region region = {0, 0, 0, 0};
    long long first = 1, last = 0;  // last 0: to the end
    // How the captures lie: A's (and every capture's but B's), and what is
    // asked of B alone (B's layout is the library's rule: layout_of_b).
    // Width and height come from the operands.
    layout_options layout;
    b_options b;
    bool allow_short = false;  // a capture cut short or ending early fails no comparison
    const yuv_matrix* matrix = &bt601_matrix;
    bool deep = false;           // convert --depth 16
    std::string output_pattern;  // convert -o PATTERN
    bool help = false, version = false;  // --help or --version: nothing else is read
};

// Reads the arguments after the program's name. False for a wrong command
// line, with the reason in `error`.
bool parse_probe_arguments(const std::vector<std::string>& args, probe_options& out, std::string& error);

// The operands that are files (the rest are the width and height, where
// given: a YUV4MPEG2 stream's header gives them).
size_t file_operands(const probe_options& o);

// A name pattern for convert's files: printf-style, with exactly one
// conversion of a whole number (%d, %06d), and %% for a percent sign; false
// otherwise.
bool valid_pattern(const std::string& pattern);
// The pattern with a frame's number in it.
std::string name_of_frame(const std::string& pattern, long long frame);

#endif
