// Reports: usage, help, errors and warnings. Every report that ends the run
// goes through pm_exit (exit.cpp).
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform.h"
#include "state.h"
#include "tolvex.h"

static const char* progname() {
    return pm_settings_now.progname != nullptr ? pm_settings_now.progname : pm_program.name;
}

const char* pm_stream_name(FILE* file) {
    if (file == stdin) return "standard input";
    if (file == stdout) return "standard output";
    return "the output file";  // the library names only streams it writes
}

static void print_help(const char* usage) {
    const char* name = progname();
    printf("usage: %s %s\n\n%s\n\n", name, usage, pm_program.description);
    printf(
        "Library options (anywhere before a \"--\", which ends them):\n"
        "  --help      print this help and exit\n"
        "  --version   print the program's name and version and exit\n"
        "  --plain     write the plain (text) form of PPM, P3, instead of P6\n"
        "  --quiet     do not print warnings (errors are always printed)\n\n"
        "Exit status: 0 when the image was written completely from complete input,\n"
        "1 when the run failed (the message says why), 2 when the command line is wrong.\n");
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "%s: error writing standard output: %s\n", name, strerror(errno));
        pm_exit(PM_EXIT_FAILURE);
    }
}

void pm_usage(const char* usage) {
    if (pm_settings_now.help) {
        print_help(usage);
        pm_exit(0);
    }
    const char* name = progname();
    fprintf(stderr, "%s: usage: %s %s\n", name, name, usage);
    fprintf(stderr, "%s: try '%s --help' for more information\n", name, name);
    pm_exit(PM_EXIT_USAGE);
}

static void report(const char* format, va_list args) {
    // One buffer and one write, so that the line is not interleaved with
    // another process's output on a shared standard error. A message too long
    // for the buffer is cut short.
    char line[1024];
    const size_t room = sizeof line - 1;  // keeps a place for the newline
    size_t used = 0;
    const int prefix = snprintf(line, room, "%s: ", progname());
    if (prefix > 0) used = static_cast<size_t>(prefix) < room ? static_cast<size_t>(prefix) : room - 1;
    const int text = vsnprintf(line + used, room - used, format, args);
    if (text > 0) used += static_cast<size_t>(text) < room - used ? static_cast<size_t>(text) : room - used - 1;
    line[used++] = '\n';
    fflush(stderr);
    // Nowhere is left to report a failure to write the report.
    pm_write_text(fileno(stderr), line, used);
}

void pm_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    report(format, args);
    va_end(args);
    pm_exit(PM_EXIT_FAILURE);
}

void pm_warning(const char* format, ...) {
    if (pm_settings_now.quiet) return;
    va_list args;
    va_start(args, format);
    report(format, args);
    va_end(args);
}
