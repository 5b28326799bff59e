// The library's own state, shared by its operations: what ppm_init took from
// the command line.
#ifndef TOLVEX_STATE_H
#define TOLVEX_STATE_H

#include <cstdio>

struct pm_settings {
    const char* progname;  // base name of argv[0], for reports
    bool help;             // --help: pm_usage prints the full help
    bool plain;            // --plain: PPM output in the plain (text) form
    bool quiet;            // --quiet: no warnings
};
extern pm_settings pm_settings_now;

// Ends the run with the given status. Standard error is flushed; output still
// buffered for standard output is not delivered.
[[noreturn]] void pm_exit(int status);

// A stream's name in reports.
const char* pm_stream_name(FILE* file);

// Frees what the PPM writer keeps between rows.
void pm_release_output();

#endif
