// The program driven as a real process: its command line, its input and
// output streams, and its exit statuses.
//
// The program is this build's, unless the environment names another build
// of it for the same suite to drive:
//   UYVY2PPM_TEST_PROGRAM        the program (a foreign build, an installed one)
//   UYVY2PPM_TEST_WRAPPER        a command to run it under (valgrind, qemu, wine)
//   UYVY2PPM_TEST_KERNELS        kernels it must offer through UYVY2PPM_KERNEL
//                                and TOLVEX_PACK_KERNEL, or "none" for a build
//                                without those test hooks (a release build)
//   UYVY2PPM_TEST_NATIVE         this machine's build, whose output the
//                                program's must equal byte for byte
//   UYVY2PPM_TEST_ADDRESS_BITS   32 for a program on a 32-bit system
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert_yuv_row.h"
#include "reference_image.h"
#include "run_process.h"
#include "test_folder.h"

namespace {

std::string setting(const char* name, const char* otherwise = "") {
    const char* value = getenv(name);
    return value != nullptr ? value : otherwise;
}

const std::string program = setting("UYVY2PPM_TEST_PROGRAM", UYVY2PPM);
const std::string usage_line = "uyvy2ppm: usage: uyvy2ppm <width> <height> [yuvfile]\n";

process_result run(const std::vector<std::string>& args, const std::string& input = "") {
    process_options options;
    options.input = input;
    return run_process(program, args, options);
}

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

std::string header(int width, int height, const char* magic = "P6") {
    return std::string(magic) + "\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
}

// The raw PPM row that the reference conversion makes of one input row.
std::string expected_row(const std::string& yuv) { return reference_rgb(yuv, static_cast<int>(yuv.size() / 2), 1); }

// The binary image that a plain (P3) one holds: the same header with P6,
// then each decimal sample as a byte. The text must keep to the form: no
// line over 70 characters, each row starting a line of its own.
std::string plain_as_raw(const std::string& plain, int width, int height) {
    const std::string head = header(width, height, "P3");
    EXPECT_EQ(plain.rfind(head, 0), 0u) << plain.substr(0, 40);
    std::istringstream lines(plain.substr(head.size()));
    std::string line, raw = header(width, height);
    int samples = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 70u) << line;
        const int first = samples;
        std::istringstream numbers(line);
        for (int sample; numbers >> sample; ++samples) raw.push_back(static_cast<char>(sample));
        if (samples > first)
            EXPECT_EQ(first / (3 * width), (samples - 1) / (3 * width)) << "two rows on one line: " << line;
    }
    EXPECT_EQ(samples, 3 * width * height);
    return raw;
}

class cli : public ::testing::Test {
protected:
    static std::string file(const std::string& name, const std::string& contents) {
        const std::string path = test_folder() + name;
        write_file(path, contents);
        return path;
    }
    // The test's folder, as a path to name in a message.
    static std::string dir() { return test_folder().substr(0, test_folder().size() - 1); }
};

// The road of one run: 4 x 2 from standard input.
const std::string road_input = bytes({128, 16, 128, 235, 0, 128, 0, 128, 255, 128, 255, 128, 100, 150, 160, 200});
const std::string road_output = header(4, 2) + bytes({0,   0, 0,   255, 255, 255, 0,   255, 0,  0,   255, 0,
                                                      255, 0, 255, 255, 0,   255, 207, 140, 99, 255, 199, 157});

TEST_F(cli, converts_four_by_two_from_standard_input) {
    const process_result result = run({"4", "2"}, road_input);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, road_output);
    EXPECT_EQ(result.err, "");
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// Every conversion kernel and every packing kernel that the program offers,
// forced in turn, gives the same image as the reference: the binary is
// correct whichever ones a CPU lets it choose. It offers exactly the
// kernels its CPU runs, and refuses the rest by name.
TEST_F(cli, every_kernel_gives_the_same_image) {
    const std::string required = setting("UYVY2PPM_TEST_KERNELS");
    if (required == "none") GTEST_SKIP() << "this build takes no kernel overrides";
    std::string input;
    for (int i = 0; i < 130 * 3 * 2; ++i) input.push_back(static_cast<char>(i * 97 + 5));
    const std::string expected = reference_ppm(input, 130, 3);

    // What this test's CPU runs; run directly, the program sees the same
    // CPU. A wrapper may show it another (valgrind has no AVX-512), and then
    // names what it shows in UYVY2PPM_TEST_KERNELS, or shows a part of it.
    std::set<std::string> cpu_runs;
    for (int i = 0; i < pm_kernel_count; ++i)
        if (pm_cpu_has(pm_kernel_isas[i])) cpu_runs.insert(pm_kernel_names[i]);
    std::set<std::string> exactly;
    if (!required.empty()) {
        exactly = {"c"};
        for (const std::string& name : words(required)) exactly.insert(name);
    } else if (test_wrapper().empty()) {
        exactly = cpu_runs;
    }

    for (const char* variable : {"UYVY2PPM_KERNEL", "TOLVEX_PACK_KERNEL"}) {
        SCOPED_TRACE(variable);
        std::set<std::string> offered;
        for (const char* name : {"c", "avx2", "avx512bw", "avx512vbmi", "neon"}) {
            SCOPED_TRACE(std::string(variable) + "=" + name);
            process_options options;
            options.input = input;
            options.environment = {std::string(variable) + "=" + name};
            const process_result result = run_process(program, {"130", "3"}, options);
            if (result.status == 2 &&
                result.err == std::string(variable) + "=" + name + ": no such kernel on this CPU\n")
                continue;
            offered.insert(name);
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_TRUE(result.out == expected);
        }
        if (!exactly.empty()) {
            EXPECT_EQ(offered, exactly);
        } else {
            EXPECT_EQ(offered.count("c"), 1u);
            for (const std::string& name : offered) EXPECT_EQ(cpu_runs.count(name), 1u) << name << " offered";
        }
    }
}

TEST_F(cli, file_dash_and_standard_input_give_the_same_image) {
    const std::string path = file("road.yuv", road_input);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"4", "2", path},
                                                 {"4", "2", "-"},
                                                 {"4", "2", "--", "-"},
                                                 {"4x", "2", path},
                                                 {" 4", "+2", path}}) {
        const process_result result = run(args, road_input);
        EXPECT_EQ(result.status, 0) << args[0];
        EXPECT_EQ(result.out, road_output) << args[0];
        EXPECT_EQ(result.err, "") << args[0];
    }
}

// Bytes that text streams translate or stop at (LF, CR, Ctrl-Z) pass
// untouched both ways, whether the input comes through a pipe, a file on
// standard input or a named file: the output samples include 10, 13 and 26.
TEST_F(cli, every_byte_passes_untranslated) {
    const std::string input =
        bytes({128, 25, 128, 28, 128, 39, 128, 10, 0x1A, 0x0A, 0x0D, 0x1A, 0x0D, 0x0A, 0x1A, 0x0D});
    const std::string expected = reference_ppm(input, 4, 2);
    for (char byte : {'\n', '\r', '\x1a'})
        ASSERT_NE(expected.find(byte, header(4, 2).size()), std::string::npos) << "a sample of " << int(byte);
    const std::string path = file("text-bytes.yuv", input);
    process_options through_pipe, through_file;
    through_pipe.input = input;
    through_file.stdin_setup = stream_setup::file;
    through_file.stdin_file = path;
    for (const process_result& result : {run_process(program, {"4", "2"}, through_pipe),
                                         run_process(program, {"4", "2"}, through_file), run({"4", "2", path})}) {
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, expected);
    }
}

// Arbitrary inputs give exactly what this machine's own build gives: the
// same image, report and status, whatever the processor or system.
TEST_F(cli, output_equals_the_native_build_on_random_inputs) {
    const std::string native = setting("UYVY2PPM_TEST_NATIVE");
    if (native.empty()) GTEST_SKIP() << "no native build to compare with";
    std::mt19937 random(42);
    for (int i = 0; i < 40; ++i) {
        const int width = 2 * static_cast<int>(1 + random() % 80), height = static_cast<int>(1 + random() % 12);
        const size_t full = 2 * static_cast<size_t>(width * height);
        // One in three short, one in six longer than a frame.
        const size_t length = random() % 3 == 0 ? random() % full : full + (random() % 2 ? random() % 100 : 0);
        std::string input(length, '\0');
        for (char& byte : input) byte = static_cast<char>(random());
        std::vector<std::string> args = {std::to_string(width), std::to_string(height)};
        if (random() % 4 == 0) args.insert(args.begin(), "--plain");
        if (random() % 2 == 0) args.push_back(file("random.yuv", input));
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", " + std::to_string(length) + " bytes" +
                     (args[0] == "--plain" ? ", plain" : "") + (args.size() > 3 ? ", file" : ""));

        process_options options;
        options.input = input;
        const process_result ours = run_process(program, args, options);
        options.wrapped = false;
        const process_result theirs = run_process(native, args, options);
        EXPECT_EQ(ours.status, theirs.status);
        EXPECT_TRUE(ours.out == theirs.out);
        EXPECT_EQ(ours.err, theirs.err);
    }
}

struct refusal {
    std::vector<std::string> args;
    int status;
    std::string err;  // the whole of standard error, or a part of it when it ends in "..."
};

void expect_refused(const refusal& c, const process_result& result) {
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "") << "no byte may reach standard output";
    if (c.err.size() > 3 && c.err.compare(c.err.size() - 3, 3, "...") == 0)
        EXPECT_NE(result.err.find(c.err.substr(0, c.err.size() - 3)), std::string::npos) << result.err;
    else
        EXPECT_EQ(result.err, c.err);
}

TEST_F(cli, refuses_bad_command_lines_before_any_output) {
    const std::string odd3 =
        "uyvy2ppm: Number of columns (3) is odd.  A YUV image must have an even number of columns.\n";
    const std::string usage = usage_line + "uyvy2ppm: try 'uyvy2ppm --help' for more information\n";
    const std::string missing = dir() + "/missing.yuv";
    const std::string existing = file("existing.yuv", road_input);
    const refusal cases[] = {
        {{}, 2, usage},
        {{"4"}, 2, usage},
        {{"0", "2"}, 2, usage},
        {{"-4", "2"}, 2, usage},
        {{"abc", "2"}, 2, usage},
        {{"4", "0"}, 2, usage},
        {{"4", "-2"}, 2, usage},
        {{"3", "abc"}, 2, usage},  // both numbers are tested before the parity
        {{"-4294967300", "2"}, 2, usage},
        {{"--bogus", "2"}, 2, usage},
        {{"--", "--help"}, 2, usage},  // after "--" nothing is a library option
        {{"4", "2", existing, "extra"}, 2, usage},
        {{"3", "2"}, 1, odd3},
        {{"3", "2", existing}, 1, odd3},
        // Out of the 32-bit range: the nearest limit, not a wrapped-round 4.
        {{"4294967300", "2"}, 1, "Number of columns (2147483647) is odd..."},
        {{"2147483647", "2"}, 1, "Number of columns (2147483647) is odd..."},
        // The file is opened before surplus arguments and parity are tested.
        {{"4", "2", missing, "extra"}, 1, "uyvy2ppm: " + missing + ": No such file or directory\n"},
        {{"3", "2", missing}, 1, "uyvy2ppm: " + missing + ": No such file or directory\n"},
        {{"4", "2", dir()}, 1, "uyvy2ppm: " + dir() + ": Is a directory\n"},
        // 2 x width must fit a signed 32-bit count.
        {{"1073741824", "1"}, 1, "Number of columns (1073741824) is too large..."},
        {{"2147483646", "1"}, 1, "Number of columns (2147483646) is too large..."},
    };
    for (const refusal& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        expect_refused(c, run(c.args, road_input));
    }
}

// Engineers name captures in their own language: a name in Greek, CJK and
// Latin-1 letters is opened, and reports spell it as it was given.
TEST_F(cli, names_in_any_script_are_opened_and_reported) {
    const std::string name = "κόσμος_画像_ü";
    const std::string frame = file(name + ".uyvy", road_input);
    const process_result converted = run({"4", "2", frame});
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(converted.out, road_output);

    const std::string odd_size = file(name + "_odd.uyvy", road_input.substr(0, 6));
    EXPECT_EQ(run({"2", "1", odd_size}).err, "uyvy2ppm: " + odd_size +
                                                 " holds 6 bytes, not a whole number of frames of 4 bytes: the width "
                                                 "or height may be wrong\n");

    const std::string missing = dir() + "/" + name + "_missing.uyvy";
    expect_refused({{}, 1, "uyvy2ppm: " + missing + ": No such file or directory\n"}, run({"4", "2", missing}));
}

TEST_F(cli, refuses_a_width_whose_rows_cannot_be_allocated) {
    if (under_address_sanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
    if (!test_wrapper().empty()) GTEST_SKIP() << "the wrapper needs more address space than the limit leaves";
    process_options options;
    options.address_space_limit = 512L << 20;
    const process_result result = run_process(program, {"1073741822", "1"}, options);
    expect_refused({{}, 1, "out of memory..."}, result);
}

// On a 32-bit system the byte counts of very wide rows pass what a size_t
// holds: such widths are refused before any output, never wrapped round
// into a small buffer that the rows then overrun.
TEST_F(cli, refuses_rows_past_a_32_bit_address_space) {
    if (setting("UYVY2PPM_TEST_ADDRESS_BITS") != "32") GTEST_SKIP() << "not a 32-bit program";
    const std::vector<std::string> cases[] = {
        {"--plain", "120000000", "1"},  // 36 bytes a pixel of text
        {"400000000", "1"},             // 12 bytes a pixel in the pixel row
        {"1073741822", "1"},            // the widest row that 2 x width bytes can count
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args[args.size() - 2]);
        const process_result result = run(args, road_input);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "") << "no byte may reach standard output";
        EXPECT_EQ(result.err.rfind("uyvy2ppm: out of memory", 0), 0u) << result.err;
    }
}

struct short_case {
    int width, height;
    std::string input;
    std::vector<std::string> rows;  // the input row buffer's bytes as each row is converted
    std::string report;
};

// A short input still gives the whole image: the bytes a read does not
// deliver keep the previous row's values (zeros before the first row).
TEST_F(cli, short_input_writes_every_row_and_fails) {
    const short_case cases[] = {
        {2, 1, "", {bytes({0, 0, 0, 0})}, "0 of 4 bytes (2 x 1 x 2)"},
        {2,
         2,
         bytes({100, 150, 160, 200}),
         {bytes({100, 150, 160, 200}), bytes({100, 150, 160, 200})},
         "4 of 8 bytes (2 x 2 x 2)"},
        {2,
         2,
         bytes({100, 150, 160, 200, 128, 16}),
         {bytes({100, 150, 160, 200}), bytes({128, 16, 160, 200})},
         "6 of 8 bytes (2 x 2 x 2)"},
        {4,
         3,
         road_input + bytes({1, 2, 3}),
         {road_input.substr(0, 8), road_input.substr(8), bytes({1, 2, 3, 128, 100, 150, 160, 200})},
         "19 of 24 bytes (4 x 3 x 2)"},
    };
    for (const short_case& c : cases) {
        SCOPED_TRACE(c.report);
        const process_result result = run({std::to_string(c.width), std::to_string(c.height)}, c.input);
        std::string expected = header(c.width, c.height);
        for (const std::string& row : c.rows) expected += expected_row(row);
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "uyvy2ppm: short input: standard input ended after " + c.report + "\n");
        // --quiet silences warnings, not this.
        const process_result quiet = run({"--quiet", std::to_string(c.width), std::to_string(c.height)}, c.input);
        EXPECT_EQ(quiet.status, 1);
        EXPECT_EQ(quiet.err, result.err);
        // The plain form writes the same rows.
        const process_result plain = run({"--plain", std::to_string(c.width), std::to_string(c.height)}, c.input);
        EXPECT_EQ(plain.status, 1);
        EXPECT_EQ(plain.err, result.err);
        EXPECT_EQ(plain_as_raw(plain.out, c.width, c.height), expected);
    }
}

TEST_F(cli, longer_input_leaves_the_rest_unread) {
    const process_result result = run({"2", "1"}, road_input);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, header(2, 1) + expected_row(road_input.substr(0, 4)));
    EXPECT_EQ(result.err, "");
}

TEST_F(cli, warns_when_a_file_is_not_a_whole_number_of_frames) {
    const std::string two_frames = file("two.yuv", road_input.substr(0, 8));
    const std::string odd_size = file("odd.yuv", road_input.substr(0, 6));
    const std::string warning = "uyvy2ppm: " + odd_size +
                                " holds 6 bytes, not a whole number of frames of 4 bytes: the width or height may "
                                "be wrong\n";
    struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"2", "1", two_frames}, ""},
        {{"2", "1", odd_size}, warning},
        {{"--quiet", "2", "1", odd_size}, ""},
    };
    for (const auto& c : cases) {
        const process_result result = run(c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, header(2, 1) + expected_row(road_input.substr(0, 4)));
        EXPECT_EQ(result.err, c.err);
    }
}

// A capture past 4 GiB, which a 32-bit system's plain file calls cannot even
// open or size: opened, converted, and its size reported in full.
TEST_F(cli, a_file_past_4_gib_is_opened_and_sized_in_full) {
    const std::string path = file("five-gib.uyvy", "");
    const long long size = 5LL << 30;  // sparse: no disk space taken
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
    const process_result result = run({"6", "1", path});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, header(6, 1) + expected_row(std::string(12, '\0')));
    EXPECT_EQ(result.err, "uyvy2ppm: " + path + " holds " + std::to_string(size) +
                              " bytes, not a whole number of frames of 12 bytes: the width or height may be wrong\n");
    unlink(path.c_str());
}

TEST_F(cli, library_options_are_taken_out_wherever_they_stand) {
    const process_result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "uyvy2ppm 1.4.0\n");
    EXPECT_EQ(version.err, "");

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"4", "--help", "2"}, {"--version", "--help"}}) {
        const process_result help = run(args);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("usage: uyvy2ppm <width> <height> [yuvfile]\n", 0), 0u) << help.out;
        for (const char* option : {"--help", "--version", "--plain", "--quiet", "Exit status"})
            EXPECT_NE(help.out.find(option), std::string::npos) << option;
        EXPECT_EQ(help.err, "");
    }

    const process_result quiet_in_the_middle = run({"4", "--quiet", "2"}, road_input);
    EXPECT_EQ(quiet_in_the_middle.status, 0);
    EXPECT_EQ(quiet_in_the_middle.out, road_output);
}

// The plain form holds the same samples as the binary one, as decimal text.
TEST_F(cli, plain_form_writes_the_same_samples_as_text) {
    std::string input;
    for (int i = 0; i < 40 * 3 * 2; ++i) input.push_back(static_cast<char>(i * 37 + 11));
    const process_result plain = run({"40", "--plain", "3"}, input);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_TRUE(plain_as_raw(plain.out, 40, 3) == reference_ppm(input, 40, 3));
}

// A disk that is full, a standard output that is closed, a reader that goes
// away: each is reported with its cause, never taken for success.
TEST_F(cli, write_failures_are_reported_never_success) {
    const std::string big_input(2000 * 100 * 2, '\x80'), huge_input(3840 * 200 * 2, '\x80');
    struct {
        std::vector<std::string> args;
        const std::string& input;
        stream_setup setup;
        long close_after;
        std::string reason;
    } cases[] = {
        {{"2", "1"}, road_input, stream_setup::file, -1, "No space left on device"},  // fails on the last flush
        {{"2000", "100"}, big_input, stream_setup::file, -1, "No space left on device"},
        {{"2", "1"}, road_input, stream_setup::closed, -1, "Bad file descriptor"},
        {{"2000", "100"}, big_input, stream_setup::closed, -1, "Bad file descriptor"},
        {{"3840", "200"}, huge_input, stream_setup::pipe, 1000, "Broken pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason + " " + c.args[0]);
        process_options options;
        options.input = c.input;
        options.stdout_setup = c.setup;
        options.stdout_file = "/dev/full";
        options.stdout_close_after = c.close_after;
        const process_result result = run_process(program, c.args, options);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("error writing standard output: " + c.reason), std::string::npos) << result.err;
    }
}

// Pipes that a parent left non-blocking (Node.js child processes, some
// terminals and CI runners), with a slow writer on one side and a slow reader
// on the other: the program waits for them, and the whole image arrives.
TEST_F(cli, non_blocking_pipes_with_slow_peers_deliver_the_whole_image) {
    std::string input;
    for (int i = 0; i < 640 * 480 * 2; ++i) input.push_back(static_cast<char>(i * 131 + i / 1280));
    process_options options;
    options.input = input;
    options.nonblocking = true;
    options.slow_ms = 1;
    const process_result result = run_process(program, {"640", "480"}, options);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out == reference_ppm(input, 640, 480)) << result.out.size() << " bytes arrived";
}

// Standard input closed, or a directory: a read error, reported with the
// system's cause (POSIX says "Bad file descriptor" and "Is a directory";
// wine "Invalid argument" for both) after the whole image.
TEST_F(cli, a_read_error_is_reported_after_the_whole_image) {
    process_options closed, directory;
    closed.stdin_setup = stream_setup::closed;
    directory.stdin_setup = stream_setup::file;
    directory.stdin_file = dir();
    const std::string blank_row = expected_row(bytes({0, 0, 0, 0}));
    for (const process_options& options : {closed, directory}) {
        const process_result result = run_process(program, {"2", "2"}, options);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, header(2, 2) + blank_row + blank_row);
        const std::string report = "uyvy2ppm: error reading standard input after 0 of 8 bytes: ";
        EXPECT_EQ(result.err.rfind(report, 0), 0u) << result.err;
        EXPECT_GT(result.err.size(), report.size() + 1) << "no cause";
        EXPECT_EQ(result.err.back(), '\n');
    }
}

}  // namespace
