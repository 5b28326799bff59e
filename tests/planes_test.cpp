// Planes and fields of a frame: each view against the bytes read here as
// the converter reads a frame cut short (a row that did not all arrive
// keeps the rest of the row before, and every row after it is the same),
// and the PGM of each plane.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "inspection/planes.h"
#include "uyvy_frames.h"

namespace {

// The odd height gives the two fields different row counts, and a row of 12 bytes is three whole
// Cb Y Cr Y groups.
const int width = 6, height = 5;
const size_t cols = width;

// Rows 0 to 2 whole, row 3 cut after 5 bytes; row 4 did not arrive.
std::vector<uint8_t> short_frame() {
    // 41 bytes, valued 10 to 50 without a repeat, so a sample taken from the wrong place shows.
    // The cut falls inside row 3's second group, after its Cb.
    std::vector<uint8_t> frame(2 * width * 3 + 5);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(10 + i);
    return frame;
}

// The frame's bytes as the converter reads them.
std::vector<uint8_t> as_read(const std::vector<uint8_t>& frame) {
    std::vector<uint8_t> rows(2 * width * height);
    std::copy(frame.begin(), frame.end(), rows.begin());
    // Row 3 keeps its own bytes 0 to 4 (46 to 50) and takes bytes 5 to 11 from row 2 (39 to 45).
    // This must come before the next copy, which repeats the completed row 3 as row 4.
    std::copy(rows.begin() + 2 * width * 2 + 5, rows.begin() + 2 * width * 3, rows.begin() + 2 * width * 3 + 5);
    std::copy(rows.begin() + 2 * width * 3, rows.begin() + 2 * width * 4, rows.begin() + 2 * width * 4);
    return rows;
}

TEST(planes, views_of_each_channel_and_field_read_rows_as_the_converter_does) {
    const std::vector<uint8_t> frame = short_frame(), read = as_read(frame);
    std::vector<uint8_t> rgba(4 * width * height);
    // 7 is odd and there are 120 bytes, so no value repeats.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7);
    for (plane_channel channel : {plane_channel::rgb, plane_channel::y, plane_channel::cb, plane_channel::cr}) {
        for (frame_field field : {frame_field::both, frame_field::top, frame_field::bottom}) {
            SCOPED_TRACE("channel " + std::to_string(static_cast<int>(channel)) + " field " +
                         std::to_string(static_cast<int>(field)));
            const int rows = field_rows(field, height);
            EXPECT_EQ(rows, field == frame_field::both ? 5 : field == frame_field::top ? 3 : 2);
            std::vector<uint8_t> got(4 * width * static_cast<size_t>(rows));
            plane_view(canonical_uyvy(frame.data(), frame.size(), width, height).frame, rgba.data(), channel, field,
                       got.data());
            for (size_t k = 0; k < static_cast<size_t>(rows); ++k) {
                // The frame row behind row k of the view: the bottom field's k = 1 is row 3, the
                // cut one, and the top field's k = 2 is row 4, which never arrived.
                const size_t r = field == frame_field::both ? k : 2 * k + (field == frame_field::bottom ? 1 : 0);
                for (size_t x = 0; x < cols; ++x) {
                    const uint8_t* p = &got[4 * (k * cols + x)];
                    // x / 2 * 2 rounds down to the pair's first pixel: x = 3 gives the group at
                    // byte 4 of the row, and its Y is pair[3], byte 7.
                    const uint8_t* pair = &read[2 * (r * cols + x / 2 * 2)];
                    if (channel == plane_channel::rgb) {
                        // All four bytes, so the alpha is compared with the source's too, not with
                        // 255.
                        ASSERT_EQ(0, memcmp(p, &rgba[4 * (r * cols + x)], 4));
                        continue;
                    }
                    const uint8_t level = channel == plane_channel::y ? pair[1 + 2 * (x % 2)]
                                          : channel == plane_channel::cb ? pair[0] : pair[2];
                    // As ints, so that a failure prints numbers.
                    ASSERT_EQ(std::vector<int>({p[0], p[1], p[2], p[3]}), std::vector<int>({level, level, level, 255}))
                        << "row " << r << " x " << x;
                }
            }
        }
    }
}

TEST(planes, the_pgm_of_each_plane_is_its_samples) {
    const std::vector<uint8_t> frame = short_frame(), read = as_read(frame);
    for (plane_channel channel : {plane_channel::y, plane_channel::cb, plane_channel::cr}) {
        const held_frame held = canonical_uyvy(frame.data(), frame.size(), width, height);
        std::vector<uint8_t> pgm(plane_pgm_bytes(held.frame, channel));
        plane_pgm(held.frame, channel, pgm.data());
        const bool y = channel == plane_channel::y;
        std::string want = y ? "P5\n6 5\n255\n" : "P5\n3 5\n255\n";
        // Counting i over the whole frame works because every row starts on a multiple of 4. It
        // picks 30 samples for Y and 15 for Cb or Cr.
        for (size_t i = 0; i < read.size(); ++i)
            if (y ? i % 2 == 1 : i % 4 == (channel == plane_channel::cb ? 0u : 2u)) want += static_cast<char>(read[i]);
        EXPECT_EQ(std::string(pgm.begin(), pgm.end()), want);
    }
}

}  // namespace
