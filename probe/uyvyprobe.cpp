// uyvyprobe: the figures of raw packed 4:2:2 captures on the command line,
// for capture pipelines and CI. The figures, the reading of captures and
// the report formats are the figures library's; this is the command line
// around them: arguments, the loop over frames, statuses.
//
// Statuses as cmp and diff have them: 0 every frame within its thresholds,
// 1 a threshold failed, 2 trouble (a wrong command line, a file that cannot
// be opened or read).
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
#include "layout/captures.h"
#include "measures/compare.h"
#include "native/frame_bands.h"
#include "inspection/inspect.h"
#include "platform.h"
#include "read_dimension.h"
#include "reports/reports.h"
#include "inspection/suggest_sizes.h"

namespace {

[[noreturn]] void wrong(const std::string& why) {
    fprintf(stderr, "uyvyprobe: %s\n%s", why.c_str(), probe_usage);
    exit(2);
}

[[noreturn]] void trouble(const std::string& why) {
    fprintf(stderr, "uyvyprobe: %s\n", why.c_str());
    exit(2);
}

// Width and height, read as uyvy2ppm reads them; the frame's bytes.
size_t frame_size(const probe_options& o, int& width, int& height) {
    width = read_dimension(o.operands[0].c_str());
    height = read_dimension(o.operands[1].c_str());
    if (width <= 0 || height <= 0) wrong("the width and height must be positive");
    if (width % 2 != 0)
        trouble("Number of columns (" + std::to_string(width) +
                ") is odd.  A YUV image must have an even number of columns.");
    const unsigned long long bytes = 2ULL * static_cast<unsigned>(width) * static_cast<unsigned>(height);
    if (bytes > SIZE_MAX / 2) trouble(std::to_string(width) + " x " + std::to_string(height) + " is too large here");
    return static_cast<size_t>(bytes);
}

// The frames --frames asks for: 0 for all from the first.
long long frames_asked(const probe_options& o) { return o.last == 0 ? 0 : o.last - o.first + 1; }

capture open_or_fail(const std::string& path) {
    capture c;
    if (!open_capture(path.c_str(), c)) trouble("cannot open " + path + ": " + strerror(errno));
    return c;
}

void check_read(const capture& c) {
    if (c.error != 0) trouble("cannot read " + c.name + ": " + strerror(c.error));
}

// The frames of a capture at this size: ceil for a file, what was read of a
// pipe that ended, -1 otherwise; and the converter's report of a file that
// is not whole frames.
long long frames_of(const capture& c, size_t frame_bytes) {
    if (c.size < 0) return c.ended ? c.frames_read : -1;
    return (c.size + static_cast<long long>(frame_bytes) - 1) / static_cast<long long>(frame_bytes);
}

void report_part_frame(const capture& c, size_t frame_bytes, std::string& extra, const char* key) {
    const bool whole = c.size < 0 || c.size % static_cast<long long>(frame_bytes) == 0;
    if (!whole)
        fprintf(stderr, "uyvyprobe: %s holds %lld bytes, not a whole number of frames of %zu bytes: the width or "
                        "height may be wrong\n",
                c.name.c_str(), c.size, frame_bytes);
    extra += std::string(", \"whole_frames_") + key + "\": " + (whole ? "true" : "false");
}

// Opens a stats file for writing; null when none is asked for.
FILE* open_log(const std::string& path) {
    FILE* log = nullptr;
    if (!path.empty() && (log = fopen(path.c_str(), "w")) == nullptr)
        trouble("cannot write " + path + ": " + strerror(errno));
    return log;
}

void close_log(FILE* log, const std::string& path) {
    if (log != nullptr && fclose(log) != 0) trouble("cannot write " + path + ": " + strerror(errno));
}

bool fails(const threshold& t, const frame_difference& d) {
    if (t.kind == limit_kind::min_ssim) {
        const double value = ssim_of(d.ssim, t.channel);
        return !std::isnan(value) && value < t.limit;
    }
    const channel_difference& c = channel_of(d, t.channel);
    return t.kind == limit_kind::min_psnr ? psnr(c) < t.limit : c.largest > t.limit;
}

// Frames of a capture from `from` (from 1) to `to` (0: its end), of the
// `frames` it holds (-1 when not known, giving -1).
long long frames_between(long long frames, long long from, long long to) {
    if (frames < 0) return -1;
    const long long end = to == 0 ? frames : std::min(to, frames);
    return std::max(0LL, end - std::max(from, 1LL) + 1);
}

int compare_command(const probe_options& o) {
    int width = 0, height = 0;
    const size_t frame_bytes = frame_size(o, width, height);
    const frame_region region = region_in_frame(o.region, width, height);
    if (region.width == 0) wrong("the region lies outside the frame");
    capture a = open_or_fail(o.operands[2]), b = open_or_fail(o.operands[3]);
    FILE* log = open_log(o.stats_file);
    FILE* ssim_log = open_log(o.ssim_stats_file);
    // A's frame n against B's frame n + offset: A's frames before B's first
    // have no partner.
    const long long first = std::max(o.first, 1 - o.offset);
    const long long frames = o.last == 0 ? 0 : o.last - first + 1;  // 0: to the end
    const bool any = o.last == 0 || frames > 0;
    if (any && (!skip_frames(a, frame_bytes, first - 1) || !skip_frames(b, frame_bytes, first + o.offset - 1))) {
        check_read(a);
        check_read(b);
    }
    comparison_summary summary;
    if (o.format == output::csv) fputs(comparison_csv_header(o.ssim).c_str(), stdout);
    if (o.format == output::table) {
        printf("%6s %8s %8s %8s %8s %8s %8s  %5s %5s %5s %5s %5s %5s %10s", "frame", "psnr_y", "psnr_cb", "psnr_cr",
               "psnr_r", "psnr_g", "psnr_b", "max_y", "max_cb", "max_cr", "max_r", "max_g", "max_b", "differing");
        printf(o.ssim ? "  %8s %8s %8s %8s\n" : "\n", "ssim_y", "ssim_cb", "ssim_cr", "ssim_all");
    }
    // Each band's figures go to its frame's; a frame done is reported.
    frame_difference sums[band_frame_slots];
    for (frame_difference& d : sums) d = no_difference();
    std::mutex sums_lock;
    const band_work work = [&](const frame_band& band) {
        frame_difference d = no_difference();
        if (!add_band_difference(band.bytes[0], band.bytes[1], width, region, band.first_row, band.rows,
                                 std::min(band.delivered[0], band.delivered[1]), d))
            return false;
        if (o.ssim && !add_band_ssim(band.bytes[0], band.bytes[1], width, region, band.first_row, band.rows, d.ssim))
            return false;
        std::lock_guard<std::mutex> lock(sums_lock);
        add_difference(sums[band.slot], d);
        return true;
    };
    const frame_done done = [&](long long frame, int slot, const size_t*) {
        frame_difference d;
        {
            std::lock_guard<std::mutex> lock(sums_lock);
            d = sums[slot];
            sums[slot] = no_difference();
        }
        d.with_ssim = o.ssim;
        const long long n = first + frame;
        add_to_summary(summary, n, d);
        bool failed = false;
        for (const threshold& t : o.thresholds) failed = failed || fails(t, d);
        if (failed) summary.failed.push_back(n);
        if (log != nullptr) fputs(psnr_log_line(n, d).c_str(), log);
        if (ssim_log != nullptr) fputs(ssim_log_line(n, d.ssim).c_str(), ssim_log);
        if (o.format == output::json) printf("%s\n", comparison_json(n, d).c_str());
        else if (o.format == output::csv) fputs(comparison_csv_row(n, d).c_str(), stdout);
        else {
            printf("%6lld", n);
            for (int c = 0; c < channel_count; ++c) printf(" %8s", decibels_text(psnr(channel_of(d, c))).c_str());
            printf(" ");
            for (int c = 0; c < channel_count; ++c) printf(" %5d", channel_of(d, c).largest);
            printf(" %10llu", static_cast<unsigned long long>(d.differing_pixels));
            if (o.ssim) {
                printf(" ");
                for (int i = 0; i < 4; ++i) printf(" %8.6f", ssim_of(d.ssim, i));
            }
            printf("%s\n", failed ? "  failed" : "");
        }
    };
    capture* const both[2] = {&a, &b};
    if (any && !stream_bands(both, 2, width, height, frames, o.ssim ? ssim_rows_before : 0, work, done)) {
        check_read(a);
        check_read(b);
        trouble("out of memory");
    }
    // What the frames left uncompared say: each capture's length, and the
    // frames in the range asked for that had no partner.
    const long long frames_a = frames_of(a, frame_bytes), frames_b = frames_of(b, frame_bytes);
    std::string extra;
    report_part_frame(a, frame_bytes, extra, "a");
    report_part_frame(b, frame_bytes, extra, "b");
    if (o.offset == 0 && frames_a >= 0 && frames_b >= 0 && frames_a != frames_b)
        fprintf(stderr, "uyvyprobe: %s has %lld frames, %s %lld: only the frames both have are compared\n",
                a.name.c_str(), frames_a, b.name.c_str(), frames_b);
    const long long in_a = frames_between(frames_a, o.first, o.last);
    // B's frames in the range, A's moved by the offset; all of them when
    // the range is all of A.
    const long long in_b =
        frames_between(frames_b, o.first == 1 ? 1 : o.first + o.offset, o.last == 0 ? 0 : o.last + o.offset);
    const auto unpaired = [&](long long in_range) {
        return in_range < 0 ? std::string("null") : std::to_string(std::max(0LL, in_range - summary.frames));
    };
    extra += ", \"offset\": " + std::to_string(o.offset) + ", \"without_partner\": {\"a\": " + unpaired(in_a) +
             ", \"b\": " + unpaired(in_b) + "}";
    if (o.offset != 0 && in_a > summary.frames)
        fprintf(stderr, "uyvyprobe: %lld of %s's frames have no partner in %s at offset %lld\n", in_a - summary.frames,
                a.name.c_str(), b.name.c_str(), o.offset);
    close_log(log, o.stats_file);
    close_log(ssim_log, o.ssim_stats_file);
    if (o.format == output::json) printf("%s\n", summary_json(summary, frames_a, frames_b, extra).c_str());
    else if (o.format == output::table) {
        printf("%lld frames compared", summary.frames);
        if (o.offset != 0) printf(" (B's frame n %+lld against A's frame n)", o.offset);
        printf("; pooled PSNR:");
        for (int c = 0; c < channel_count; ++c)
            printf(" %s %s", channel_names[c], decibels_text(psnr(summary.pooled[c])).c_str());
        if (summary.with_ssim && summary.ssim_frames[3] > 0)
            printf("; mean SSIM: all %.6f", summary.ssim_total[3] / static_cast<double>(summary.ssim_frames[3]));
        printf("\n");
    }
    if (!summary.failed.empty()) {
        fprintf(stderr, "uyvyprobe: %zu frame%s failed:", summary.failed.size(), summary.failed.size() == 1 ? "" : "s");
        for (long long n : summary.failed) fprintf(stderr, " %lld", n);
        fprintf(stderr, "\n");
    }
    close_capture(a);
    close_capture(b);
    if (fflush(stdout) != 0 || ferror(stdout)) trouble(std::string("cannot write the output: ") + strerror(errno));
    return summary.failed.empty() ? 0 : 1;
}

int stats_command(const probe_options& o) {
    int width = 0, height = 0;
    const size_t frame_bytes = frame_size(o, width, height);
    const frame_region region = region_in_frame(o.region, width, height);
    if (region.width == 0) wrong("the region lies outside the frame");
    capture c = open_or_fail(o.operands[2]);
    if (o.first > 1 && !skip_frames(c, frame_bytes, o.first - 1)) check_read(c);
    long long frames = 0;
    if (o.format == output::csv) fputs(statistics_csv_header, stdout);
    if (o.format == output::table)
        printf("%6s %13s %13s %13s %8s %8s\n", "frame", "y min max", "cb min max", "cr min max", "limited", "gamut");
    statistics_sums sums[band_frame_slots];
    for (statistics_sums& f : sums) f = no_statistics_sums();
    std::mutex sums_lock;
    const band_work work = [&](const frame_band& band) {
        statistics_sums f = no_statistics_sums();
        add_band_statistics(band.bytes[0], band.delivered[0], width, region, band.first_row, band.rows, f);
        std::lock_guard<std::mutex> lock(sums_lock);
        add_statistics(sums[band.slot], f);
        return true;
    };
    const frame_done done = [&](long long frame, int slot, const size_t*) {
        frame_statistics s;
        {
            std::lock_guard<std::mutex> lock(sums_lock);
            s = statistics_of(sums[slot], region);
            sums[slot] = no_statistics_sums();
        }
        const long long n = o.first + frame;
        ++frames;
        if (o.format == output::json) printf("%s\n", with_frame(n, statistics_json(s)).c_str());
        else if (o.format == output::csv) fputs(statistics_csv_row(n, s).c_str(), stdout);
        else {
            printf("%6lld", n);
            for (const level_figures& l : s.levels) printf("  %5d %5d", l.min, l.max);
            printf(" %8llu %8llu\n", static_cast<unsigned long long>(s.clipped_pixels),
                   static_cast<unsigned long long>(s.out_of_gamut_pixels));
        }
    };
    capture* const one[1] = {&c};
    if (!stream_bands(one, 1, width, height, frames_asked(o), 0, work, done)) {
        check_read(c);
        trouble("out of memory");
    }
    std::string extra;
    report_part_frame(c, frame_bytes, extra, "file");
    const long long in_file = frames_of(c, frame_bytes);
    if (o.format == output::json)
        printf("{\"summary\": {\"frames\": %lld, \"frames_in_file\": %s%s}}\n", frames,
               in_file < 0 ? "null" : std::to_string(in_file).c_str(), extra.c_str());
    close_capture(c);
    if (fflush(stdout) != 0 || ferror(stdout)) trouble(std::string("cannot write the output: ") + strerror(errno));
    return 0;
}

// The file's name without its folders, as the page knows it.
std::string base_name(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int sizes_command(const probe_options& o) {
    if (o.operands[0] == "-") wrong("sizes needs a file it can read here and there, not standard input");
    capture c = open_or_fail(o.operands[0]);
    if (c.size < 0) trouble(c.name + " is not a regular file");
    const auto read_at = [&](long long at, size_t bytes, uint8_t* out) {
        if (!seek_capture(c, at) || fread(out, 1, bytes, c.file) != bytes)
            trouble("cannot read " + c.name + ": " + strerror(errno));
    };
    std::vector<uint8_t> head(static_cast<size_t>(std::min<long long>(c.size, static_cast<long long>(suggest_head_bytes))));
    read_at(0, head.size(), head.data());
    const std::string name = base_name(o.operands[0]);
    const std::vector<byte_range> ranges = size_probes(name, c.size, head.data(), head.size());
    std::vector<uint8_t> probes;
    for (const byte_range& r : ranges) {
        const size_t at = probes.size();
        probes.resize(at + r.bytes);
        read_at(r.offset, r.bytes, probes.data() + at);
    }
    const size_ranking ranking = suggest_sizes(name, c.size, head.data(), head.size(), probes.data(), probes.size(), 8);
    close_capture(c);
    if (o.format == output::json) {
        std::string out = "{\"sizes\": [";
        for (size_t i = 0; i < ranking.sizes.size(); ++i) {
            const size_suggestion& s = ranking.sizes[i];
            const long long frame = 2LL * s.width * s.height;
            out += std::string(i ? ", " : "") + "{\"width\": " + std::to_string(s.width) + ", \"height\": " +
                   std::to_string(s.height) + ", \"frames\": " + std::to_string((c.size + frame - 1) / frame) + "}";
        }
        printf("%s], \"guess\": %s}\n", out.c_str(), ranking.guess ? "true" : "false");
    } else {
        for (const size_suggestion& s : ranking.sizes) {
            const long long frame = 2LL * s.width * s.height;
            printf("%d x %d  %lld frames\n", s.width, s.height, (c.size + frame - 1) / frame);
        }
        if (ranking.guess) printf("a guess: nothing in the file tells these sizes apart\n");
    }
    return 0;
}

// A name as one shell word.
std::string shell_word(const std::string& name) {
    std::string out = "'";
    for (const char ch : name) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

int order_command(const probe_options& o) {
    int width = 0, height = 0;
    const size_t frame_bytes = frame_size(o, width, height);
    capture c = open_or_fail(o.operands[2]);
    if (o.first > 1 && !skip_frames(c, frame_bytes, o.first - 1)) check_read(c);
    std::vector<uint8_t> frame;
    const size_t delivered = read_frame(c, frame_bytes, frame);
    check_read(c);
    close_capture(c);
    const char* order = byte_order_name(diagnose_byte_order(frame.data(), delivered, 2 * static_cast<size_t>(width)));
    std::string fix;
    if (strcmp(order, "y-first") == 0) {
        const std::string path = o.operands[2];
        const size_t dot = path.find_last_of('.'), slash = path.find_last_of("/\\");
        const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
        fix = path == "-" ? "dd conv=swab" : "dd conv=swab if=" + shell_word(path) + " of=" + shell_word(stem + "_swab.uyvy");
    }
    if (o.format == output::json)
        printf("{\"order\": \"%s\", \"fix\": %s}\n", order, fix.empty() ? "null" : json_string(fix).c_str());
    else
        printf("order: %s\n%s%s%s", order, fix.empty() ? "" : "fix: ", fix.c_str(), fix.empty() ? "" : "\n");
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    pm_prepare_standard_streams();
    pm_arguments_as_utf8(argc, argv);
    probe_options o;
    std::string error;
    if (!parse_probe_arguments(std::vector<std::string>(argv + 1, argv + argc), o, error)) wrong(error);
    if (o.help) {
        fputs(probe_usage, stdout);
        return 0;
    }
    if (o.version) {
        printf("uyvyprobe %s\n", UYVY2PPM_VERSION);
        return 0;
    }
    if (o.command == "compare") return compare_command(o);
    if (o.command == "stats") return stats_command(o);
    if (o.command == "sizes") return sizes_command(o);
    return order_command(o);
}
