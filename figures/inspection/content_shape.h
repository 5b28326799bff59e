// What kind of samples a capture's bytes hold, from their bits and the
// period at which they repeat, whatever the frame size: 16-bit words of
// 10-bit samples, v210's or v410's 32-bit words, an alpha byte, 8-bit
// packed 4:2:2, three or four bytes a pixel, or planes of bytes. The sizes
// ranking takes the formats of that family; the order diagnosis refuses
// to name a packed order for bytes that are none.
#ifndef CONTENT_SHAPE_H
#define CONTENT_SHAPE_H

#include <cstddef>
#include <cstdint>

// Flat data (few values) shows no shape.
struct content_shape {
    bool high_words;   // 16-bit words whose high 6 bits are all 0 (I422 10, I420 10, gray10)
    bool low_words;    // 16-bit words whose low 6 bits are all 0 (Y210, P210, P010, P410)
    bool v210_words;   // 32-bit words whose top 2 bits are 0, but for a row's padding
    bool v410_words;   // 32-bit words whose low 2 bits are 0
    bool alpha_bytes;  // the last byte of every 4 the same (AYUV's alpha)
    // The period of the bytes: 2 (luma and chroma alternating, the 8-bit
    // packed 4:2:2 orders), 3 or 4 (a pixel's bytes), 5 (RFC 4175's groups
    // of a pair's samples), 1 for smooth bytes (planes), 0 where nothing
    // tells.
    int byte_period;
};
content_shape shape_of_content(const uint8_t* bytes, size_t size);

// Whether the shape is 8-bit packed 4:2:2's, or could be; if not, what it
// is instead ("16-bit words of 10-bit samples", ...).
bool packed_8bit_shape(const content_shape& s, const char** instead);

#endif
