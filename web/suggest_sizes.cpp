// Ranking frame sizes for a raw capture (see suggest_sizes.h).
#include "suggest_sizes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Points for each signal. A size in the name is what the person who made
// the file wrote down, and outweighs the rest; a common size that divides
// the file weighs as much as rows twice as alike.
const double named_points = 100, common_points = 10, content_points_per_halving = 10;

const int largest_side = 16384;

const struct {
    int width, height;
} common_sizes[] = {
    {176, 144},   {320, 240},   {352, 240},   {352, 288},   {640, 360},   {640, 480},   {704, 480},
    {704, 576},   {720, 480},   {720, 486},   {720, 576},   {768, 576},   {800, 600},   {960, 540},
    {1024, 768},  {1280, 720},  {1280, 1024}, {1366, 768},  {1440, 1080}, {1600, 1200}, {1920, 1080},
    {1920, 1200}, {2048, 1080}, {2560, 1440}, {3840, 2160}, {4096, 2160},
};

// Every "<digits>x<digits>" in the name (x or X), in order.
std::vector<size_suggestion> sizes_in_name(const std::string& name) {
    std::vector<size_suggestion> found;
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
            found.push_back({width, height, 0});
    }
    return found;
}

// How unlike neighbouring rows of width `width` are: the mean difference of
// luma (the odd bytes) between rows r and r + 1, over up to 256 row pairs
// spread over the sample and up to 512 columns of each; -1 when the sample
// holds fewer than 3 rows.
double row_unlikeness(const uint8_t* sample, size_t sample_bytes, int width) {
    const size_t row_bytes = 2 * static_cast<size_t>(width);
    const size_t rows = sample_bytes / row_bytes;
    if (rows < 3) return -1;
    const size_t row_step = std::max<size_t>(1, (rows - 1) / 256);
    const size_t column_step = std::max<size_t>(1, static_cast<size_t>(width) / 512);
    double total = 0;
    size_t count = 0;
    for (size_t r = 0; r + 1 < rows; r += row_step) {
        const uint8_t* above = sample + r * row_bytes + 1;
        const uint8_t* below = above + row_bytes;
        for (size_t x = 0; x < static_cast<size_t>(width); x += column_step, ++count)
            total += std::abs(above[2 * x] - below[2 * x]);
    }
    return total / static_cast<double>(count);
}

}  // namespace

std::vector<size_suggestion> suggest_sizes(const std::string& name, long long file_size, const uint8_t* sample,
                                           size_t sample_bytes, size_t most) {
    std::vector<size_suggestion> candidates;
    auto add = [&](int width, int height, double points) {
        for (size_suggestion& c : candidates) {
            if (c.width == width && c.height == height) {
                c.score += points;
                return;
            }
        }
        candidates.push_back({width, height, points});
    };

    // The name: the first size it holds counts most.
    const std::vector<size_suggestion> named = sizes_in_name(name);
    for (size_t i = 0; i < named.size(); ++i) add(named[i].width, named[i].height, named_points / double(i + 1));
    if (file_size > 0) {
        for (const auto& size : common_sizes)
            if (file_size % (2LL * size.width * size.height) == 0) add(size.width, size.height, common_points);
        // One frame filling the file, no flatter than 4:1 either way.
        for (int width = 16; width <= largest_side; width += 2) {
            if (file_size % (2LL * width) != 0) continue;
            const long long height = file_size / (2LL * width);
            if (height >= 16 && height <= largest_side && width <= 4 * height && height <= 4LL * width)
                add(width, static_cast<int>(height), 0);
        }
    }

    // The content, relative to the width whose rows are most alike; a
    // level of luma is added to both, so that flat pictures (all rows
    // alike at many widths) decide nothing.
    double best = -1;
    std::vector<double> unlikeness(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        unlikeness[i] = row_unlikeness(sample, sample_bytes, candidates[i].width);
        if (unlikeness[i] >= 0 && (best < 0 || unlikeness[i] < best)) best = unlikeness[i];
    }
    for (size_t i = 0; i < candidates.size(); ++i)
        if (unlikeness[i] >= 0) candidates[i].score -= content_points_per_halving * std::log2((unlikeness[i] + 1) / (best + 1));

    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const size_suggestion& a, const size_suggestion& b) { return a.score > b.score; });
    if (candidates.size() > most) candidates.resize(most);
    return candidates;
}
