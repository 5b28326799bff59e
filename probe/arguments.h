// uyvyprobe's command line read into its options: the commands, their
// operands and options, and every refusal with its reason. No output and
// no exit here, so that the fuzzing harness can drive it.
#ifndef PROBE_ARGUMENTS_H
#define PROBE_ARGUMENTS_H

#include <string>
#include <vector>

#include "inspect.h"

extern const char probe_usage[];

enum class output { table, json, csv };

struct threshold {
    int channel;
    bool is_psnr;  // else a largest difference
    double limit;
};

struct probe_options {
    std::string command;
    std::vector<std::string> operands;
    output format = output::table;
    std::string stats_file;
    std::vector<threshold> thresholds;
    frame_region region = {0, 0, 0, 0};
    long long first = 1, last = 0;  // last 0: to the end
    bool help = false, version = false;  // --help or --version: nothing else is read
};

// Reads the arguments after the program's name. False for a wrong command
// line, with the reason in `error`.
bool parse_probe_arguments(const std::vector<std::string>& args, probe_options& out, std::string& error);

#endif
