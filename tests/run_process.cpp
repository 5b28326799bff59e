/*
 * Runs a program as a child process, with standard input and output each on a pipe, on a file or
 * closed and standard error on a pipe, and gathers its output, exit status and peak memory. One
 * poll loop in a single thread feeds the input and drains both outputs, and the child is reaped
 * after it. The public entry point wraps that single run in a retry for wine; two helpers read and
 * write whole files.
 */
#include "run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

// When the descriptor already has the wanted number, dup2 would change nothing and the close would
// then shut the stream itself, hence the test.
static void move_to(int from, int to) {
    if (from != to) {
        dup2(from, to);
        close(from);
    }
}

// Runs in the child, between fork and exec. pipe_end comes from dup and so lacks close-on-exec:
// unless it is closed here when unused, the program would inherit a stray end of the pipe.
static void setup_child_stream(int fd, stream_setup setup, int pipe_end, const std::string& file, int flags) {
    if (setup != stream_setup::pipe) close(pipe_end);
    switch (setup) {
        case stream_setup::pipe:
            move_to(pipe_end, fd);
            break;
        case stream_setup::closed:
            close(fd);
            break;
        case stream_setup::file: {
            const int opened = open(file.c_str(), flags, 0644);
            // _exit skips the exit handlers and stdio buffers copied from the test process. Status
            // 126 means a file that would not open, 127 below a program that would not start.
            if (opened < 0) _exit(126);
            move_to(opened, fd);
            break;
        }
    }
}

// Splits on white space only, so a quoted word with a space in it comes apart. Unset or blank
// gives no words, which means no wrapper.
std::vector<std::string> test_wrapper() {
    std::vector<std::string> words;
    const char* wrapper = getenv("UYVY2PPM_TEST_WRAPPER");
    std::istringstream in(wrapper != nullptr ? wrapper : "");
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A child may stop reading early; writing its standard input must then fail
// with EPIPE rather than kill the test.
static const bool sigpipe_ignored = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
}();

static process_result run_once(const std::string& program, const std::vector<std::string>& args,
                               const process_options& options) {
    (void)sigpipe_ignored;
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC))
        throw std::runtime_error("pipe failed");

    if (options.nonblocking) {
        // As a parent that shares non-blocking pipes leaves them: the flag
        // belongs to the pipe, not to one process's descriptor.
        fcntl(in_pipe[0], F_SETFL, O_NONBLOCK);
        fcntl(out_pipe[1], F_SETFL, O_NONBLOCK);
    }
    // A slow peer moves a little at a time, after a pause.
    const size_t most_at_once = options.slow_ms > 0 ? 4096 : 65536;

    std::vector<std::string> words = options.wrapped ? test_wrapper() : std::vector<std::string>{};
    words.push_back(program);
    // The pointers borrow from words and args, so neither may change between here and the exec.
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // An ignored signal stays ignored across exec, so without this the program would inherit
        // the test's setting.
        signal(SIGPIPE, SIG_DFL);
        // Every pipe end is close-on-exec; the ones the child keeps are
        // duplicated onto 0, 1 and 2, which clears the flag.
        setup_child_stream(STDIN_FILENO, options.stdin_setup, dup(in_pipe[0]), options.stdin_file, O_RDONLY);
        setup_child_stream(STDOUT_FILENO, options.stdout_setup, dup(out_pipe[1]), options.stdout_file,
                           O_WRONLY | O_CREAT | O_TRUNC);
        move_to(dup(err_pipe[1]), STDERR_FILENO);
        if (options.address_space_limit > 0) {
            const rlimit limit = {static_cast<rlim_t>(options.address_space_limit),
                                  static_cast<rlim_t>(options.address_space_limit)};
            setrlimit(RLIMIT_AS, &limit);
        }
        // putenv keeps the pointer itself; the child's copy of options lives until the exec.
        // Entries set here also count for execvp's search of PATH.
        for (const std::string& entry : options.environment) putenv(const_cast<char*>(entry.c_str()));
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held these write ends, its reads would never see end of file; while it held
    // the read end, a write to a child that stopped reading would not fail.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);

    process_result result;
    int in_fd = in_pipe[1];
    // Empty input closes the pipe at once, so the child reads end of file, and it also keeps the
    // modulo by the input size below from dividing by zero.
    if (options.stdin_setup != stream_setup::pipe || options.input.empty()) {
        close(in_fd);
        in_fd = -1;
    } else {
        // A blocking write could stall here while the child waits for its own output to be
        // drained, and both would hang.
        fcntl(in_fd, F_SETFL, O_NONBLOCK);
    }
    // Bytes of the whole input fed so far; the input is fed input_repeat
    // times without ever being copied.
    size_t written = 0;
    const size_t total = options.input.size() * options.input_repeat;
    int out_fd = out_pipe[0], err_fd = err_pipe[0];
    while (in_fd >= 0 || out_fd >= 0 || err_fd >= 0) {
        pollfd fds[3];
        nfds_t count = 0;
        if (in_fd >= 0) fds[count++] = {in_fd, POLLOUT, 0};
        if (out_fd >= 0) fds[count++] = {out_fd, POLLIN, 0};
        if (err_fd >= 0) fds[count++] = {err_fd, POLLIN, 0};
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            // Hang-ups and errors count as ready too: the read or write that follows then reports
            // the end.
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in_fd) {
                // With 10 bytes of input repeated 3 times, total is 30; after 14 bytes the offset
                // is 4 and the next chunk at most 6, up to the end of that copy.
                const size_t offset = written % options.input.size();
                if (options.slow_ms > 0) usleep(static_cast<useconds_t>(options.slow_ms) * 1000);
                const size_t chunk = std::min(options.input.size() - offset, most_at_once);
                const ssize_t n = write(in_fd, options.input.data() + offset, chunk);
                if (n > 0) written += static_cast<size_t>(n);
                if (n < 0 && errno == EAGAIN) continue;
                if (n <= 0 || written == total) {
                    close(in_fd);
                    in_fd = -1;
                }
            } else {
                char buffer[65536];
                if (options.slow_ms > 0 && fds[i].fd == out_fd)
                    usleep(static_cast<useconds_t>(options.slow_ms) * 1000);
                const ssize_t n = read(fds[i].fd, buffer, fds[i].fd == out_fd ? most_at_once : sizeof buffer);
                std::string& sink = fds[i].fd == out_fd ? result.out : result.err;
                if (n > 0) sink.append(buffer, static_cast<size_t>(n));
                const bool finished = n == 0 || (n < 0 && errno != EINTR);
                // A negative limit never closes early. The check follows the append, so the
                // captured output can exceed the limit by part of a read.
                const bool enough = fds[i].fd == out_fd && options.stdout_close_after >= 0 &&
                                    sink.size() >= static_cast<size_t>(options.stdout_close_after);
                if (finished || enough) {
                    close(fds[i].fd);
                    (fds[i].fd == out_fd ? out_fd : err_fd) = -1;
                }
            }
        }
    }
    // Waiting comes after the draining, since a child blocked on a full pipe would never exit.
    int status = 0;
    rusage usage = {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.max_rss_kib = usage.ru_maxrss;
    // Death by a signal is reported as shells do: signal 11 gives 139.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

process_result run_process(const std::string& program, const std::vector<std::string>& args,
                           const process_options& options) {
    process_result result = run_once(program, args, options);
    // wine, quiet (WINEDEBUG=-all), now and then fails to start a program
    // under load and ends with status 1 and nothing said. The program itself
    // never ends with 1 without a report, so that outcome is wine's: the run
    // is tried again, at most twice.
    const std::vector<std::string> wrapper = options.wrapped ? test_wrapper() : std::vector<std::string>{};
    const bool under_wine = !wrapper.empty() && wrapper[0].find("wine") != std::string::npos;
    for (int retry = 0; under_wine && retry < 2 && result.status == 1 && result.err.empty(); ++retry)
        result = run_once(program, args, options);
    return result;
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    // Inserting an empty file's buffer sets the fail state of bytes, yet str() still gives the
    // right, empty result.
    bytes << file.rdbuf();
    return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    // A file that could not be opened is caught here as well, because the stream stays failed
    // through the insertion.
    if (!file) throw std::runtime_error("cannot write " + path);
}
