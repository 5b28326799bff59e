// Runs a program as a child process, feeding its standard input and capturing
// its standard output and standard error.
#ifndef RUN_PROCESS_H
#define RUN_PROCESS_H

#include <string>
#include <vector>

// Whether these tests run under AddressSanitizer, which owns malloc and the
// address space: GCC says so with __SANITIZE_ADDRESS__, clang with
// __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(UNDER_ADDRESS_SANITIZER)
constexpr bool under_address_sanitizer = true;
#else
constexpr bool under_address_sanitizer = false;
#endif

enum class stream_setup { pipe, closed, file };

struct process_options {
    std::string input;        // fed through a pipe when stdin is stream_setup::pipe
    size_t input_repeat = 1;  // how many times input is fed, one after the other
    stream_setup stdin_setup = stream_setup::pipe;
    std::string stdin_file;  // opened read-only for stream_setup::file
    stream_setup stdout_setup = stream_setup::pipe;
    std::string stdout_file;               // opened write-only for stream_setup::file
    long address_space_limit = 0;          // bytes; 0 leaves the limit alone
    std::vector<std::string> environment;  // NAME=VALUE entries added to the child's
    long stdout_close_after = -1;          // stop reading and close the pipe after this many bytes
    bool wrapped = true;                   // run under UYVY2PPM_TEST_WRAPPER when it is set
    bool nonblocking = false;              // the child's stdin and stdout pipes are non-blocking
    int slow_ms = 0;  // pause this long between small writes of stdin and small reads of stdout
};

struct process_result {
    int status = -1;       // exit status, or 128 + signal number
    long max_rss_kib = 0;  // the child's peak resident memory
    std::string out;
    std::string err;
};

process_result run_process(const std::string& program, const std::vector<std::string>& args,
                           const process_options& options = {});

// The command that UYVY2PPM_TEST_WRAPPER names (for instance a valgrind
// command line), split at blanks; empty when it is not set.
std::vector<std::string> test_wrapper();

// Reads a whole file; fails the calling test when it cannot.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

#endif
