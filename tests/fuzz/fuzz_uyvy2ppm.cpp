// Coverage-guided fuzzing of the whole program: argument vector and input.
//
// An input is the argument text, one argument a line, then a NUL byte, then
// the bytes the program reads. In the arguments, "@file" names a file that
// holds those bytes, "@missing" a file that does not exist and "@dir" a
// directory; the same bytes are standard input, unless an argument
// "@stdin-dir" (which the program does not see) makes standard input a
// directory, which cannot be read.
//
// The program runs in this process: its main is built as uyvy2ppm_main, its
// exit(0) is caught by linking with --wrap=exit, and this harness provides
// the library's pm_exit, so that a report that ends the run returns here
// instead of ending the process.
//
// Every run is held to a model of the command line written here from the
// program's documented behaviour, not from its code: from the arguments and
// the input it predicts the exit status, the whole of standard error and the
// whole of standard output (the complete image, short inputs with their
// stale rows included, or nothing). Any difference aborts, which the fuzzer
// records.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
const std::string usage_report =
    "uyvy2ppm: usage: uyvy2ppm <width> <height> [yuvfile]\n"
    "uyvy2ppm: try 'uyvy2ppm --help' for more information\n";

[[noreturn]] void broken(const char* what, const std::string& detail) {
    fprintf(stderr, "broken promise: %s\n%s\n", what, detail.substr(0, 3000).c_str());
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

// A dimension as C's atoi reads it (blanks, one sign, digits up to the first
// non-digit, none reading as 0), a value beyond the int range reading as the
// nearest limit.
long long number(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min(value * 10 + (text[at] - '0'), static_cast<long long>(INT_MAX) + 1);
    return negative ? -value : std::min(value, static_cast<long long>(INT_MAX));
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

// What one run must do.
struct outcome {
    int status = 0;
    std::string err, out, samples;
    bool plain = false;          // out is the plain form's header; samples follow it as text
    bool help = false;           // out is the help text, compared by its first line
    long long image_pixels = 0;  // pixels the run converts
    bool unpredictable = false;  // the input is something the model does not know
};

// The image that the rows give, read as the program reads them: one read of
// 2 x width bytes a row into a buffer that starts zeroed; a short read
// replaces only the start of the buffer, the rest keeps the previous row's
// bytes. Returns the bytes delivered.
long long stream_rows(const std::string& input, bool readable, int width, int height, std::string& rgb) {
    const size_t row_bytes = 2 * static_cast<size_t>(width);
    std::string buffer(row_bytes, '\0');
    size_t at = 0;
    for (int r = 0; r < height; ++r) {
        const size_t got = readable ? std::min(row_bytes, input.size() - at) : 0;
        buffer.replace(0, got, input, at, got);
        at += got;
        rgb += reference_rgb(buffer, width, 1);
    }
    return static_cast<long long>(at);
}

// Whether a name leads into the system's special trees, however it is
// spelt ("//proc/...", "../../proc/..." from the working directory, or
// through a link such as /etc/mtab): its directory resolved, then its last
// component, and also whatever it finally names.
bool in_special_tree(const std::string& name) {
    auto special = [](const std::string& path) {
        return path.rfind("/proc/", 0) == 0 || path.rfind("/dev/", 0) == 0 || path.rfind("/sys/", 0) == 0;
    };
    const size_t slash = name.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    char resolved[PATH_MAX];
    if (realpath(directory.c_str(), resolved) != nullptr) {
        const std::string place = std::string(resolved) + (resolved[1] != '\0' ? "/" : "") + last;
        if (special(place) || special(place + "/")) return true;
    }
    return realpath(name.c_str(), resolved) != nullptr && special(std::string(resolved) + "/");
}

outcome predict(const command_line& line, const std::string& input, const std::string& in_path,
                bool stdin_is_directory) {
    outcome expected;
    auto refuse = [&](int status, const std::string& err) {
        expected.status = status;
        expected.err = err;
        return expected;
    };
    if (line.help) {
        expected.help = true;
        return expected;
    }
    if (line.version) {
        expected.out = "uyvy2ppm " UYVY2PPM_VERSION "\n";  // the version the build names
        return expected;
    }
    const std::vector<std::string>& args = line.args;
    if (args.size() < 2) return refuse(2, usage_report);
    const long long width = number(args[0]), height = number(args[1]);
    if (width <= 0 || height <= 0) return refuse(2, usage_report);

    // The input: standard input, or the file the third argument names, as
    // this machine's file system has it.
    std::string name = "standard input", bytes = input;
    bool readable = !stdin_is_directory, named = false;
    if (args.size() > 2 && args[2] != "-") {
        name = args[2];
        named = true;
        // What the system's special trees hold changes as the run goes (the
        // harness's own streams among them); only the harness's input file
        // is known.
        if (name != in_path && in_special_tree(name)) {
            expected.unpredictable = true;
            return expected;
        }
        struct stat status;
        if (stat(name.c_str(), &status) != 0) return refuse(1, "uyvy2ppm: " + name + ": " + strerror(errno) + "\n");
        if (S_ISDIR(status.st_mode)) return refuse(1, "uyvy2ppm: " + name + ": " + strerror(EISDIR) + "\n");
        if (!S_ISREG(status.st_mode)) {
            expected.unpredictable = true;
            return expected;
        }
        // A file this user may not read (run without root): refused as it
        // is opened.
        const int fd = open(name.c_str(), O_RDONLY);
        if (fd < 0) return refuse(1, "uyvy2ppm: " + name + ": " + strerror(errno) + "\n");
        bytes = read_all(fd);
        close(fd);
        readable = true;
    }
    if (args.size() > 3) return refuse(2, usage_report);
    const std::string w = std::to_string(width);
    if (width % 2 != 0)
        return refuse(
            1, "uyvy2ppm: Number of columns (" + w + ") is odd.  A YUV image must have an even number of columns.\n");
    if (width > INT_MAX / 2)
        return refuse(1, "uyvy2ppm: Number of columns (" + w + ") is too large: a row of 2 x " + w + " bytes exceeds " +
                             std::to_string(INT_MAX) + " bytes.\n");

    const long long frame = 2 * width * height;
    expected.image_pixels = width * height;
    if (expected.image_pixels > most_pixels) return expected;  // not run
    if (named && !line.quiet && static_cast<long long>(bytes.size()) > frame &&
        static_cast<long long>(bytes.size()) % frame != 0)
        expected.err = "uyvy2ppm: " + name + " holds " + std::to_string(bytes.size()) +
                       " bytes, not a whole number of frames of " + std::to_string(frame) +
                       " bytes: the width or height may be wrong\n";
    std::string rgb;
    const long long delivered = stream_rows(bytes, readable, static_cast<int>(width), static_cast<int>(height), rgb);
    const std::string h = std::to_string(height), f = std::to_string(frame);
    if (!readable) {
        expected.status = 1;
        expected.err += "uyvy2ppm: error reading " + name + " after 0 of " + f + " bytes: " + strerror(EISDIR) + "\n";
    } else if (delivered < frame) {
        expected.status = 1;
        expected.err += "uyvy2ppm: short input: " + name + " ended after " + std::to_string(delivered) + " of " + f +
                        " bytes (" + w + " x " + h + " x 2)\n";
    }
    expected.plain = line.plain;
    expected.out = std::string(line.plain ? "P3" : "P6") + "\n" + w + " " + h + "\n255\n";
    if (line.plain)
        expected.samples = rgb;
    else
        expected.out += rgb;
    return expected;
}

// The samples of a plain image after its header, one byte each, whatever
// the blanks and line breaks between them; "!" when the form is broken: a
// sample that is no number of 0 to 255, a line over 70 characters, or a row
// continuing on the line where another ends.
std::string plain_samples(const std::string& text, size_t header, int width) {
    std::string samples;
    long long line_first = 0;
    int value = -1;
    size_t line_start = header;
    for (size_t i = header; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\n';
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (c - '0');
            if (value > 255) return "!";
            continue;
        }
        if (c != ' ' && c != '\n') return "!";
        if (value >= 0) samples.push_back(static_cast<char>(value));
        value = -1;
        if (c == '\n') {
            const long long count = static_cast<long long>(samples.size());
            if (i - line_start > 70) return "!";
            if (count > line_first && line_first / (3 * width) != (count - 1) / (3 * width)) return "!";
            line_first = count;
            line_start = i + 1;
        }
    }
    return samples;
}

void check(const outcome& expected, const std::vector<std::string>& raw, int status, const std::string& out,
           const std::string& err, int width) {
    std::string context =
        "status " + std::to_string(status) + ", expected " + std::to_string(expected.status) + "; arguments:";
    for (const std::string& a : raw) context += " [" + a + "]";
    context += "\nstderr:   " + err + "expected: " + expected.err;
    if (status != expected.status) broken("another exit status", context);
    if (err != expected.err) broken("another report", context);
    if (expected.help) {
        if (out.rfind("usage: uyvy2ppm <width> <height> [yuvfile]\n", 0) != 0) broken("help without usage", context);
    } else if (expected.plain) {
        if (out.rfind(expected.out, 0) != 0) broken("another plain header", context);
        const std::string got = plain_samples(out, expected.out.size(), width);
        if (got == "!") broken("a plain image out of form", context + "\n" + out.substr(0, 2000));
        if (got != expected.samples) broken("another plain image", context);
    } else if (out != expected.out) {
        broken(expected.out.empty() ? "output on a refusal" : "another image", context);
    }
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
    // Relative names the fuzzer makes up are looked up in an empty directory
    // (which is why every path given to the fuzzer must be absolute).
    static char directory[] = "/tmp/uyvy2ppm-fuzz-XXXXXX";
    if (mkdtemp(directory) == nullptr || chdir(directory) != 0) abort();
    atexit([] { rmdir(directory); });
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
    bool stdin_is_directory = false;
    for (size_t at = 0; at <= arg_text.size() && raw.size() < 10;) {
        const size_t end = std::min(arg_text.find('\n', at), arg_text.size());
        std::string arg = arg_text.substr(at, std::min<size_t>(end - at, 40));
        at = end + 1;
        if (arg == "@stdin-dir") {
            stdin_is_directory = true;
            continue;
        }
        if (arg == "@file")
            arg = in_path;
        else if (arg == "@missing")
            arg = "/nonexistent/uyvy2ppm-fuzz.uyvy";
        else if (arg == "@dir")
            arg = "/tmp";
        if (!(arg_text.empty() && raw.empty())) raw.push_back(arg);
    }

    const command_line line = interpret(raw);
    const outcome expected = predict(line, input, in_path, stdin_is_directory);
    if (expected.unpredictable || expected.image_pixels > most_pixels) {
        close(in_fd);
        return -1;  // a device, or a large image: not worth the time
    }

    const int out_fd = memfd_create("out", 0), err_fd = memfd_create("err", 0);
    const int stdin_fd = stdin_is_directory ? open("/tmp", O_RDONLY | O_DIRECTORY) : dup(in_fd);
    stdin = track(fdopen(stdin_fd, "rb"));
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
    check(expected, raw, status, out, err, line.args.size() >= 2 ? static_cast<int>(number(line.args[0])) : 1);
    return 0;
}
