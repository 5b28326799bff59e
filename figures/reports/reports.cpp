// The command line's reports (see reports.h).
#include "reports/reports.h"

#include "tolvex.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>

// Formats measured figures as text: ffmpeg-style log lines, CSV, JSON and tables. Each function
// returns a string and leaves the writing to its caller. For a comparison, add_to_summary is
// called once a frame to gather totals and least values in a comparison_summary, which
// summary_json and summary_table read afterwards. A figure that does not exist is kept apart from
// a zero: it becomes null in JSON, an empty field in CSV and a dash in the tables.
std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        // Where char is signed, a byte above 0x7F would be negative and pass the test for control
        // characters below. As unsigned it goes through unchanged, which keeps UTF-8 text whole.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string with_frame(long long frame, const std::string& object) {
    // The object's opening brace is dropped and replaced, so it must start with one and have at
    // least one member: {"a": 1} for frame 3 becomes {"frame": 3, "a": 1}.
    return "{\"frame\": " + std::to_string(frame) + ", " + object.substr(1);
}

namespace {

double mse(uint64_t squared, uint64_t samples) {
    // A plane without samples counts as no error, where 0/0 would give NaN.
    return samples == 0 ? 0 : static_cast<double>(squared) / static_cast<double>(samples);
}

}  // namespace

std::string psnr_log_line(long long frame, const frame_difference& d) {
    // The planes the frames have: grey's Y alone.
    const channel_difference* all[3] = {&d.y, &d.cb, &d.cr};
    const char* const names[3] = {"y", "u", "v"};
    const int planes = d.sampling.components;
    uint64_t squared = 0, samples = 0;
    for (int i = 0; i < planes; ++i) {
        squared += all[i]->squared;
        samples += all[i]->samples;
    }
    // Errors and samples are added before dividing, so larger planes weigh more. With squared
    // errors 16, 4 and 4 over 8, 4 and 4 samples the average is 24/16 = 1.5, not the 1.33 that the
    // mean of the three plane figures would give.
    const double average = mse(squared, samples);
    // Y's peak serves for every plane and for the average, as they share one depth.
    const int peak = channel_peak(d, 0);
    std::string line = "n:" + std::to_string(frame) + " mse_avg:" + decibels_text(average);
    for (int i = 0; i < planes; ++i)
        line += std::string(" mse_") + names[i] + ":" + decibels_text(mse(all[i]->squared, all[i]->samples));
    line += " psnr_avg:" + decibels_text(psnr_of_mse(average, peak));
    for (int i = 0; i < planes; ++i)
        line += std::string(" psnr_") + names[i] + ":" +
                decibels_text(psnr_of_mse(mse(all[i]->squared, all[i]->samples), peak));
    return line + " \n";
}

// Only 3 means All; anything else goes to plane_ssim as a plane index, so callers keep to 0 to 3.
double ssim_of(const ssim_sums& s, int which) { return which == 3 ? all_ssim(s) : plane_ssim(s, which); }

std::string ssim_log_line(long long frame, const ssim_sums& s) {
    static const char* const names[4] = {"Y", "U", "V", "All"};
    std::string line = "n:" + std::to_string(frame);
    char text[48];
    for (int i = 0; i < 4; ++i) {
        // Only U and V can be left out. The test stops at index 2, so All is never looked up among
        // the planes' sample counts.
        if ((i == 1 || i == 2) && s.samples[i] == 0) continue;  // a plane the frames do not have (grey's)
        snprintf(text, sizeof text, " %s:%f", names[i], ssim_of(s, i));
        line += text;
    }
    // Taken from the unrounded SSIM, so a frame printed as 1.000000 can still have a finite dB.
    const double db = ssim_decibels(all_ssim(s));
    if (std::isinf(db)) snprintf(text, sizeof text, " (inf)\n");
    else snprintf(text, sizeof text, " (%f)\n", db);
    return line + text;
}

// The row function fills these 35 columns by position alone, so a column added or moved here must
// change there too.
const char statistics_csv_header[] =
    "frame,x,y,width,height,y_min,y_max,y_mean,cb_min,cb_max,cb_mean,cr_min,cr_max,cr_mean,below_y,below_cb,below_cr,"
    "above_y,above_cb,above_cr,clipped_pixels,clipped_r_low,clipped_r_high,clipped_g_low,clipped_g_high,"
    "clipped_b_low,clipped_b_high,out_of_gamut_pixels,gamut_r_low,gamut_r_high,gamut_g_low,gamut_g_high,"
    "gamut_b_low,gamut_b_high,short\n";

std::string statistics_csv_row(long long frame, const frame_statistics& s) {
    std::string row = std::to_string(frame);
    for (int v : {s.region.x, s.region.y, s.region.width, s.region.height}) row += "," + std::to_string(v);
    for (const level_figures& l : s.levels) {
        if (l.count == 0) {
            // Three empty fields stand for min, max and mean, so the columns after them stay in
            // place.
            row += ",,,";
            continue;
        }
        char mean[32];
        snprintf(mean, sizeof mean, "%.2f", static_cast<double>(l.sum) / static_cast<double>(l.count));
        row += "," + std::to_string(l.min) + "," + std::to_string(l.max) + "," + mean;
    }
    for (uint64_t v : s.below) row += "," + std::to_string(v);
    for (uint64_t v : s.above) row += "," + std::to_string(v);
    row += "," + std::to_string(s.clipped_pixels);
    // Low and high alternate channel by channel, in the header's order: r_low, r_high, g_low and
    // so on.
    for (int c = 0; c < 3; ++c) row += "," + std::to_string(s.low[c]) + "," + std::to_string(s.high[c]);
    row += "," + std::to_string(s.out_of_gamut_pixels);
    for (int c = 0; c < 3; ++c) row += "," + std::to_string(s.gamut_low[c]) + "," + std::to_string(s.gamut_high[c]);
    return row + (s.cut_short ? ",true\n" : ",false\n");
}

comparison_summary::comparison_summary() {
    // Infinity is only a starting value. Whether a least was ever found is told by least_frame,
    // where 0 means none.
    for (double& l : least) l = std::numeric_limits<double>::infinity();
}

// Adds one frame's figures to the running totals. Frame numbers must start from 1, because 0 in
// least_frame and least_ssim_frame means that no frame has been recorded. The list of failed
// frames is not touched here; the caller fills it.
void add_to_summary(comparison_summary& s, long long frame, const frame_difference& d) {
    // The first frame settles the depths and formats for the whole comparison; later frames are
    // taken to share them. This has to run before the count goes up.
    if (s.frames == 0) {
        s.depth = d.depth;
        s.format_a = d.format_a;
        s.format_b = d.format_b;
        s.depth_a = format_depth(d.format_a);
        s.depth_b = format_depth(d.format_b);
    }
    ++s.frames;
    if (d.cut_short) s.cut_short.push_back(frame);
    s.with_ssim = s.with_ssim || d.with_ssim;
    for (int i = 0; d.with_ssim && i < 4; ++i) {
        const double value = ssim_of(d.ssim, i);
        // A plane without an SSIM is neither added nor counted, so the mean later divides by the
        // frames that had a value, and NaN cannot spread into the total.
        if (std::isnan(value)) continue;
        s.ssim_total[i] += value;
        ++s.ssim_frames[i];
        // The strict comparison keeps the earliest of equal frames: 0.98, 0.95, 0.95 in frames 1
        // to 3 leaves 0.95 at frame 2.
        if (s.least_ssim_frame[i] == 0 || value < s.least_ssim[i]) {
            s.least_ssim[i] = value;
            s.least_ssim_frame[i] = frame;
        }
    }
    for (int c = 0; c < channel_count; ++c) {
        const channel_difference& one = channel_of(d, c);
        // Squared errors are pooled, not decibels, so one frame with an infinite PSNR does not
        // make the whole result infinite. Two frames of equal size with mean squared errors 1 and
        // 3 pool to 2.
        s.pooled[c].squared += one.squared;
        s.pooled[c].samples += one.samples;
        s.pooled[c].largest = std::max(s.pooled[c].largest, one.largest);
        const double value = channel_psnr(d, c);
        if (std::isnan(value)) continue;
        // The test for 0 is needed even though least starts at infinity: an infinite PSNR is not
        // less than infinity, so without it a run of identical frames would record no least frame
        // at all.
        if (s.least_frame[c] == 0 || value < s.least[c]) {
            s.least[c] = value;
            s.least_frame[c] = frame;
        }
    }
}

namespace {
// The first three channels are measured in codes of the compared depth, so 10 bits give a peak of
// 1023. The others are measured against 255 whatever the depth.
int summary_peak(const comparison_summary& s, int channel) { return channel < 3 ? (1 << s.depth) - 1 : 255; }
}  // namespace

namespace {
std::string frame_list(const std::vector<long long>& frames) {
    std::string out = "[";
    for (size_t i = 0; i < frames.size(); ++i) out += (i ? ", " : "") + std::to_string(frames[i]);
    return out + "]";
}
// A pooled channel's PSNR: NaN where nothing of it was compared.
double pooled_psnr(const comparison_summary& s, int c) {
    // NaN keeps a channel that was never compared apart from one that was equal throughout, whose
    // PSNR is infinite.
    if (s.pooled[c].samples == 0) return std::numeric_limits<double>::quiet_NaN();
    return psnr(s.pooled[c], summary_peak(s, c));
}
}  // namespace

std::string summary_json(const comparison_summary& s, long long frames_a, long long frames_b,
                         const std::string& extra) {
    const auto count = [](long long n) { return n < 0 ? std::string("null") : std::to_string(n); };
    std::string out = "{\"summary\": {\"frames_compared\": " + std::to_string(s.frames) +
                      ", \"frames_a\": " + count(frames_a) + ", \"frames_b\": " + count(frames_b) + ", \"psnr\": {";
    for (int c = 0; c < channel_count; ++c)
        out += std::string(c ? ", " : "") + "\"" + channel_names[c] + "\": " + decibels_json(pooled_psnr(s, c));
    out += "}, \"least_psnr\": {";
    for (int c = 0; c < channel_count; ++c) {
        out += std::string(c ? ", " : "") + "\"" + channel_names[c] + "\": ";
        // With no frame recorded, least still holds its starting infinity, which must not be
        // reported as a figure.
        out += s.least_frame[c] == 0 ? "null"
                                     : "{\"psnr\": " + decibels_json(s.least[c]) +
                                           ", \"frame\": " + std::to_string(s.least_frame[c]) + "}";
    }
    out += "}, \"failed\": " + frame_list(s.failed) + ", \"short\": " + frame_list(s.cut_short);
    if (s.with_ssim) {
        static const char* const names[4] = {"y", "cb", "cr", "all"};
        const auto six = [](double v) {
            char text[32];
            snprintf(text, sizeof text, "%.6f", v);
            return std::string(text);
        };
        out += ", \"ssim\": {";
        // Each mean divides by its own count of frames, not by the number compared: a total of 1.9
        // over 2 frames gives 0.950000.
        for (int i = 0; i < 4; ++i)
            out += std::string(i ? ", " : "") + "\"" + names[i] + "\": " +
                   (s.ssim_frames[i] == 0 ? "null" : six(s.ssim_total[i] / static_cast<double>(s.ssim_frames[i])));
        out += "}, \"least_ssim\": {";
        for (int i = 0; i < 4; ++i)
            out += std::string(i ? ", " : "") + "\"" + names[i] + "\": " +
                   (s.least_ssim_frame[i] == 0 ? "null"
                                               : "{\"ssim\": " + six(s.least_ssim[i]) +
                                                     ", \"frame\": " + std::to_string(s.least_ssim_frame[i]) + "}");
        out += "}";
    }
    out += ", \"format\": \"" + std::string(format_name(s.format_a)) + "\"";
    if (s.format_b != s.format_a) out += ", \"format_b\": \"" + std::string(format_name(s.format_b)) + "\"";
    out += ", \"depth\": " + std::to_string(s.depth);
    // The lower depth is the one shifted, by the difference: 8-bit A against 10-bit B gives {"a":
    // 2}.
    if (s.depth_a != s.depth_b)
        out += std::string(", \"shifted\": {\"") + (s.depth_a < s.depth_b ? "a" : "b") +
               "\": " + std::to_string(std::abs(s.depth_a - s.depth_b)) + "}";
    // The extra text is put in as it stands, so it must be empty or begin with a comma and a
    // space, as the text of captures_json does. The two braces close the summary and the object
    // around it.
    return out + extra + "}}";
}

std::string statistics_summary_json(long long frames, long long frames_in_file, bool whole,
                                    const std::vector<long long>& cut_short, const frame_layout& l) {
    return "{\"summary\": {\"frames\": " + std::to_string(frames) + ", \"frames_in_file\": " +
           (frames_in_file < 0 ? std::string("null") : std::to_string(frames_in_file)) +
           ", \"whole_frames_file\": " + (whole ? "true" : "false") + ", \"short\": " + frame_list(cut_short) +
           ", \"format\": \"" + format_name(l.format) + "\", \"depth\": " + std::to_string(l.depth) + "}}";
}

std::string unpaired_json(const unpaired_frames& u) {
    const auto count = [](long long n) { return n < 0 ? std::string("null") : std::to_string(n); };
    return "{\"a\": " + count(u.a) + ", \"b\": " + count(u.b) + "}";
}

std::string captures_json(bool whole_a, bool whole_b, long long offset, const unpaired_frames& u,
                          const unpaired_frames& missing) {
    const auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    // This is a run of members with a leading comma, not an object: it is valid only after another
    // member.
    return ", \"whole_frames_a\": " + flag(whole_a) + ", \"whole_frames_b\": " + flag(whole_b) +
           ", \"offset\": " + std::to_string(offset) + ", \"without_partner\": " + unpaired_json(u) +
           ", \"missing\": " + unpaired_json(missing);
}

namespace {

std::string formatted(const char* format, ...) PM_PRINTF(1, 2);
std::string formatted(const char* format, ...) {
    // Text beyond 511 characters is cut off without notice, so long lines are built from several
    // short calls, and text of unbounded length, such as a path, is joined as a std::string
    // instead.
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace

std::string comparison_table_header(bool with_ssim) {
    // The widths here must agree with those in comparison_table_row, or the columns drift apart.
    return formatted("%6s %8s %8s %8s %8s %8s %8s  %5s %5s %5s %5s %5s %5s %10s", "frame", "psnr_y", "psnr_cb",
                     "psnr_cr", "psnr_r", "psnr_g", "psnr_b", "max_y", "max_cb", "max_cr", "max_r", "max_g", "max_b",
                     "differing") +
           (with_ssim ? formatted("  %8s %8s %8s %8s\n", "ssim_y", "ssim_cb", "ssim_cr", "ssim_all") : "\n");
}

namespace {
// A figure of a table: "-" where there is none.
std::string or_dash(const std::string& text) { return text.empty() ? "-" : text; }
}  // namespace

std::string comparison_table_row(long long frame, const frame_difference& d, bool failed) {
    std::string row = formatted("%6lld", frame);
    for (int c = 0; c < channel_count; ++c)
        row += formatted(" %8s", or_dash(decibels_text(channel_psnr(d, c))).c_str());
    // This extra space, with the one that starts each column, makes the wider gap the header has
    // before max_y.
    row += " ";
    // The string made by to_string lives until the whole statement ends, so its c_str() is still
    // valid inside formatted.
    for (int c = 0; c < channel_count; ++c)
        row += formatted(" %5s", channel_of(d, c).samples == 0 ? "-" : std::to_string(channel_of(d, c).largest).c_str());
    row += formatted(" %10llu", static_cast<unsigned long long>(d.differing_pixels));
    if (d.with_ssim) {
        row += " ";
        for (int i = 0; i < 4; ++i) {
            const double value = ssim_of(d.ssim, i);
            row += std::isnan(value) ? formatted(" %8s", "-") : formatted(" %8.6f", value);
        }
    }
    // A frame can carry both marks, short before failed. The last choice also supplies the
    // newline.
    return row + (d.cut_short ? "  short" : "") + (failed ? "  failed\n" : "\n");
}

std::string summary_table(const comparison_summary& s, long long offset) {
    std::string line = formatted("%lld frames compared", s.frames);
    // The sign is always printed, so an offset of 2 reads "B's frame n +2" and one of -2 reads "n
    // -2".
    if (offset != 0) line += formatted(" (B's frame n %+lld against A's frame n)", offset);
    if (s.depth_a != s.depth_b)
        line += formatted(" (%s's %d-bit samples shifted left by %d bits)", s.depth_a < s.depth_b ? "A" : "B",
                          std::min(s.depth_a, s.depth_b), std::abs(s.depth_a - s.depth_b));
    line += "; pooled PSNR:";
    for (int c = 0; c < channel_count; ++c)
        line += formatted(" %s %s", channel_names[c], or_dash(decibels_text(pooled_psnr(s, c))).c_str());
    // The count is tested first because it is the divisor; with no frame that had an overall SSIM
    // the figure is left out.
    if (s.with_ssim && s.ssim_frames[3] > 0)
        line += formatted("; mean SSIM: all %.6f", s.ssim_total[3] / static_cast<double>(s.ssim_frames[3]));
    if (!s.cut_short.empty()) line += formatted("; %zu cut short", s.cut_short.size());
    return line + "\n";
}

std::string statistics_table_header() {
    return formatted("%6s %13s %13s %13s %8s %8s\n", "frame", "y min max", "cb min max", "cr min max", "limited",
                     "gamut");
}

std::string statistics_table_row(long long frame, const frame_statistics& s) {
    std::string row = formatted("%6lld", frame);
    // Min and max mean nothing without samples, so dashes of the same width take their place.
    for (const level_figures& l : s.levels)
        row += l.count == 0 ? formatted("  %5s %5s", "-", "-") : formatted("  %5d %5d", l.min, l.max);
    return row + formatted(" %8llu %8llu\n", static_cast<unsigned long long>(s.clipped_pixels),
                           static_cast<unsigned long long>(s.out_of_gamut_pixels));
}

std::string order_answer_json(const order_answer& a, pixel_format read_as, const std::string& path) {
    const order_fix f = fix_of_order(a.order, a.certain, read_as, path);
    // An empty text means there is nothing to suggest and becomes null without quotes. Any other
    // is escaped, as it may contain quotes or backslashes.
    const auto text = [](const std::string& t) { return t.empty() ? std::string("null") : json_string(t); };
    return std::string("{\"order\": \"") + packed_order_name(a.order) + "\", \"certain\": " +
           (a.certain ? "true" : "false") + ", \"fix\": " + text(f.fix) + ", \"rewrite\": " + text(f.rewrite) +
           ", \"content\": " + text(a.not_packed != nullptr ? a.not_packed : "") + "}";
}

std::string order_answer_text(const order_answer& a, pixel_format read_as, const std::string& path) {
    const order_fix f = fix_of_order(a.order, a.certain, read_as, path);
    std::string out = std::string("order: ") + packed_order_name(a.order);
    // The note is for an order that was found but not settled. An unknown order makes no claim, so
    // it gets none.
    if (a.order != packed_order::unknown && !a.certain) out += " (a guess: Cb and Cr could not be told apart)";
    out += "\n";
    // The pointer is null when there is nothing to say of the content, and must be tested before
    // it is joined to a string.
    if (a.not_packed != nullptr)
        out += std::string("content: ") + a.not_packed + ", not 8-bit packed 4:2:2: no order to mend\n";
    if (!f.fix.empty()) out += "fix: " + f.fix + "\n";
    if (!f.rewrite.empty()) out += "rewrite: " + f.rewrite + "\n";
    return out;
}

std::string size_ranking_json(const size_ranking& r) {
    std::string out = "{\"sizes\": [";
    for (size_t i = 0; i < r.sizes.size(); ++i) {
        const size_suggestion& s = r.sizes[i];
        // "short" is derived from the missing bytes, so the two members cannot contradict each
        // other.
        out += std::string(i ? ", " : "") + "{\"format\": \"" + format_name(s.format) + "\", \"width\": " +
               std::to_string(s.width) + ", \"height\": " + std::to_string(s.height) +
               ", \"frames\": " + std::to_string(s.frames) + ", \"short\": " + (s.missing > 0 ? "true" : "false") +
               ", \"missing_bytes\": " + std::to_string(s.missing) + ", \"named\": " + (s.named ? "true" : "false") +
               "}";
    }
    return out + "], \"guess\": " + (r.guess ? "true" : "false") + ", \"certain\": " + (r.certain ? "true" : "false") +
           "}";
}

std::string size_ranking_text(const size_ranking& r) {
    // An empty list returns early with a plain message, so the closing note about guesses is never
    // printed without sizes above it.
    if (r.sizes.empty()) return "no frame size found: neither the name nor the content gives one\n";
    std::string out;
    for (size_t i = 0; i < r.sizes.size(); ++i) {
        const size_suggestion& s = r.sizes[i];
        std::string line = formatted("%-8s %d x %d  %lld frame%s", format_name(s.format), s.width, s.height, s.frames,
                                     s.frames == 1 ? "" : "s");
        if (s.missing > 0) line += formatted(", the last cut short by %lld bytes", s.missing);
        // Guess and certain belong to the ranking as a whole, so they are marked only on the first
        // line, the best suggestion.
        if (i == 0 && r.guess) line += "  (a guess)";
        if (i == 0 && r.certain) line += "  (its YUV4MPEG2 header)";
        out += line + "\n";
    }
    if (r.guess) out += "a guess: nothing in the file tells these apart\n";
    return out;
}
