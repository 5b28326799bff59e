// Coverage-guided fuzzing of the whole program: argument vector and input.
//
// An input is the argument text, one argument a line, then a NUL byte, then
// the bytes the program reads. In the arguments, "@file" names a file that
// holds those bytes, "@missing" a file that does not exist and "@dir" a
// directory; the same bytes are standard input.
//
// The program runs in this process: its main is built as uyvy2ppm_main, its
// exit(0) is caught by linking with --wrap=exit, and this harness provides
// the library's pm_exit, so that a report that ends the run returns here
// instead of ending the process. Then the promise is checked: either status
// 0 and a well-formed PPM of exactly the dimensions the arguments give, every
// row as the reference conversion makes it, or a report on standard error and
// status 1 or 2. A broken promise aborts, which the fuzzer records.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reference_image.h"
#include "state.h"
#include "tolvex.h"

int uyvy2ppm_main(int argc, char* argv[]);

extern "C" {
void __real_exit(int status);
int __real_fclose(FILE* file);
FILE* __real_fopen(const char* name, const char* mode);
void __sanitizer_set_report_fd(void* fd);
}

namespace {

jmp_buf run_end;
bool in_run = false;
std::vector<FILE*> open_streams;  // streams of the current run not yet closed

// Larger images only take longer; the paths are the same.
const long long most_pixels = 1 << 18;

[[noreturn]] void broken(const char* what, const std::string& detail) {
    fprintf(stderr, "broken promise: %s\n%s\n", what, detail.substr(0, 2000).c_str());
    abort();
}

std::string read_all(int fd) {
    std::string bytes;
    lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
    return bytes;
}

int memory_file(const char* name, const std::string& bytes) {
    const int fd = memfd_create(name, 0);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) abort();
    lseek(fd, 0, SEEK_SET);
    return fd;
}

FILE* track(FILE* file) {
    if (file != nullptr) open_streams.push_back(file);
    return file;
}

// The harness's own reading of a dimension: a decimal number after blanks
// and a sign, limited to the int range; no digits read as 0.
long long number(const std::string& text) {
    errno = 0;
    const long long value = strtoll(text.c_str(), nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value;
}

struct command_line {
    std::vector<std::string> args;  // what the program sees after the library's options
    bool help = false, version = false, plain = false, quiet = false;
};

command_line interpret(const std::vector<std::string>& raw) {
    command_line line;
    bool ended = false;
    for (const std::string& arg : raw) {
        if (!ended && arg == "--")
            ended = true;
        else if (!ended && arg == "--help")
            line.help = true;
        else if (!ended && arg == "--version")
            line.version = true;
        else if (!ended && arg == "--plain")
            line.plain = true;
        else if (!ended && arg == "--quiet")
            line.quiet = true;
        else
            line.args.push_back(arg);
    }
    return line;
}

// The PPM that a complete run must write, in the form asked for.
std::string expected_image(const std::string& yuv, int width, int height, bool plain) {
    if (!plain) return reference_ppm(yuv, width, height);
    std::string out = "P3\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (char sample : reference_rgb(yuv, width, height)) out += std::to_string(static_cast<uint8_t>(sample)) + " ";
    return out;
}

// Plain output compared sample by sample, whatever the line breaks.
std::string normalise_plain(const std::string& ppm) {
    std::string out;
    size_t at = 0;
    for (int field = 0; field < 4; ++field) {  // magic, width, height, maxval
        const size_t end = ppm.find_first_of(" \n", at);
        if (end == std::string::npos) return ppm;
        out += ppm.substr(at, end - at) + (field == 0 || field == 2 || field == 3 ? "\n" : " ");
        at = end + 1;
    }
    for (size_t i = at; i < ppm.size(); ++i) out.push_back(ppm[i] == '\n' ? ' ' : ppm[i]);
    return out;
}

bool has_long_lines(const std::string& text) {
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (end - start > 70) return true;
    return text.size() - start > 70;
}

void check_promise(const command_line& line, const std::vector<std::string>& raw, const std::string& input, int status,
                   const std::string& out, const std::string& err) {
    std::string context = "status " + std::to_string(status) + "; arguments:";
    for (const std::string& a : raw) context += " [" + a + "]";
    context += "\nstderr: " + err;
    if (status != 0) {
        if (status != 1 && status != 2) broken("a failure status other than 1 or 2", context);
        if (err.rfind("uyvy2ppm: ", 0) != 0 || err.back() != '\n') broken("a failure without a report", context);
        return;
    }
    if (line.help) {
        if (out.rfind("usage: uyvy2ppm <width> <height> [yuvfile]\n", 0) != 0) broken("help without usage", context);
        return;
    }
    if (line.version) {
        if (out != "uyvy2ppm 1.0.0\n") broken("a wrong version", context);
        return;
    }
    const std::vector<std::string>& args = line.args;
    if (args.size() != 2 && args.size() != 3) broken("success with a wrong argument count", context);
    if (args.size() == 3 && args[2] != "-" && args[2].rfind("/proc/self/fd/", 0) != 0)
        broken("success with an input that cannot be read", context);
    const long long width = number(args[0]), height = number(args[1]);
    if (width <= 0 || height <= 0 || width % 2 != 0) broken("success with bad dimensions", context);
    if (static_cast<long long>(input.size()) < 2 * width * height) broken("success on a short input", context);
    if (!err.empty() && (line.quiet || err.find("the width or height may be wrong") == std::string::npos))
        broken("a report on a success", context);
    const std::string expected = expected_image(input, static_cast<int>(width), static_cast<int>(height), line.plain);
    if (line.plain && has_long_lines(out)) broken("a plain line over 70 characters", context + "\n" + out);
    const std::string got = line.plain ? normalise_plain(out) : out;
    const std::string want = line.plain ? normalise_plain(expected) : expected;
    if (got != want) broken("an image other than the reference", context);
}

}  // namespace

// The library ends a run here, back in the harness.
[[noreturn]] void pm_exit(int status) {
    fflush(stderr);
    longjmp(run_end, status + 1);
}

extern "C" void __wrap_exit(int status) {
    if (in_run) longjmp(run_end, status + 1);
    __real_exit(status);
}

extern "C" FILE* __wrap_fopen(const char* name, const char* mode) {
    FILE* file = __real_fopen(name, mode);
    return in_run ? track(file) : file;
}

extern "C" int __wrap_fclose(FILE* file) {
    for (size_t i = 0; i < open_streams.size(); ++i) {
        if (open_streams[i] == file) {
            open_streams.erase(open_streams.begin() + static_cast<long>(i));
            break;
        }
    }
    return __real_fclose(file);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Sanitizer reports go to the real standard error, which runs replace.
    static int report_fd = dup(STDERR_FILENO);
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(report_fd)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t nul = text.find('\0');
    const std::string arg_text = text.substr(0, nul);
    const std::string input = nul == std::string::npos ? std::string() : text.substr(nul + 1);

    const int in_fd = memory_file("in", input);
    const std::string in_path = "/proc/self/fd/" + std::to_string(in_fd);
    std::vector<std::string> raw;
    for (size_t at = 0; at <= arg_text.size() && raw.size() < 10;) {
        const size_t end = std::min(arg_text.find('\n', at), arg_text.size());
        std::string arg = arg_text.substr(at, std::min<size_t>(end - at, 40));
        if (arg == "@file")
            arg = in_path;
        else if (arg == "@missing")
            arg = "/nonexistent/uyvy2ppm-fuzz.uyvy";
        else if (arg == "@dir")
            arg = "/tmp";
        if (!(arg_text.empty() && raw.empty())) raw.push_back(arg);
        at = end + 1;
    }

    const command_line line = interpret(raw);
    if (line.args.size() >= 2 && number(line.args[0]) > 0 && number(line.args[1]) > 0 &&
        number(line.args[0]) * number(line.args[1]) > most_pixels) {
        close(in_fd);
        return -1;  // not worth the time: the same paths as smaller images
    }

    const int out_fd = memfd_create("out", 0), err_fd = memfd_create("err", 0);
    stdin = track(fdopen(dup(in_fd), "rb"));
    stdout = track(fdopen(dup(out_fd), "wb"));
    const int saved_stderr = dup(STDERR_FILENO);
    dup2(err_fd, STDERR_FILENO);

    std::vector<std::string> storage = raw;
    storage.insert(storage.begin(), "uyvy2ppm");
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(&s[0]);
    argv.push_back(nullptr);

    volatile int status = -1;
    in_run = true;
    const int ended = setjmp(run_end);
    if (ended == 0)
        status = uyvy2ppm_main(static_cast<int>(argv.size() - 1), argv.data());
    else
        status = ended - 1;
    in_run = false;

    fflush(stderr);
    dup2(saved_stderr, STDERR_FILENO);
    close(saved_stderr);
    while (!open_streams.empty()) __wrap_fclose(open_streams.back());
    pm_discard_output();
    pm_discard_stream_buffers();

    const std::string out = read_all(out_fd), err = read_all(err_fd);
    close(in_fd);
    close(out_fd);
    close(err_fd);
    check_promise(line, raw, input, status, out, err);
    return 0;
}
