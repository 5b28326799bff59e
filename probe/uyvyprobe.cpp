// uyvyprobe: the figures of raw 4:2:2 captures on the command line, for
// capture pipelines and CI. The figures, the reading of captures and the
// report formats are the figures library's; this is the command line
// around them: arguments, the loop over frames, statuses.
//
// Statuses as cmp and diff have them: 0 every frame within its thresholds,
// 1 a threshold failed, or a frame missing or cut short, 2 trouble (a
// wrong command line, a file that cannot be opened or read).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "arguments.h"
#include "inspection/byte_order.h"
#include "inspection/inspect.h"
#include "inspection/suggest_sizes.h"
#include "layout/captures.h"
#include "measures/compare.h"
#include "messages.h"
#include "native/compare_captures.h"
#include "native/convert_frames.h"
#include "native/frame_bands.h"
#include "platform.h"
#include "read_dimension.h"
#include "reports/images.h"
#include "reports/reports.h"

namespace {

// The command being run, for the line that ends a refusal.
std::string running;

// A wrong command line: what is wrong, and where to read more, as GNU
// tools say it.
[[noreturn]] void wrong(const std::string& why) {
    // Status 2, the same as trouble below, but with a second line pointing to the usage. main sets
    // `running` before it can call this, so that line can name the command.
    fprintf(stderr, "uyvyprobe: %s\n%s\n", why.c_str(), probe_try_line(running).c_str());
    exit(2);
}

// For failures of files, memory or output rather than of the command line, so no pointer to the
// usage follows. exit ends the process from any depth: callers need no return path after it.
[[noreturn]] void trouble(const std::string& why) {
    fprintf(stderr, "uyvyprobe: %s\n", why.c_str());
    exit(2);
}

// A capture opened and laid out: width and height from the operands, read
// as uyvy2ppm reads them, where given.
struct opened {
    // Filled together by open_laid_out; closing the capture is left to the command that opened it.
    capture c;
    frame_layout layout;
};

// `lo` is a copy, since the operands' size is written into it. Returning at all means success:
// each failure in here ends the process through wrong or trouble.
void open_laid_out(const probe_options& o, const std::string& path, layout_options lo, opened& out) {
    // More operands than files means the first two are the size: of the four in "720 576 a b", two
    // are files. With size_taken set, the options keep the size they came with and the operands
    // are not read.
    if (o.operands.size() > file_operands(o) && !lo.size_taken) {
        lo.width = read_dimension(o.operands[0].c_str());
        lo.height = read_dimension(o.operands[1].c_str());
        // A typed 0 is refused here, so that a width of 0 further down can only mean that no size
        // was given.
        if (lo.width <= 0 || lo.height <= 0) wrong("the width and height must be positive");
    }
    if (!open_capture(path.c_str(), out.c)) trouble("cannot open " + path + ": " + strerror(errno));
    std::string why;
    if (!capture_layout(out.c, lo, out.layout, why)) {
        // No size given and no stream header to supply one: the command line is at fault, so the
        // usage is pointed to. Any other refusal is told as trouble with the file.
        if (lo.width == 0 && !out.c.y4m) wrong(why + ": " + out.c.name + " is not a YUV4MPEG2 stream");
        trouble(why);
    }
}

// The file operands, after the width and height where given.
const std::string& file_operand(const probe_options& o, size_t i) {
    // Counted from the end, so that a size in front does not matter: with four operands and two
    // files, file 0 is operand 4 - 2 + 0 = 2; with the files alone it is operand 0.
    return o.operands[o.operands.size() - file_operands(o) + i];
}

// The frames --frames asks for: 0 for all from the first.
long long frames_asked(const probe_options& o) { return o.last == 0 ? 0 : o.last - o.first + 1; }

// Called after a step has failed, to tell a read error from a capture that merely ended. It
// returns in the second case, and the caller decides what an early end means.
void check_read(const capture& c) {
    if (c.error != 0) trouble(read_failure(c));
}

// Whether a capture holds whole frames; where it does not, says so with
// the converter's warning.
bool warn_unless_whole(const capture& c, const frame_layout& l) {
    // Stays true for a capture of unknown size (negative, as for a pipe), so no warning is given
    // where nothing can be measured.
    bool whole = true;
    if (c.size >= 0) frames_in_file(l, c.size, &whole);
    if (!whole)
        fprintf(stderr, "uyvyprobe: %s\n",
                frame_size_warning(c.name, c.size, static_cast<long long>(l.frame_bytes)).c_str());
    return whole;
}

// Opens a stats file for writing; null when none is asked for.
FILE* open_log(const std::string& path) {
    FILE* log = nullptr;
    // An empty path leaves the log null, which the callers and close_log take as no log. Mode "w"
    // empties an existing file, so call this only once the command line is accepted.
    if (!path.empty() && (log = fopen(path.c_str(), "w")) == nullptr)
        trouble("cannot write " + path + ": " + strerror(errno));
    return log;
}

void close_log(FILE* log, const std::string& path) {
    // Lines still in the buffer reach the disk only at fclose, so a full disk can first show here.
    if (log != nullptr && fclose(log) != 0) trouble("cannot write " + path + ": " + strerror(errno));
}

// A figure equal to its limit passes: with min_psnr at 40, 40.0 passes and 39.9 fails; with
// max_diff at 2, a difference of 2 passes and 3 fails.
bool fails(const threshold& t, const frame_difference& d) {
    if (t.kind == limit_kind::min_ssim) {
        const double value = ssim_of(d.ssim, t.channel);
        // An SSIM that is not a number gives no verdict, so it does not fail the frame.
        return !std::isnan(value) && value < t.limit;
    }
    return t.kind == limit_kind::min_psnr ? channel_psnr(d, t.channel) < t.limit
                                          : channel_of(d, t.channel).largest > t.limit;
}

void finish_output() {
    // Both tests are needed: fflush reports what is still in the buffer, ferror an earlier write
    // that failed while this flush succeeds. Either way the command ends with status 2 instead of
    // its own verdict.
    if (fflush(stdout) != 0 || ferror(stdout)) trouble(std::string("cannot write the output: ") + strerror(errno));
}

// Says once that --matrix does not apply to grey frames, where it was given.
void note_grey_matrix(const probe_options& o, const frame_layout& l) {
    // Compares addresses, not coefficients: the option starts out pointing at bt601_matrix, so
    // only another matrix brings the note.
    if (o.matrix != &bt601_matrix && l.sampling.components == 1)
        fprintf(stderr, "uyvyprobe: %s\n", grey_matrix_note(format_name(l.format)).c_str());
}

int compare_command(const probe_options& o) {
    opened a, b;
    // A is opened first because B's layout is derived from A's finished one, with the size and
    // format a stream header may have given it.
    open_laid_out(o, file_operand(o, 0), o.layout, a);
    open_laid_out(o, file_operand(o, 1), layout_of_b(a.layout, a.c.y4m, o.b, file_operand(o, 1)), b);
    const frame_layout &la = a.layout, &lb = b.layout;
    const std::string mismatch = size_mismatch(a.c.name, la, b.c.name, lb);
    if (!mismatch.empty()) trouble(mismatch);
    const frame_region region = region_in_frame(o.region, la.width, la.height, la.sampling);
    // A width of 0 is region_in_frame's way of saying that nothing of the region is inside the
    // frame.
    if (region.width == 0) wrong("the region lies outside the frame");
    note_grey_matrix(o, la);
    // The logs are opened after the size and region checks, since opening empties them: a refused
    // comparison leaves an earlier log as it was.
    FILE* log = open_log(o.stats_file);
    FILE* ssim_log = open_log(o.ssim_stats_file);
    if (o.format == output::csv) fputs(comparison_csv_header(o.ssim).c_str(), stdout);
    if (o.format == output::table) fputs(comparison_table_header(o.ssim).c_str(), stdout);
    // Called by compare_captures for a compared pair, with the summary it is building. The verdict
    // is added there by frame number, the row goes out at once, and returning true lets the
    // comparison go on.
    const compared_frame each = [&](long long n, const frame_difference& d, comparison_summary& summary) {
        bool failed = false;
        // A frame counts as failed once, however many of its thresholds it misses.
        for (const threshold& t : o.thresholds) failed = failed || fails(t, d);
        if (failed) summary.failed.push_back(n);
        if (log != nullptr) fputs(psnr_log_line(n, d).c_str(), log);
        if (ssim_log != nullptr) fputs(ssim_log_line(n, d.ssim).c_str(), ssim_log);
        if (o.format == output::json) printf("%s\n", comparison_json(n, d).c_str());
        else if (o.format == output::csv) fputs(comparison_csv_row(n, d).c_str(), stdout);
        else fputs(comparison_table_row(n, d, failed).c_str(), stdout);
        return true;
    };
    compared_captures result;
    std::string why;
    if (!compare_captures(a.c, la, b.c, lb, {region, o.matrix, o.ssim, o.first, o.last, o.offset}, each, result,
                          why)) {
        // A read error is the more exact reason, so both captures are asked first; `why` is told
        // only when neither has one.
        check_read(a.c);
        check_read(b.c);
        trouble(why);
    }
    const comparison_summary& summary = result.summary;
    // Called for the warnings alone: the status below rests on the thresholds and on
    // incompleteness, not on these results.
    warn_unless_whole(a.c, la);
    warn_unless_whole(b.c, lb);
    const unpaired_frames unpaired = result.unpaired;
    // With both captures 10 frames long and an offset of 2, A's frames 9 and 10 would need B's 11
    // and 12, so they have no partner.
    if (o.offset != 0 && unpaired.a > 0)
        fprintf(stderr, "uyvyprobe: %lld of %s's frames have no partner in %s at offset %lld\n", unpaired.a,
                a.c.name.c_str(), b.c.name.c_str(), o.offset);
    close_log(log, o.stats_file);
    close_log(ssim_log, o.ssim_stats_file);
    // JSON output ends with a summary object on its own line and the table with a summary of its
    // own; CSV stays rows only.
    if (o.format == output::json) printf("%s\n", compared_captures_json(result, o.offset).c_str());
    else if (o.format == output::table) fputs(summary_table(summary, o.offset).c_str(), stdout);
    if (!summary.failed.empty()) {
        // The failed frames are listed on the error stream in every format, so that standard
        // output can still be parsed.
        fprintf(stderr, "uyvyprobe: %zu frame%s failed:", summary.failed.size(), summary.failed.size() == 1 ? "" : "s");
        for (long long n : summary.failed) fprintf(stderr, " %lld", n);
        fprintf(stderr, "\n");
    }
    const std::string missing = incompleteness(result, a.c.name, b.c.name);
    if (!missing.empty()) fprintf(stderr, "uyvyprobe: %s\n", missing.c_str());
    close_capture(a.c);
    close_capture(b.c);
    finish_output();
    // A failed threshold gives 1 whatever allow_short says; that option excuses only missing or
    // cut frames. Broken output has already ended the process with 2 in finish_output.
    return summary.failed.empty() && (missing.empty() || o.allow_short) ? 0 : 1;
}

int stats_command(const probe_options& o) {
    opened in;
    open_laid_out(o, file_operand(o, 0), o.layout, in);
    const frame_layout& l = in.layout;
    const frame_region region = region_in_frame(o.region, l.width, l.height, l.sampling);
    if (region.width == 0) wrong("the region lies outside the frame");
    note_grey_matrix(o, l);
    // A skip that fails without a read error means that the capture ended before the first frame
    // asked for; the command then goes on.
    if (o.first > 1 && !skip_frames(in.c, l, o.first - 1)) check_read(in.c);
    long long frames = 0;
    std::vector<long long> cut_short;
    if (o.format == output::csv) fputs(statistics_csv_header, stdout);
    if (o.format == output::table) fputs(statistics_table_header().c_str(), stdout);
    // One running sum for each slot, because bands of several frames can be in work at once;
    // band.slot says which sum a band belongs to.
    statistics_sums sums[band_frame_slots];
    for (statistics_sums& f : sums) f = no_statistics_sums(l);
    std::mutex sums_lock;
    // A band is summed into a local first and only the adding up holds the lock, so threads do not
    // wait for each other during the work on samples.
    const band_work work = [&](const frame_band& band) {
        statistics_sums f = no_statistics_sums(l);
        add_band_statistics(band.bands[0], region, *o.matrix, f);
        std::lock_guard<std::mutex> lock(sums_lock);
        add_statistics(sums[band.slot], f);
        return true;
    };
    // Turns a finished frame's slot into its statistics and prints them. The slot is cleared in
    // the same locked step, or the next frame to use it would start from this one's sums.
    const frame_done done = [&](long long frame, int slot, const size_t*) {
        frame_statistics s;
        {
            std::lock_guard<std::mutex> lock(sums_lock);
            s = statistics_of(sums[slot], region);
            sums[slot] = no_statistics_sums(l);
        }
        // `frame` counts from 0 after the skip: with first at 5, frame 0 is reported as 5.
        const long long n = o.first + frame;
        ++frames;
        if (s.cut_short) cut_short.push_back(n);
        if (o.format == output::json) printf("%s\n", with_frame(n, statistics_json(s)).c_str());
        else if (o.format == output::csv) fputs(statistics_csv_row(n, s).c_str(), stdout);
        else fputs(statistics_table_row(n, s).c_str(), stdout);
    };
    capture* const one[1] = {&in.c};
    const frame_layout* const layouts[1] = {&l};
    // Bands come at the capture's own depth, so that levels are counted in its own codes. On
    // failure a read error is reported first; what is left is put down to memory.
    if (!stream_bands(one, layouts, 1, l.depth, frames_asked(o), 0, work, done)) {
        check_read(in.c);
        trouble("out of memory");
    }
    const bool whole = warn_unless_whole(in.c, l);
    const long long in_file = frames_of(in.c, l);
    if (o.format == output::json) printf("%s\n", statistics_summary_json(frames, in_file, whole, cut_short, l).c_str());
    for (long long n : cut_short)
        fprintf(stderr, "uyvyprobe: %s\n", frame_cut_short_message(n, in.c.name).c_str());
    close_capture(in.c);
    finish_output();
    // Only frames that were read count here: when frames 1 to 3 are asked for and the tenth is cut
    // short, the file's warning is printed but the status is 0.
    return cut_short.empty() || o.allow_short ? 0 : 1;
}

int convert_command(const probe_options& o) {
    opened in;
    open_laid_out(o, file_operand(o, 0), o.layout, in);
    const frame_layout& l = in.layout;
    note_grey_matrix(o, l);
    if (o.first > 1 && !skip_frames(in.c, l, o.first - 1)) check_read(in.c);
    if (o.output_pattern.empty()) {
        // One frame, to standard output, as uyvy2ppm writes it.
        if (o.last > o.first) wrong("convert writes one frame to standard output: give -o PATTERN for more");
        const converted_frames one = convert_frame_to(in.c, l, *o.matrix, o.deep, stdout);
        close_capture(in.c);
        if (!one.problem.empty()) trouble(one.problem);
        // The place where a first frame past the end is refused: the skip above lets it through
        // when there was no read error, and then nothing is converted.
        if (one.frames == 0) trouble(in.c.name + " has no frame " + std::to_string(o.first));
        // By now the picture has been written; status 1 says that the capture did not hold all of
        // it. allow_short is not consulted by this command.
        if (one.cut_short > 0) {
            fprintf(stderr, "uyvyprobe: %s\n",
                    short_input_message(in.c.name, static_cast<long long>(one.last_delivered),
                                        static_cast<long long>(l.frame_bytes), l.width, l.height, format_name(l.format))
                        .c_str());
            return 1;
        }
        return 0;
    }
    // A file a frame, on every core.
    const converted_frames result =
        convert_frames(in.c, l, *o.matrix, o.deep, frames_asked(o), o.first, o.output_pattern, name_of_frame);
    close_capture(in.c);
    if (!result.problem.empty()) trouble(result.problem);
    if (result.cut_short > 0) {
        fprintf(stderr, "uyvyprobe: frame %lld of %s is cut short: %s\n", result.last_frame, in.c.name.c_str(),
                short_input_message(in.c.name, static_cast<long long>(result.last_delivered),
                                    static_cast<long long>(l.frame_bytes), l.width, l.height, format_name(l.format))
                    .c_str());
        return 1;
    }
    return 0;
}

int sizes_command(const probe_options& o) {
    const std::string path = file_operand(o, 0);
    if (path == "-") wrong("sizes needs a file it can read here and there, not standard input");
    capture c;
    if (!open_capture(path.c_str(), c)) trouble("cannot open " + path + ": " + strerror(errno));
    if (c.size < 0) trouble(c.name + " is not a regular file");
    std::string why;
    const size_ranking ranking = suggest_capture_sizes(c, o.layout.format_given, o.layout.format, 8, why);
    close_capture(c);
    if (!why.empty()) trouble(why);
    if (o.format == output::json) printf("%s\n", size_ranking_json(ranking).c_str());
    else fputs(size_ranking_text(ranking).c_str(), stdout);
    finish_output();
    // An empty ranking with no reason in `why` is an answer, not trouble: no size was found, and
    // the status is 1 rather than 2.
    return ranking.sizes.empty() ? 1 : 0;
}

int order_command(const probe_options& o) {
    opened in;
    open_laid_out(o, file_operand(o, 0), o.layout, in);
    const frame_layout& l = in.layout;
    if (l.planes != 1 || l.depth != 8)
        wrong("order tells the 8-bit packed orders apart (uyvy, yuy2, yvyu, vyuy): not " +
              std::string(format_name(l.format)));
    if (o.first > 1 && !skip_frames(in.c, l, o.first - 1)) check_read(in.c);
    std::vector<uint8_t> frame;
    const size_t delivered = read_frame(in.c, l, frame);
    // Checked before the bytes are used, so that a failed read is not judged as a short frame. A
    // frame that is merely short goes on, with `delivered` saying how much of it is there.
    check_read(in.c);
    close_capture(in.c);
    const order_answer answer = order_of_frame(frame.data(), delivered, l);
    const std::string path = file_operand(o, 0);
    if (o.format == output::json) printf("%s\n", order_answer_json(answer, l.format, path).c_str());
    else fputs(order_answer_text(answer, l.format, path).c_str(), stdout);
    finish_output();
    // The status is 0 whatever order was found; the answer is in the output alone.
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    pm_prepare_standard_streams();
    // Has to come before the arguments are copied into the vector below, which would otherwise
    // hold them as they first came.
    pm_arguments_as_utf8(argc, argv);
    probe_options o;
    std::string error;
    const bool parsed = parse_probe_arguments(std::vector<std::string>(argv + 1, argv + argc), o, error);
    // Set before the refusal below, so that a command line that failed to parse can still be
    // answered with the usage of its command.
    running = o.command;
    if (!parsed) wrong(error);
    if (o.help) {
        fputs(probe_usage(o.command).c_str(), stdout);
        return 0;
    }
    if (o.version) {
        printf("uyvyprobe %s\n", UYVY2PPM_VERSION);
        return 0;
    }
    if (o.command == "compare") return compare_command(o);
    if (o.command == "stats") return stats_command(o);
    if (o.command == "convert") return convert_command(o);
    if (o.command == "sizes") return sizes_command(o);
    // Order is what is left over: a new command needs its own line above, or it would run as
    // order.
    return order_command(o);
}
