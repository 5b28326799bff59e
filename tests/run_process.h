// Runs a program as a child process, feeding its standard input and capturing
// its standard output and standard error.
#ifndef RUN_PROCESS_H
#define RUN_PROCESS_H

#include <string>
#include <vector>

enum class stream_setup { pipe, closed, file };

struct process_options {
    std::string input;                               // fed through a pipe when stdin is stream_setup::pipe
    stream_setup stdin_setup = stream_setup::pipe;
    std::string stdin_file;                          // opened read-only for stream_setup::file
    stream_setup stdout_setup = stream_setup::pipe;
    std::string stdout_file;                         // opened write-only for stream_setup::file
    long address_space_limit = 0;                    // bytes; 0 leaves the limit alone
    std::vector<std::string> environment;            // NAME=VALUE entries added to the child's
};

struct process_result {
    int status = -1;       // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

process_result run_process(const std::string& program, const std::vector<std::string>& args,
                           const process_options& options = {});

// Reads a whole file; fails the calling test when it cannot.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

#endif
