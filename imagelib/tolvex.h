// Tolvex: the small image library under uyvy2ppm.
//
// It owns everything a converter should not have to think about: the library's
// own command-line options, reports that end the run, opening the input, pixel
// rows and PPM output. Operations that report a failure end the process
// themselves and never return it to the caller.
#ifndef TOLVEX_H
#define TOLVEX_H

#include <cstdint>
#include <cstdio>

// One RGB pixel; each sample lies between 0 and the image's maxval.
struct pixel {
    int32_t r;
    int32_t g;
    int32_t b;
};

// What --help and --version say about the program; every program that links
// the library defines this object.
struct pm_program_info {
    const char* name;         // canonical name, e.g. "uyvy2ppm"
    const char* version;      // e.g. "1.0.0"
    const char* description;  // one paragraph, no trailing newline
};
extern const pm_program_info pm_program;

// printf-style argument checking, for the C runtime's printf family; MinGW's
// C++ uses its own ANSI one (%lld, %zu), which "printf" there does not mean.
#if defined(__MINGW32__)
#define PM_PRINTF(string_index, first_to_check) __attribute__((format(gnu_printf, string_index, first_to_check)))
#elif defined(__GNUC__)
#define PM_PRINTF(string_index, first_to_check) __attribute__((format(printf, string_index, first_to_check)))
#else
#define PM_PRINTF(string_index, first_to_check)
#endif

// Exit statuses of runs that the library ends.
enum {
    PM_EXIT_FAILURE = 1,  // pm_error: the run could not be completed
    PM_EXIT_USAGE = 2,    // pm_usage: the command line is wrong
};

// Takes the library's own options (--help, --version, --plain, --quiet, and a
// "--" that ends them) out of the argument vector, lowering *argcp; keeps the
// program name for reports. Call first.
void ppm_init(int* argcp, char* argv[]);

// Reports the correct usage ("usage: <program> <usage>") and ends the run with
// PM_EXIT_USAGE; after --help, prints the full help on standard output and
// ends the run with status 0.
[[noreturn]] void pm_usage(const char* usage);

// Reports a printf-style message, prefixed with the program name, on standard
// error and ends the run with PM_EXIT_FAILURE. Output not yet delivered to
// standard output is discarded.
[[noreturn]] void pm_error(const char* format, ...) PM_PRINTF(1, 2);

// Reports a warning on standard error unless --quiet was given.
void pm_warning(const char* format, ...) PM_PRINTF(1, 2);

// Opens a file for reading in binary form; "-" is standard input. A name that
// cannot be opened, or a directory, is reported and ends the run.
FILE* pm_openr(const char* name);

// Reads up to count bytes from an input stream, as fread does; fewer only at
// the end of the input or on a read error, which the stream's error
// indicator and errno then tell. A descriptor that another process left
// non-blocking is waited on, not taken for an error.
size_t pm_read(FILE* file, void* bytes, size_t count);

// The size in bytes of the regular file a stream reads, or -1 when it reads
// something else (a pipe, a terminal, a device) or the size is unknown.
long long pm_regular_file_size(FILE* file);

// Writes the header of a PPM image of cols x rows pixels. The plain (text)
// form is written when forceplain is non-zero or --plain was given.
void ppm_writeppminit(FILE* file, int cols, int rows, int maxval, int forceplain);

// Returns storage for a row of cols items of size bytes each, starting on a
// 64-byte boundary; ends the run with an "out of memory" report if it cannot
// be had.
void* pm_allocrow(int cols, int size);

// Writes one row of cols pixels in the form the header was written in.
// A write failure is reported and ends the run.
void ppm_writeppmrow(FILE* file, const pixel* row, int cols, int maxval, int forceplain);

// Releases a row from pm_allocrow.
void pm_freerow(void* row);

// Delivers what the library holds for a stream, then closes it. A failure to
// write or close a stream the library wrote to is reported and ends the run;
// closing an input cannot lose anything, so its failure is not.
void pm_close(FILE* file);

#endif
