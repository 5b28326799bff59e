// Failures from outside the program, each of which must end in a clear
// report and a non-zero status, never a crash, a hang or a false success;
// and the limits of what it asks of the machine: memory bounded by the
// width, and runs side by side that do not disturb each other.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "reference_image.h"
#include "run_process.h"
#include "test_folder.h"

namespace {

const std::string program = UYVY2PPM;
const std::string shim = FAULT_INJECT;

const bool sanitized = under_address_sanitizer;

std::string pattern(size_t bytes) {
    std::string out(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<char>((i * 131 + i / 997) & 0xFF);
    return out;
}

process_result run_with(const std::vector<std::string>& args, const std::string& input,
                        std::vector<std::string> environment = {}) {
    process_options options;
    options.input = input;
    options.environment = std::move(environment);
    options.wrapped = false;
    return run_process(program, args, options);
}

std::string preload(const std::string& fault, long at) { return fault + "=" + std::to_string(at); }

TEST(fault, a_fifo_whose_writer_stops_early_is_a_short_input) {
    const std::string fifo = test_folder() + "frames";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        const std::string part = pattern(100);
        EXPECT_EQ(write(fd, part.data(), part.size()), 100);
        close(fd);
    });
    process_options options;
    options.wrapped = false;
    const process_result result = run_process(program, {"16", "8", fifo}, options);
    writer.join();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out.size(), std::string("P6\n16 8\n255\n").size() + 16 * 8 * 3) << "every row is written";
    EXPECT_EQ(result.err, "uyvy2ppm: short input: " + fifo + " ended after 100 of 256 bytes (16 x 8 x 2)\n");
}

struct injected {
    std::string fault;
    long at;
    std::string err;
};

// A device that fails while the image is read or written: the read error
// still gives every row, the write error stops at once; both name the cause.
TEST(fault, device_errors_while_reading_or_writing_name_their_cause) {
    if (sanitized) GTEST_SKIP() << "the fault shim cannot stand before AddressSanitizer's runtime";
    const std::string input = pattern(64 * 4 * 2);
    const injected cases[] = {
        {"FAULT_FREAD_AT", 1, "uyvy2ppm: error reading standard input after 0 of 512 bytes: Input/output error\n"},
        {"FAULT_FREAD_AT", 3, "uyvy2ppm: error reading standard input after 256 of 512 bytes: Input/output error\n"},
        {"FAULT_WRITE_AT", 1, "uyvy2ppm: error writing standard output: Input/output error\n"},
    };
    for (const injected& c : cases) {
        SCOPED_TRACE(c.fault + " " + std::to_string(c.at));
        const process_result result = run_with({"64", "4"}, input, {"LD_PRELOAD=" + shim, preload(c.fault, c.at)});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
        if (c.fault == "FAULT_FREAD_AT") EXPECT_EQ(result.out.size(), reference_ppm(input, 64, 4).size());
    }
}

// Every allocation of a run made to fail in turn: each run either completes
// correctly (the allocation had a fallback) or reports memory as the cause,
// before any output byte.
TEST(fault, every_failed_allocation_is_reported_or_survived) {
    if (sanitized) GTEST_SKIP() << "the fault shim cannot stand before AddressSanitizer's runtime";
    const std::string input = pattern(64 * 4 * 2);
    const std::string expected = reference_ppm(input, 64, 4);
    int reported = 0, completed_in_a_row = 0;
    for (long at = 1; completed_in_a_row < 5 && at < 200; ++at) {
        SCOPED_TRACE("allocation " + std::to_string(at));
        const process_result result =
            run_with({"64", "4"}, input, {"LD_PRELOAD=" + shim, preload("FAULT_MALLOC_AT", at)});
        ASSERT_LT(result.status, 128) << "killed by a signal";
        if (result.status == 0) {
            EXPECT_EQ(result.out, expected);
            ++completed_in_a_row;
            continue;
        }
        completed_in_a_row = 0;
        ++reported;
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        const bool names_memory = result.err.find("out of memory") != std::string::npos ||
                                  result.err.find("Cannot allocate memory") != std::string::npos;
        EXPECT_TRUE(names_memory) << result.err;
    }
    EXPECT_GE(reported, 3) << "the output buffer, the pixel row and the input row are allocations of their own";
}

// Peak memory depends on the width only: a 3840 x 20000 stream (150 MB in,
// 230 MB out, generated on the fly into a pipe) stays within the rows'
// buffers and the stream buffers above the program's own size, and uses what
// 3840 x 200 uses.
TEST(fault, memory_is_bounded_by_the_width_whatever_the_height) {
    const size_t width = 3840;
    // The peak of one run also counts shared library pages that the kernel
    // happens to map around a fault, a few hundred KiB up or down from run to
    // run; the least of three runs leaves that out.
    auto peak_kib = [&](const std::vector<std::string>& args, const std::string& row, size_t rows) {
        long least = -1;
        for (int run = 0; run < 3; ++run) {
            process_options options;
            options.input = row;
            options.input_repeat = rows;
            options.stdout_setup = stream_setup::file;
            options.stdout_file = "/dev/null";
            options.wrapped = false;
            std::vector<std::string> command = {program};
            command.insert(command.end(), args.begin(), args.end());
            const process_result result = run_process(PEAK_RSS, command, options);
            EXPECT_EQ(result.status, 0) << result.err;
            const size_t at = result.err.rfind("peak_rss_kib=");
            const long peak = at == std::string::npos ? -1L : std::stol(result.err.substr(at + 13));
            if (least < 0 || peak < least) least = peak;
        }
        return least;
    };
    const std::string row = pattern(2 * width);
    const long baseline = peak_kib({"2", "1"}, pattern(4), 1);
    const long short_run = peak_kib({"3840", "200"}, row, 200);
    const long long_run = peak_kib({"3840", "20000"}, row, 20000);

    // One input row (2 bytes a pixel), one pixel row (12), the output buffer
    // (3 a pixel, at least 128 KiB) and the input's 128 KiB stdio buffer.
    const long rows_kib = static_cast<long>((2 + 12 + 3) * width / 1024);
    const long slack_kib = 512;  // the allocator's and stdio's own, and what is left of the noise
    EXPECT_GT(baseline, 0);
    EXPECT_LE(long_run, baseline + rows_kib + 2 * 128 + slack_kib) << "baseline " << baseline << " KiB";
    // A hundred times the height may not cost anything: a leak of 100 bytes a
    // row would be 2 MB here.
    EXPECT_LE(long_run, short_run + slack_kib) << "100 times the height, more memory";
}

// Many runs at once on one input: all identical and correct.
TEST(fault, thirty_two_runs_at_once_agree) {
    const std::string file = std::string(EXAMPLES_DIR) + "/wizard_480x640.uyvy";
    const std::string expected = reference_ppm(read_file(file), 480, 640);
    std::vector<process_result> results(32);
    std::vector<std::thread> runs;
    for (size_t i = 0; i < results.size(); ++i)
        runs.emplace_back([&, i] {
            process_options options;
            options.wrapped = false;
            results[i] = run_process(program, {"480", "640", file}, options);
        });
    for (std::thread& run : runs) run.join();
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].status, 0) << "run " << i << ": " << results[i].err;
        EXPECT_TRUE(results[i].out == expected) << "run " << i;
    }
}

}  // namespace
