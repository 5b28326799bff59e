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

// Gives a stream a large stdio buffer of the library's, so that a row costs
// no system call of its own (without one, glibc buffers a file's block
// size, 4 KiB), unless it has one already. Call before the stream's first
// read or write.
void pm_buffer_stream(FILE* file);

// Takes back the buffer that pm_buffer_stream gave a stream, or null; free
// it once the stream is closed.
char* pm_take_stream_buffer(FILE* file);

// Delivers what the PPM writer holds for a stream, and frees its buffer;
// false when it holds nothing for that stream.
bool pm_flush_output(FILE* file);

// For a harness that runs the program many times in one process and ends
// runs without ending the process: forget the output of a run that was cut
// short (undelivered, unfreed) and the stream buffers it left.
void pm_discard_output();
void pm_discard_stream_buffers();

#endif
