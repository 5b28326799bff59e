// Ranking frame sizes for a raw capture (see suggest_sizes.h).
#include "inspection/suggest_sizes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Points for each signal. A fitting size in the name is what the person who
// made the file wrote down, and outweighs the rest; a common size that
// divides the file weighs as much as rows twice as alike. Likeness a frame
// apart counts as much as likeness of neighbouring rows, but a height loses
// at most twice a common size's points by it.
const double named_points = 100, common_points = 10, points_per_halving = 10, most_period_points = 20;
// Below this much, the content has not told two sizes apart.
const double telling_points = 3;
const int largest_side = 16384, smallest_side = 16;
// Widths whose rows are most alike, each tried with every height that
// divides the file into frames.
const size_t content_widths = 3;
// Row pairs one frame apart read for each candidate, how many candidates
// at most, and how many pixels of each row (the middle of wider ones).
const int probe_pairs = 12;
const size_t most_probed = 48;
const int probe_columns = 2048;

// Common sizes, the most used in capture work first.
const struct {
    int width, height;
} common_sizes[] = {
    {1920, 1080}, {1280, 720}, {3840, 2160}, {720, 576},  {720, 480},   {640, 480},  {1920, 1200},
    {2560, 1440}, {4096, 2160}, {1440, 1080}, {1280, 1024}, {1024, 768}, {800, 600},  {960, 540},
    {640, 360},   {352, 288},  {320, 240},   {720, 486},   {704, 576},  {704, 480},  {768, 576},
    {1366, 768},  {1600, 1200}, {2048, 1080}, {352, 240},  {176, 144},
};
const int common_count = sizeof common_sizes / sizeof common_sizes[0];

struct candidate {
    int width, height;
    double points;     // from the name, the commonness, the content
    double evidence;   // the content's part of them
    bool fits;         // see size_suggestion
    bool named;
    long long frames;  // whole frames in the file
};

// Every "<digits>x<digits>" in the name (x or X), in order.
std::vector<candidate> sizes_in_name(const std::string& name) {
    std::vector<candidate> found;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != 'x' && name[i] != 'X') continue;
        size_t start = i;
        while (start > 0 && isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
        size_t end = i + 1;
        while (end < name.size() && isdigit(static_cast<unsigned char>(name[end]))) ++end;
        if (start == i || end == i + 1 || i - start > 5 || end - i - 1 > 5) continue;
        const int width = atoi(name.substr(start, i - start).c_str());
        const int height = atoi(name.substr(i + 1, end - i - 1).c_str());
        if (width >= 2 && width % 2 == 0 && width <= largest_side && height >= 1 && height <= largest_side)
            found.push_back({width, height, 0, 0, false, true, 0});
    }
    return found;
}

long long frame_bytes(int width, int height) { return 2LL * width * height; }

bool plausible_shape(long long width, long long height) {
    return width >= smallest_side && height >= smallest_side && width <= largest_side && height <= largest_side &&
           width <= 4 * height && height <= 4 * width;
}

// How unlike rows `lag` rows apart are at width `width`: the mean difference
// of luma (the odd bytes) between rows r and r + lag, over up to 256 row
// pairs spread over the head and up to 512 columns of each; -1 when the
// head holds fewer than lag + 2 rows.
double row_unlikeness(const uint8_t* head, size_t head_bytes, int width, size_t lag = 1) {
    const size_t row_bytes = 2 * static_cast<size_t>(width);
    const size_t rows = head_bytes / row_bytes;
    if (rows < lag + 2) return -1;
    const size_t row_step = std::max<size_t>(1, (rows - lag) / 256);
    const size_t column_step = std::max<size_t>(1, static_cast<size_t>(width) / 512);
    double total = 0;
    size_t count = 0;
    for (size_t r = 0; r + lag < rows; r += row_step) {
        const uint8_t* above = head + r * row_bytes + 1;
        const uint8_t* below = above + lag * row_bytes;
        for (size_t x = 0; x < static_cast<size_t>(width); x += column_step, ++count)
            total += std::abs(above[2 * x] - below[2 * x]);
    }
    return total / static_cast<double>(count);
}

// How unlike rows far apart are at width `width`, rows of other parts of
// the picture: the most unlike of three lags of about a third, a half and
// three fifths of the head, which cannot all be whole numbers of frames
// of a capture whose frames are alike; -1 when unknown.
double far_unlikeness(const uint8_t* head, size_t head_bytes, int width) {
    const size_t rows = head_bytes / (2 * static_cast<size_t>(width));
    if (rows < 16) return -1;
    double far = -1;
    for (const size_t lag : {rows * 29 / 100, rows * 43 / 100, rows * 61 / 100})
        far = std::max(far, row_unlikeness(head, head_bytes, width, lag));
    return far;
}

struct plan {
    std::vector<candidate> candidates;
    std::vector<double> unlikeness;      // of neighbouring rows, per candidate; -1 unknown
    std::vector<size_t> probed;          // candidates with rows one frame apart to read
    std::vector<byte_range> ranges;      // probe_pairs pairs of ranges for each of them, in order
};

void add(std::vector<candidate>& candidates, long long file_size, int width, int height, double points,
         bool named) {
    for (candidate& c : candidates) {
        if (c.width == width && c.height == height) {
            c.points += points;
            c.named = c.named || named;
            return;
        }
    }
    const long long frame = frame_bytes(width, height);
    candidates.push_back({width, height, points, 0, true, named, frame > 0 ? file_size / frame : 0});
}

// The candidates, what the head says of their widths, and which rows one
// frame apart are worth reading: the same for both calls of the ranking.
plan make_plan(const std::string& name, long long file_size, const uint8_t* head, size_t head_bytes) {
    plan p;
    std::vector<candidate>& candidates = p.candidates;

    // The name: the first size it holds counts most.
    const std::vector<candidate> named = sizes_in_name(name);
    for (size_t i = 0; i < named.size(); ++i)
        add(candidates, file_size, named[i].width, named[i].height, named_points / double(i + 1), true);
    for (candidate& c : candidates) {
        // Whole frames and at most one short last frame: any file size
        // fits, but a frame under 16 pixels a side is no capture's.
        c.fits = c.width >= smallest_side && c.height >= smallest_side;
    }

    if (file_size > 0) {
        for (int i = 0; i < common_count; ++i)
            if (file_size % frame_bytes(common_sizes[i].width, common_sizes[i].height) == 0)
                add(candidates, file_size, common_sizes[i].width, common_sizes[i].height,
                    common_points + double(common_count - i) / common_count, false);

        // Every width that divides the file into rows: one frame filling
        // the file, and the widths whose rows are most alike with every
        // height that divides the rows into two frames or more.
        std::vector<std::pair<double, int>> widths;
        for (int width = smallest_side; width <= largest_side; width += 2) {
            if (file_size % (2LL * width) != 0) continue;
            const long long rows = file_size / (2LL * width);
            if (plausible_shape(width, rows)) add(candidates, file_size, width, static_cast<int>(rows), 0, false);
            const double u = row_unlikeness(head, head_bytes, width);
            if (u >= 0) widths.push_back({u, width});
        }
        std::sort(widths.begin(), widths.end());
        if (widths.size() > content_widths) widths.resize(content_widths);
        for (const auto& w : widths) {
            const long long rows = file_size / (2LL * w.second);
            for (long long frames = 2; frames <= rows / smallest_side; ++frames)
                if (rows % frames == 0 && plausible_shape(w.second, rows / frames))
                    add(candidates, file_size, w.second, static_cast<int>(rows / frames), 0, false);
        }
    }

    for (const candidate& c : candidates) p.unlikeness.push_back(row_unlikeness(head, head_bytes, c.width));

    // Rows one frame apart, for every candidate of two frames or more: named
    // and common sizes first, in the order they were found.
    for (size_t i = 0; i < candidates.size() && p.probed.size() < most_probed; ++i) {
        const candidate& c = candidates[i];
        if (c.frames < 2) continue;
        p.probed.push_back(i);
        const long long frame = frame_bytes(c.width, c.height), row = 2LL * c.width;
        const int columns = std::min(c.width, probe_columns);
        const long long first_column = (c.width - columns) / 2 / 2 * 2;
        for (int k = 0; k < probe_pairs; ++k) {
            const long long f = k * (c.frames - 1) / probe_pairs;
            const long long r = (2LL * k + 1) * c.height / (2 * probe_pairs);
            const long long at = f * frame + r * row + 2 * first_column;
            p.ranges.push_back({at, 2 * static_cast<size_t>(columns)});
            p.ranges.push_back({at + frame, 2 * static_cast<size_t>(columns)});
        }
    }
    return p;
}

}  // namespace

std::vector<byte_range> size_probes(const std::string& name, long long file_size, const uint8_t* head,
                                    size_t head_bytes) {
    return make_plan(name, file_size, head, head_bytes).ranges;
}

size_ranking suggest_sizes(const std::string& name, long long file_size, const uint8_t* head, size_t head_bytes,
                           const uint8_t* probes, size_t probe_bytes, size_t most) {
    plan p = make_plan(name, file_size, head, head_bytes);
    std::vector<candidate>& candidates = p.candidates;

    // Neighbouring rows, relative to the width whose rows are most alike; a
    // level of luma is added to both, so that flat pictures (all rows alike
    // at many widths) decide nothing.
    double best = -1;
    int best_width = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (p.unlikeness[i] >= 0 && (best < 0 || p.unlikeness[i] < best)) {
            best = p.unlikeness[i];
            best_width = candidates[i].width;
        }
    }
    // Noise (random bytes, a cellular automaton) has no picture to tell: its
    // neighbouring rows, even at the best width, are not much more alike
    // than rows far apart. Then the content decides nothing.
    bool informative = false;
    if (best >= 0) {
        const double far = far_unlikeness(head, head_bytes, best_width);
        informative = far >= 0 && far + 1 >= 2.2 * (best + 1);
    }
    for (size_t i = 0; i < candidates.size() && informative; ++i) {
        if (p.unlikeness[i] < 0) continue;
        double points = -points_per_halving * std::log2((p.unlikeness[i] + 1) / (best + 1));
        // Rows of 2, 3 or 4 times the width hold that many rows side by
        // side, and are nearly as alike as the rows themselves: such a width
        // counts only when its part's rows are clearly less alike (by more
        // than 15%, and by more than two levels of luma, which the rare edges
        // of a flat picture such as bars come to).
        const int width = candidates[i].width;
        for (int parts = 2; parts <= 4; ++parts) {
            const int part = width / parts;
            if (width % parts != 0 || part % 2 != 0 || part < smallest_side) continue;
            const double u = row_unlikeness(head, head_bytes, part);
            if (u >= 0 && (u + 1 <= 1.15 * (p.unlikeness[i] + 1) || u <= p.unlikeness[i] + 2)) {
                points = std::min(points, -points_per_halving * std::log2((u + 1) / (best + 1))) - telling_points;
                break;
            }
        }
        candidates[i].points += points;
        candidates[i].evidence += points;
    }

    // Rows one frame apart, for each width relative to its height whose
    // rows a frame apart are most alike: at the right height they are the
    // same rows of the next frame, at a wrong one rows of other parts of the
    // picture.
    std::vector<double> period(candidates.size(), -1);
    size_t range = 0, at = 0;
    for (size_t i : p.probed) {
        double total = 0;
        size_t count = 0;
        for (int k = 0; k < probe_pairs; ++k, range += 2) {
            const size_t bytes = p.ranges[range].bytes;
            if (at + 2 * bytes > probe_bytes) break;  // not delivered
            const uint8_t* a = probes + at;
            const uint8_t* b = a + bytes;
            for (size_t j = 1; j < bytes; j += 2, ++count) total += std::abs(a[j] - b[j]);
            at += 2 * bytes;
        }
        if (count > 0) period[i] = total / static_cast<double>(count);
    }
    std::vector<bool> telling(candidates.size(), false);
    for (size_t i = 0; i < candidates.size() && informative; ++i) {
        if (period[i] < 0) continue;
        double least = period[i], most_unlike = period[i];
        for (size_t j = 0; j < candidates.size(); ++j) {
            if (period[j] < 0 || candidates[j].width != candidates[i].width) continue;
            least = std::min(least, period[j]);
            most_unlike = std::max(most_unlike, period[j]);
        }
        // With no other height to compare, rows a frame apart may still be
        // no more than three times as unlike as neighbouring rows.
        const double reference = p.unlikeness[i] < 0 ? least + 1 : std::min(least + 1, 3 * (p.unlikeness[i] + 1));
        const double points =
            std::clamp(-points_per_halving * std::log2((period[i] + 1) / reference), -most_period_points, 0.0);
        candidates[i].points += points;
        candidates[i].evidence += points;
        // Frames at this height are about the most alike of its width's, not
        // much less alike than neighbouring rows, and clearly more alike than
        // at another height.
        telling[i] = points > -telling_points &&
                     std::log2((most_unlike + 1) / (period[i] + 1)) * points_per_halving >= telling_points;
    }
    // A picture that repeats every h rows also repeats every 2h, 3h...: a
    // multiple of a height whose frames are alike is never better than it.
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!telling[i]) continue;
        for (candidate& c : candidates) {
            if (c.width != candidates[i].width || c.height <= candidates[i].height ||
                c.height % candidates[i].height != 0)
                continue;
            c.evidence = std::min(c.evidence, candidates[i].evidence - telling_points);
            c.points = std::min(c.points, candidates[i].points - telling_points);
        }
    }

    std::stable_sort(candidates.begin(), candidates.end(), [](const candidate& a, const candidate& b) {
        if (a.fits != b.fits) return a.fits;
        return a.points > b.points;
    });

    size_ranking ranking{{}, false};
    // A guess: no fitting name, and another fitting size that the content
    // likes about as well as the first.
    if (!candidates.empty() && !(candidates[0].named && candidates[0].fits)) {
        for (size_t i = 1; i < candidates.size(); ++i)
            if (candidates[i].fits && candidates[i].evidence > candidates[0].evidence - telling_points)
                ranking.guess = true;
    }
    for (size_t i = 0; i < candidates.size() && i < most; ++i)
        ranking.sizes.push_back(
            {pixel_format::uyvy, candidates[i].width, candidates[i].height, candidates[i].points, candidates[i].fits});
    return ranking;
}

long long suggestion_frames(const size_suggestion& s, long long file_size) {
    frame_layout l;
    std::string why;
    if (!make_layout(s.format, s.width, s.height, 0, 0, 0, l, why)) return 0;
    return frames_in_file(l, file_size);
}

size_ranking suggest_capture_sizes(capture& c, bool format_given, pixel_format format, size_t most, std::string& why) {
    (void)format_given;
    (void)format;
    const auto read_at = [&](long long at, size_t bytes, uint8_t* out) {
        return seek_capture(c, static_cast<uint64_t>(at)) && read_capture(c, out, bytes) == bytes;
    };
    std::vector<uint8_t> head(static_cast<size_t>(std::min<long long>(c.size, static_cast<long long>(suggest_head_bytes))));
    if (!read_at(0, head.size(), head.data())) {
        why = read_failure(c);
        return {};
    }
    const size_t slash = c.name.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? c.name : c.name.substr(slash + 1);
    const std::vector<byte_range> ranges = size_probes(name, c.size, head.data(), head.size());
    std::vector<uint8_t> probes;
    for (const byte_range& r : ranges) {
        const size_t at = probes.size();
        probes.resize(at + r.bytes);
        if (!read_at(r.offset, r.bytes, probes.data() + at)) {
            why = read_failure(c);
            return {};
        }
    }
    return suggest_sizes(name, c.size, head.data(), head.size(), probes.data(), probes.size(), most);
}
