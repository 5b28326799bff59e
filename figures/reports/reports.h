// The figures as the command line reports them: ffmpeg's psnr log lines,
// the statistics as CSV, the pooled figures of a whole comparison, and
// JSON text.
#ifndef REPORTS_H
#define REPORTS_H

#include <string>
#include <vector>

#include "measures/compare.h"
#include "inspection/inspect.h"

// A text as a JSON string, quotes included.
std::string json_string(const std::string& text);

// A JSON object of the figures of frame n: "frame" first, then its own.
std::string with_frame(long long frame, const std::string& object);

// The line that ffmpeg's psnr filter writes to its stats file for frame n:
// "n:N mse_avg:… mse_y:… mse_u:… mse_v:… psnr_avg:… psnr_y:… psnr_u:…
// psnr_v:… ", U and V being Cb and Cr, two decimals, inf for equal planes,
// the average weighted by each plane's samples. With its newline.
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

// The six channels of a comparison, in the page's order.
enum { channel_count = 6 };
extern const char* const channel_names[channel_count];  // "y", "cb", "cr", "r", "g", "b"
const channel_difference& channel_of(const frame_difference& d, int channel);

// A whole comparison: the squared differences of every frame pooled (the
// PSNR of each channel over all frames, as ffmpeg's average is), the least
// PSNR of each channel and its frame, the frames that failed a threshold.
struct comparison_summary {
    long long frames = 0;
    channel_difference pooled[channel_count] = {};
    double least[channel_count];
    long long least_frame[channel_count] = {};
    std::vector<long long> failed;
    // The SSIM of Y, Cb, Cr and All where it was asked for: the frames'
    // added up, with the number added, and the least and its frame.
    bool with_ssim = false;
    double ssim_total[4] = {}, least_ssim[4] = {};
    long long ssim_frames[4] = {}, least_ssim_frame[4] = {};
    comparison_summary();
};
void add_to_summary(comparison_summary& s, long long frame, const frame_difference& d);

// {"summary": {"frames_compared", "frames_a", "frames_b", "psnr": {…},
// "least_psnr": {"y": {"psnr", "frame"}, …}, "failed": [frames], then
// where the SSIM was asked for "ssim": {"y", "cb", "cr", "all"} (the
// frames' mean) and "least_ssim": {"y": {"ssim", "frame"}, …}, plus the
// extra members given (each "name": value)}}. Frame counts of -1 (a pipe
// not read to its end) are null.
std::string summary_json(const comparison_summary& s, long long frames_a, long long frames_b,
                         const std::string& extra);

// A PSNR as the page writes it: two decimals, or "inf" (quoted in JSON).
std::string decibels_json(double psnr);
std::string decibels_text(double psnr);

#endif
