// The program driven as a real process: its command line, its input and
// output streams, and its exit statuses.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert_yuv_row.h"
#include "reference_image.h"
#include "run_process.h"

namespace {

const std::string program = UYVY2PPM;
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

class cli : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/uyvy2ppm-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    static void TearDownTestSuite() { system(("rm -rf '" + dir + "'").c_str()); }
    static std::string file(const std::string& name, const std::string& contents) {
        const std::string path = dir + "/" + name;
        write_file(path, contents);
        return path;
    }
    static std::string dir;
};
std::string cli::dir;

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

// Every row kernel this CPU has, forced in turn, gives the program the same
// output as the reference kernel: the binary is correct whichever one a CPU
// lets the dispatcher choose.
TEST_F(cli, every_row_kernel_gives_the_same_image) {
    std::string input;
    for (int i = 0; i < 130 * 3 * 2; ++i) input.push_back(static_cast<char>(i * 97 + 5));
    std::string expected;
    for (int r = 0; r < 3; ++r) expected += expected_row(input.substr(static_cast<size_t>(r) * 260, 260));
    expected = header(130, 3) + expected;
    // valgrind runs no AVX-512, whatever the CPU has.
    const bool under_valgrind = !test_wrapper().empty() && test_wrapper()[0].find("valgrind") != std::string::npos;
    for (int i = 0; i < yuv_row_kernel_count; ++i) {
        if (!yuv_row_kernels[i].cpu_has()) continue;
        if (under_valgrind && std::string(yuv_row_kernels[i].name) == "avx512bw") continue;
        SCOPED_TRACE(yuv_row_kernels[i].name);
        process_options options;
        options.input = input;
        options.environment = {std::string("UYVY2PPM_KERNEL=") + yuv_row_kernels[i].name};
        const process_result result = run_process(program, {"130", "3"}, options);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(result.out == expected);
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
    const std::string missing = dir + "/missing.yuv";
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
        {{"4", "2", dir}, 1, "uyvy2ppm: " + dir + ": Is a directory\n"},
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

TEST_F(cli, refuses_a_width_whose_rows_cannot_be_allocated) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#else
    if (!test_wrapper().empty()) GTEST_SKIP() << "the wrapper needs more address space than the limit leaves";
    process_options options;
    options.address_space_limit = 512L << 20;
    const process_result result = run_process(program, {"1073741822", "1"}, options);
    expect_refused({{}, 1, "out of memory..."}, result);
#endif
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

TEST_F(cli, library_options_are_taken_out_wherever_they_stand) {
    const process_result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "uyvy2ppm 1.0.0\n");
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

// The plain form holds the same samples as decimal text, in lines of at most
// 70 characters, each row starting a line of its own.
TEST_F(cli, plain_form_writes_the_same_samples_as_text) {
    std::string input;
    for (int i = 0; i < 40 * 3 * 2; ++i) input.push_back(static_cast<char>(i * 37 + 11));
    const process_result raw = run({"40", "3"}, input);
    const process_result plain = run({"40", "--plain", "3"}, input);
    ASSERT_EQ(raw.status, 0);
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(plain.out.rfind(header(40, 3, "P3"), 0), 0u);

    std::istringstream lines(plain.out.substr(header(40, 3).size()));
    std::string line, raw_samples;
    int samples_in_row = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 70u) << line;
        std::istringstream numbers(line);
        int sample;
        while (numbers >> sample) {
            raw_samples.push_back(static_cast<char>(sample));
            ++samples_in_row;
        }
        if (samples_in_row == 40 * 3) samples_in_row = 0;
        EXPECT_LT(samples_in_row, 40 * 3);
    }
    EXPECT_EQ(samples_in_row, 0) << "the last row is incomplete";
    EXPECT_EQ(raw_samples, raw.out.substr(header(40, 3).size()));
}

TEST_F(cli, write_failures_are_reported_never_success) {
    std::string big_input(2000 * 100 * 2, '\x80');
    struct {
        std::vector<std::string> args;
        const std::string& input;
        stream_setup setup;
        std::string reason;
    } cases[] = {
        {{"2", "1"}, road_input, stream_setup::file, "No space left on device"},  // fails on the last flush
        {{"2000", "100"}, big_input, stream_setup::file, "No space left on device"},
        {{"2", "1"}, road_input, stream_setup::closed, "Bad file descriptor"},
        {{"2000", "100"}, big_input, stream_setup::closed, "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason + " " + c.args[0]);
        process_options options;
        options.input = c.input;
        options.stdout_setup = c.setup;
        options.stdout_file = "/dev/full";
        const process_result result = run_process(program, c.args, options);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("error writing standard output: " + c.reason), std::string::npos) << result.err;
    }
}

TEST_F(cli, a_closed_standard_input_is_a_read_error) {
    process_options options;
    options.stdin_setup = stream_setup::closed;
    const process_result result = run_process(program, {"2", "1"}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, header(2, 1) + expected_row(bytes({0, 0, 0, 0})));
    EXPECT_EQ(result.err, "uyvy2ppm: error reading standard input after 0 of 4 bytes: Bad file descriptor\n");
}

TEST_F(cli, a_read_error_is_reported_after_the_whole_image) {
    process_options options;
    options.stdin_setup = stream_setup::file;
    options.stdin_file = dir;
    const process_result result = run_process(program, {"2", "2"}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, header(2, 2) + expected_row(bytes({0, 0, 0, 0})) + expected_row(bytes({0, 0, 0, 0})));
    EXPECT_EQ(result.err, "uyvy2ppm: error reading standard input after 0 of 8 bytes: Is a directory\n");
}

}  // namespace
