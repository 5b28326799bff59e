// The command line's reports (see reports.h).
#include "reports/reports.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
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
    return "{\"frame\": " + std::to_string(frame) + ", " + object.substr(1);
}

namespace {

std::string two_decimals(double value) {
    if (std::isinf(value)) return "inf";
    char text[48];
    snprintf(text, sizeof text, "%.2f", value);
    return text;
}

double mse(uint64_t squared, uint64_t samples) {
    return samples == 0 ? 0 : static_cast<double>(squared) / static_cast<double>(samples);
}

double psnr_of_mse(double m) {
    return m == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / m);
}

}  // namespace

std::string psnr_log_line(long long frame, const frame_difference& d) {
    const channel_difference* planes[3] = {&d.y, &d.cb, &d.cr};
    uint64_t squared = 0, samples = 0;
    for (const channel_difference* p : planes) {
        squared += p->squared;
        samples += p->samples;
    }
    const double average = mse(squared, samples);
    std::string line = "n:" + std::to_string(frame) + " mse_avg:" + two_decimals(average);
    const char* const names[3] = {"y", "u", "v"};
    for (int i = 0; i < 3; ++i) line += std::string(" mse_") + names[i] + ":" + two_decimals(mse(planes[i]->squared, planes[i]->samples));
    line += " psnr_avg:" + two_decimals(psnr_of_mse(average));
    for (int i = 0; i < 3; ++i)
        line += std::string(" psnr_") + names[i] + ":" + two_decimals(psnr_of_mse(mse(planes[i]->squared, planes[i]->samples)));
    return line + " \n";
}

double ssim_of(const ssim_sums& s, int which) { return which == 3 ? all_ssim(s) : plane_ssim(s, which); }

std::string ssim_log_line(long long frame, const ssim_sums& s) {
    static const char* const names[4] = {"Y", "U", "V", "All"};
    std::string line = "n:" + std::to_string(frame);
    char text[48];
    for (int i = 0; i < 4; ++i) {
        snprintf(text, sizeof text, " %s:%f", names[i], ssim_of(s, i));
        line += text;
    }
    const double db = ssim_decibels(all_ssim(s));
    if (std::isinf(db)) snprintf(text, sizeof text, " (inf)\n");
    else snprintf(text, sizeof text, " (%f)\n", db);
    return line + text;
}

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
    for (int c = 0; c < 3; ++c) row += "," + std::to_string(s.low[c]) + "," + std::to_string(s.high[c]);
    row += "," + std::to_string(s.out_of_gamut_pixels);
    for (int c = 0; c < 3; ++c) row += "," + std::to_string(s.gamut_low[c]) + "," + std::to_string(s.gamut_high[c]);
    return row + (s.cut_short ? ",true\n" : ",false\n");
}

const char* const channel_names[channel_count] = {"y", "cb", "cr", "r", "g", "b"};

const channel_difference& channel_of(const frame_difference& d, int channel) {
    const channel_difference* all[channel_count] = {&d.y, &d.cb, &d.cr, &d.r, &d.g, &d.b};
    return *all[channel];
}

comparison_summary::comparison_summary() {
    for (double& l : least) l = std::numeric_limits<double>::infinity();
}

void add_to_summary(comparison_summary& s, long long frame, const frame_difference& d) {
    ++s.frames;
    s.with_ssim = s.with_ssim || d.with_ssim;
    for (int i = 0; d.with_ssim && i < 4; ++i) {
        const double value = ssim_of(d.ssim, i);
        if (std::isnan(value)) continue;
        s.ssim_total[i] += value;
        ++s.ssim_frames[i];
        if (s.least_ssim_frame[i] == 0 || value < s.least_ssim[i]) {
            s.least_ssim[i] = value;
            s.least_ssim_frame[i] = frame;
        }
    }
    for (int c = 0; c < channel_count; ++c) {
        const channel_difference& one = channel_of(d, c);
        s.pooled[c].squared += one.squared;
        s.pooled[c].samples += one.samples;
        s.pooled[c].largest = std::max(s.pooled[c].largest, one.largest);
        const double value = psnr(one);
        if (s.least_frame[c] == 0 || value < s.least[c]) {
            s.least[c] = value;
            s.least_frame[c] = frame;
        }
    }
}

std::string decibels_json(double value) { return std::isinf(value) ? "\"inf\"" : two_decimals(value); }
std::string decibels_text(double value) { return two_decimals(value); }

std::string summary_json(const comparison_summary& s, long long frames_a, long long frames_b,
                         const std::string& extra) {
    const auto count = [](long long n) { return n < 0 ? std::string("null") : std::to_string(n); };
    std::string out = "{\"summary\": {\"frames_compared\": " + std::to_string(s.frames) +
                      ", \"frames_a\": " + count(frames_a) + ", \"frames_b\": " + count(frames_b) + ", \"psnr\": {";
    for (int c = 0; c < channel_count; ++c)
        out += std::string(c ? ", " : "") + "\"" + channel_names[c] + "\": " + decibels_json(psnr(s.pooled[c]));
    out += "}, \"least_psnr\": {";
    for (int c = 0; c < channel_count; ++c) {
        out += std::string(c ? ", " : "") + "\"" + channel_names[c] + "\": ";
        out += s.least_frame[c] == 0 ? "null"
                                     : "{\"psnr\": " + decibels_json(s.least[c]) +
                                           ", \"frame\": " + std::to_string(s.least_frame[c]) + "}";
    }
    out += "}, \"failed\": [";
    for (size_t i = 0; i < s.failed.size(); ++i) out += (i ? ", " : "") + std::to_string(s.failed[i]);
    out += "]";
    if (s.with_ssim) {
        static const char* const names[4] = {"y", "cb", "cr", "all"};
        const auto six = [](double v) {
            char text[32];
            snprintf(text, sizeof text, "%.6f", v);
            return std::string(text);
        };
        out += ", \"ssim\": {";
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
    return out + extra + "}}";
}
