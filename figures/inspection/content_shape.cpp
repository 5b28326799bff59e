// The shape of a capture's content (see content_shape.h).
#include "inspection/content_shape.h"

#include <algorithm>
#include <cstdlib>

#include "inspection/byte_order.h"

namespace {

// Mean differences of bytes 1 to 5 apart.
void byte_differences(const uint8_t* head, size_t bytes, double d[6]) {
    uint64_t total[6] = {};
    const size_t step = std::max<size_t>(1, bytes / 65536);
    size_t count = 0;
    for (size_t i = 0; i + 5 < bytes; i += step, ++count)
        for (size_t k = 1; k <= 5; ++k) total[k] += static_cast<uint64_t>(std::abs(head[i] - head[i + k]));
    for (size_t k = 1; k <= 5; ++k) d[k] = count == 0 ? 0 : static_cast<double>(total[k]) / static_cast<double>(count);
}

// The period of 3 to 5 bytes at which bytes are clearly more alike than at
// any shorter distance, and at least as alike as at the other two; 0 for
// none.
int pixel_period(const double d[6]) {
    for (int k = 3; k <= 5; ++k) {
        const double shorter = *std::min_element(d + 1, d + k);
        if (d[k] * 1.6 + 0.5 < shorter && d[k] <= std::min({d[3], d[4], d[5]})) return k;
    }
    return 0;
}

// How many values one byte place (of 1, 2 or 4) takes, and whether a mask
// leaves every byte of a place 0.
int kinds_of(const uint8_t* head, size_t bytes, size_t period, size_t place) {
    bool seen[256] = {};
    int kinds = 0;
    for (size_t i = place; i < bytes; i += period) {
        const uint8_t b = head[i];
        kinds += !seen[b];
        seen[b] = true;
    }
    return kinds;
}
bool all_clear(const uint8_t* head, size_t bytes, size_t period, size_t place, uint8_t mask) {
    for (size_t i = place; i < bytes; i += period)
        if ((head[i] & mask) != 0) return false;
    return true;
}

// Whether bytes 1 and 3 of every 4 are alike as the luma of an 8-bit
// pair's two pixels is: no more unlike than either is from the next pair's.
bool pair_luma_alike(const uint8_t* head, size_t bytes) {
    uint64_t within = 0, second = 0, fourth = 0;
    for (size_t i = 0; i + 8 <= bytes; i += 4) {
        within += static_cast<uint64_t>(std::abs(head[i + 1] - head[i + 3]));
        second += static_cast<uint64_t>(std::abs(head[i + 1] - head[i + 5]));
        fourth += static_cast<uint64_t>(std::abs(head[i + 3] - head[i + 7]));
    }
    return within <= 2 * std::min(second, fourth) + bytes / 4;
}

}  // namespace

content_shape shape_of_content(const uint8_t* head, size_t bytes) {
    content_shape s = {};
    const size_t look = std::min<size_t>(bytes, size_t{1} << 20) / 4 * 4;
    if (look < 64) return s;
    // A place that carries samples takes many values: flat data (a grey
    // frame, zeros) leaves every mask's bits clear and shows no shape.
    const int varied = 6;
    // 16-bit words, bits 15..6 (P210, P010, Y210...) or 9..0 (I422 10...).
    s.low_words = all_clear(head, look, 2, 0, 0x3F) && kinds_of(head, look, 2, 1) >= varied;
    s.high_words = all_clear(head, look, 2, 1, 0xFC) && kinds_of(head, look, 2, 0) >= varied;
    // 32-bit words: an alpha byte, v410's low two bits, v210's top two (but
    // for a row's padding, up to a twentieth of it, which may hold anything).
    s.alpha_bytes = kinds_of(head, look, 4, 3) == 1 && kinds_of(head, look, 4, 2) >= varied;
    // v410's third byte holds luma bits throughout, its low two bits as
    // varied as the rest, and its second and fourth bytes are parts of
    // different samples; 8-bit samples that happen to be multiples of 4
    // (colour bars) clear the low bits of every byte of their kind, and an
    // 8-bit pair's second and fourth bytes are the luma of neighbours.
    s.v410_words = !s.low_words && all_clear(head, look, 4, 0, 0x03) && !all_clear(head, look, 4, 2, 0x03) &&
                   kinds_of(head, look, 4, 3) >= varied && !pair_luma_alike(head, look);
    size_t top_clear = 0, second_clear = 0;
    for (size_t i = 0; i < look; i += 4) {
        top_clear += (head[i + 3] & 0xC0) == 0;
        second_clear += (head[i + 1] & 0xC0) == 0;
    }
    const size_t words = look / 4;
    // A dark UYVY picture leaves v210's top bits 0 too, in its luma bytes,
    // but then its other luma byte as well: a v210 word's second byte holds
    // bits of two samples, and every value.
    s.v210_words = 100 * top_clear >= 94 * words && 100 * second_clear < 94 * words &&
                   kinds_of(head, look, 1, 0) >= 16 && !s.high_words;
    // Bytes: the period at which they are most alike, where one is clearly
    // more alike than the bytes beside them (planes: the next byte).
    double d[6];
    byte_differences(head, look, d);
    if (diagnose_byte_order(head, look, 1024) != byte_order::unknown) s.byte_period = 2;
    else if (const int period = pixel_period(d)) s.byte_period = period;
    else if (d[1] * 1.25 + 0.05 < std::min(d[2], d[4])) s.byte_period = 1;
    return s;
}

bool packed_8bit_shape(const content_shape& s, const char** instead) {
    const char* what = nullptr;
    if (s.low_words || s.high_words) what = "16-bit words of 10-bit samples (as y210, p210, p010, i422p10 and i420p10 hold them)";
    else if (s.v210_words) what = "v210's 32-bit words of three 10-bit samples";
    else if (s.v410_words) what = "v410's 32-bit words of a pixel's 10-bit samples";
    else if (s.alpha_bytes || s.byte_period == 4) what = "four bytes a pixel (as ayuv holds them)";
    else if (s.byte_period == 3) what = "three bytes a pixel (as v308 holds them)";
    else if (s.byte_period == 5) what = "RFC 4175's groups of four 10-bit samples in 5 bytes";
    else if (s.byte_period == 1) what = "planes of 8-bit samples (as i420, nv12, i422 and nv16 hold them)";
    if (instead != nullptr) *instead = what;
    return what == nullptr;
}
