// Real consumers: ImageMagick must decode our output to exactly our pixels,
// and ffmpeg's own conversion of the same frames must agree with ours.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reference_image.h"
#include "run_process.h"
#include "test_folder.h"

namespace {

const std::string program = UYVY2PPM;
const std::string examples = EXAMPLES_DIR;

struct sample {
    std::string file;
    int width, height;
};
const sample samples[] = {{"colorbars_720x480.uyvy", 720, 480}, {"wizard_480x640.uyvy", 480, 640}};

// The frame as packed RGB, from the reference conversion.
std::string sample_rgb(const sample& s) { return reference_rgb(read_file(examples + "/" + s.file), s.width, s.height); }

// A tool that the build found, or a failure that says how to get it.
std::string tool(const char* name, const char* path) {
    if (path[0] == '\0' || access(path, X_OK) != 0) ADD_FAILURE() << name << " is missing: `make check` installs it";
    return path;
}

TEST(consumer, imagemagick_decodes_both_forms_to_our_pixels) {
    const std::string directory = test_folder();
    const std::string convert = tool("ImageMagick's convert", IMAGEMAGICK_CONVERT);
    for (const sample& s : samples) {
        for (const char* form : {"--quiet", "--plain"}) {
            SCOPED_TRACE(s.file + " " + form);
            const std::string ppm = directory + "out.ppm";
            const process_result ours = run_process(
                program, {form, std::to_string(s.width), std::to_string(s.height), examples + "/" + s.file});
            ASSERT_EQ(ours.status, 0) << ours.err;
            write_file(ppm, ours.out);
            const process_result decoded = run_process(convert, {ppm, "-depth", "8", "rgb:-"});
            ASSERT_EQ(decoded.status, 0) << decoded.err;
            EXPECT_TRUE(decoded.out == sample_rgb(s)) << "ImageMagick decodes other pixels";
        }
    }
    system(("rm -rf " + std::string(directory)).c_str());
}

// ffmpeg, told to repeat chroma across the pair as we do, converts with the
// same coefficients but rounds where we drop the fraction: each of its
// samples is ours or ours + 1, never anything else.
TEST(consumer, ffmpeg_agrees_within_its_rounding) {
    const std::string ffmpeg = tool("ffmpeg", FFMPEG);
    const sample& s = samples[1];
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    const process_result theirs =
        run_process(ffmpeg, {"-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "uyvy422", "-s", size, "-i",
                             examples + "/" + s.file, "-sws_flags", "neighbor+accurate_rnd+full_chroma_int", "-f",
                             "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    const std::string ours = sample_rgb(s);
    ASSERT_EQ(theirs.out.size(), ours.size());
    size_t rounded_up = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const int difference = static_cast<uint8_t>(theirs.out[i]) - static_cast<uint8_t>(ours[i]);
        ASSERT_TRUE(difference == 0 || difference == 1) << "sample " << i << " differs by " << difference;
        rounded_up += static_cast<size_t>(difference);
    }
    // Rounding lifts a good share of samples, but far from all.
    EXPECT_GT(rounded_up, ours.size() / 20);
    EXPECT_LT(rounded_up, ours.size() / 2);
}

// Below black the two part: we limit y to 0 before the matrix, ffmpeg does
// not, so a saturated red at Y = 4 is brighter in ours (178) than in its
// (lower by more than its rounding).
TEST(consumer, ffmpeg_is_darker_below_black) {
    const std::string ffmpeg = tool("ffmpeg", FFMPEG);
    const std::string directory = test_folder();
    const std::string path = directory + "below_black.uyvy";
    std::string frame;
    for (int i = 0; i < 16 * 4 / 2; ++i) frame += std::string{'\x80', '\x04', '\xf0', '\x04'};
    write_file(path, frame);
    const process_result theirs =
        run_process(ffmpeg, {"-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "uyvy422", "-s", "16x4", "-i", path,
                             "-sws_flags", "neighbor+accurate_rnd+full_chroma_int", "-f", "rawvideo", "-pix_fmt",
                             "rgb24", "-"});
    system(("rm -rf " + std::string(directory)).c_str());
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    const std::string ours = reference_rgb(frame, 16, 4);
    ASSERT_EQ(theirs.out.size(), ours.size());
    EXPECT_EQ(static_cast<uint8_t>(ours[0]), 178);
    EXPECT_LT(static_cast<uint8_t>(theirs.out[0]) + 1, static_cast<uint8_t>(ours[0]));
}

}  // namespace
