// The figures as the command line reports them: ffmpeg's psnr log lines,
// the statistics as CSV, the pooled figures of a whole comparison, and
// JSON text.
#ifndef REPORTS_H
#define REPORTS_H

#include <string>
#include <vector>

#include "measures/compare.h"
#include "measures/pairing.h"
#include "frame_layout.h"
#include "inspection/byte_order.h"
#include "inspection/inspect.h"
#include "inspection/capture_order.h"
#include "inspection/suggest_sizes.h"

// A text as a JSON string, quotes included.
std::string json_string(const std::string& text);

// A JSON object of the figures of frame n: "frame" first, then its own.
std::string with_frame(long long frame, const std::string& object);

// The line that ffmpeg's psnr filter writes to its stats file for frame n:
// "n:N mse_avg:… mse_y:… mse_u:… mse_v:… psnr_avg:… psnr_y:… psnr_u:…
// psnr_v:… ", U and V being Cb and Cr, two decimals, inf for equal planes,
// the average weighted by each plane's samples, the squared errors in the
// codes of the depth compared and the peak 2^depth - 1. With its newline.
std::string psnr_log_line(long long frame, const frame_difference& d);

// The line that ffmpeg's ssim filter writes to its stats file for frame n:
// "n:N Y:… U:… V:… All:… (dB)", six decimals, U and V being Cb and Cr,
// the dB "inf" for equal frames. With its newline.
std::string ssim_log_line(long long frame, const ssim_sums& s);

// The SSIM of Y, Cb, Cr and All (as ssim_json names them: 0 to 3).
double ssim_of(const ssim_sums& s, int which);

// The statistics of a frame as a CSV row, after the header.
extern const char statistics_csv_header[];
std::string statistics_csv_row(long long frame, const frame_statistics& s);

// A whole comparison: the squared differences of every frame pooled (the
// PSNR of each channel over all frames, as ffmpeg's average is), the least
// PSNR of each channel and its frame, the frames that failed a threshold.
struct comparison_summary {
    long long frames = 0;
    // What was compared (see frame_difference), from the first frame.
    int depth = 8, depth_a = 8, depth_b = 8;
    pixel_format format_a = pixel_format::uyvy, format_b = pixel_format::uyvy;
    channel_difference pooled[channel_count] = {};
    double least[channel_count];
    long long least_frame[channel_count] = {};
    std::vector<long long> failed;
    std::vector<long long> cut_short;  // frames of either capture cut short
    // The SSIM of Y, Cb, Cr and All where it was asked for: the frames'
    // added up, with the number added, and the least and its frame.
    bool with_ssim = false;
    double ssim_total[4] = {}, least_ssim[4] = {};
    long long ssim_frames[4] = {}, least_ssim_frame[4] = {};
    comparison_summary();
};
void add_to_summary(comparison_summary& s, long long frame, const frame_difference& d);

// {"summary": {"frames_compared", "frames_a", "frames_b", "psnr": {…},
// "least_psnr": {"y": {"psnr", "frame"}, …}, "failed": [frames], "short":
// [frames cut short], then
// where the SSIM was asked for "ssim": {"y", "cb", "cr", "all"} (the
// frames' mean) and "least_ssim": {"y": {"ssim", "frame"}, …}; what was
// compared: "format" (and "format_b" where B's differs), "depth", and
// where the depths differ "shifted": {"a" or "b": bits} (the lower one's
// samples shifted left to the higher); plus the extra members given (each
// "name": value)}}. Frame counts of -1 (a pipe
// not read to its end) are null.
std::string summary_json(const comparison_summary& s, long long frames_a, long long frames_b,
                         const std::string& extra);

// {"a": n, "b": n}, null for a count not known.
std::string unpaired_json(const unpaired_frames& u);

// What a comparison's summary says of the captures, as members to add to
// it: whether each holds whole frames, B's offset, the frames of each
// without a partner, and the frames at the end of one that the other
// lacks: ', "whole_frames_a": true, "whole_frames_b": true, "offset": 0,
// "without_partner": {"a": 0, "b": 0}, "missing": {"a": 0, "b": 0}'.
std::string captures_json(bool whole_a, bool whole_b, long long offset, const unpaired_frames& u,
                          const unpaired_frames& missing);

// The summary line of the statistics of a capture: {"summary": {"frames",
// "frames_in_file" (null when not known), "whole_frames_file", "short":
// [frames cut short], "format", "depth"}}.
std::string statistics_summary_json(long long frames, long long frames_in_file, bool whole,
                                    const std::vector<long long>& cut_short, const frame_layout& l);

// The command line's tables: a header line and a line a frame, for the
// comparison (a frame that failed a threshold marked so) and the
// statistics; the comparison's summary line.
std::string comparison_table_header(bool with_ssim);
std::string comparison_table_row(long long frame, const frame_difference& d, bool failed);
std::string summary_table(const comparison_summary& s, long long offset);
std::string statistics_table_header();
std::string statistics_table_row(long long frame, const frame_statistics& s);

// The order of a frame's bytes as the order command, the page and Python
// report it, for a file read as format `read_as`: {"order": name, "certain":
// bool, "fix": "--format NAME" or null, "rewrite": the command that
// rewrites it as UYVY or null, "content": what the bytes are instead of
// 8-bit packed 4:2:2, or null}; and the same as lines of text, a guess said.
std::string order_answer_json(const order_answer& a, pixel_format read_as, const std::string& path);
std::string order_answer_text(const order_answer& a, pixel_format read_as, const std::string& path);

// Size suggestions as the sizes command, the page and Python report them:
// {"sizes": [{"format", "width", "height", "frames", "short", "missing_bytes",
// "named"}, ...], "guess": bool, "certain": bool}, best first ("frames"
// counts a last frame cut short, which "short" says and "missing_bytes"
// measures; "named": the file's name gives the size; "certain": a
// YUV4MPEG2 header said it); and the same as lines of text, the first
// marked a guess or certain, a short last frame said on its line.
std::string size_ranking_json(const size_ranking& r);
std::string size_ranking_text(const size_ranking& r);

#endif
