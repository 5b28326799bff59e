// The page's frame-size suggestions, on the bundled samples under their right
// and wrong sizes, and on a natural frame of an uncommon size whose name says
// nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_process.h"
#include "suggest_sizes.h"

namespace {

const std::string colorbars = read_file(EXAMPLES_DIR "/colorbars_720x480.uyvy");
const std::string wizard = read_file(EXAMPLES_DIR "/wizard_480x640.uyvy");

std::vector<size_suggestion> suggest(const std::string& name, const std::string& bytes, size_t most = 8) {
    return suggest_sizes(name, static_cast<long long>(bytes.size()), reinterpret_cast<const uint8_t*>(bytes.data()),
                         bytes.size(), most);
}

// Where width x height stands among the suggestions (0 is first), or -1.
int rank_of(const std::vector<size_suggestion>& suggestions, int width, int height) {
    for (size_t i = 0; i < suggestions.size(); ++i)
        if (suggestions[i].width == width && suggestions[i].height == height) return static_cast<int>(i);
    return -1;
}

std::string listing(const std::vector<size_suggestion>& suggestions) {
    std::string text;
    for (const size_suggestion& s : suggestions)
        text += std::to_string(s.width) + "x" + std::to_string(s.height) + " (" + std::to_string(s.score) + ") ";
    return text;
}

TEST(suggest_sizes, ranks_the_right_size_of_the_bundled_samples) {
    struct {
        std::string name;
        const std::string& bytes;
        int width, height;
        int rank;  // where the right size must stand
    } cases[] = {
        {"colorbars_720x480.uyvy", colorbars, 720, 480, 0},
        {"capture.uyvy", colorbars, 720, 480, 0},  // bars: every row alike; a common size decides
        {"wizard_480x640.uyvy", wizard, 480, 640, 0},
        {"frame.yuv", wizard, 480, 640, 0},  // the content alone
        // A name that says a wrong size is still what the person wrote:
        // first, and the content's size right after it.
        {"wizard_640x480.uyvy", wizard, 480, 640, 1},
        {"bars-360x960.uyvy", colorbars, 720, 480, 1},
    };
    for (const auto& c : cases) {
        const std::vector<size_suggestion> got = suggest(c.name, c.bytes);
        EXPECT_EQ(rank_of(got, c.width, c.height), c.rank) << c.name << ": " << listing(got);
    }
    EXPECT_EQ(rank_of(suggest("wizard_640x480.uyvy", wizard), 640, 480), 0);
}

TEST(suggest_sizes, reads_sizes_in_the_forms_names_give_them) {
    const std::string frame(2 * 64 * 48, '\x80');
    struct {
        std::string name;
        int width, height;
    } cases[] = {
        {"1920x1080", 1920, 1080},
        {"cap_720x576_3.uyvy", 720, 576},
        {"640x480-take2.yuv", 640, 480},
        {"/captures/sensor_1280X720.raw", 1280, 720},
    };
    for (const auto& c : cases) {
        const std::vector<size_suggestion> got = suggest(c.name, frame);
        ASSERT_FALSE(got.empty()) << c.name;
        EXPECT_EQ(got[0].width, c.width) << c.name;
        EXPECT_EQ(got[0].height, c.height) << c.name;
    }
    // Odd widths and numbers too long to be sizes are no suggestions.
    EXPECT_EQ(rank_of(suggest("cam_719x480.uyvy", frame), 719, 480), -1);
    EXPECT_EQ(rank_of(suggest("shot_20261215x1.uyvy", frame), 20261215, 1), -1);
}

// A natural picture of a size no list holds, in a file whose name says
// nothing: the content finds the width.
TEST(suggest_sizes, finds_an_uncommon_size_from_the_content) {
    struct {
        int width, height;
    } crops[] = {{462, 598}, {374, 410}, {258, 350}};
    for (const auto& crop : crops) {
        std::string frame;
        for (int r = 0; r < crop.height; ++r) frame += wizard.substr(static_cast<size_t>(r) * 960 + 20, static_cast<size_t>(2 * crop.width));
        const std::vector<size_suggestion> got = suggest("frame0001.raw", frame);
        const int rank = rank_of(got, crop.width, crop.height);
        EXPECT_TRUE(rank >= 0 && rank < 3) << crop.width << "x" << crop.height << ": " << listing(got);
    }
}

}  // namespace
