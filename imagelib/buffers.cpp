// Large stdio buffers for the input, given at its first read (pm_read), so
// that only the stream that really is the input ever holds one. (Output goes
// through the PPM writer's own buffer.)
#include <cstdlib>

#include "state.h"

// Large enough that a 4K frame takes about a hundred reads, small enough to
// stay in the core's L2 cache beside the rows: 256 KiB and more measured
// slower, not faster.
enum { LARGE_BUFFER = 128 * 1024, STREAMS = 2 };

// The streams the library has seen, and the buffers it gave them (null
// where it could give none).
static FILE* buffered[STREAMS] = {};
static char* buffers[STREAMS] = {};

static void forget(int slot) {
    buffered[slot] = nullptr;
    buffers[slot] = nullptr;
}

void pm_buffer_stream(FILE* file) {
    for (int i = 0; i < STREAMS; ++i) {
        if (buffered[i] == file) return;
        if (buffered[i] == nullptr) {
            // Without memory the stream keeps stdio's own small buffer; it is
            // still taken as seen, since a stream once used must not be
            // given another buffer.
            char* buffer = static_cast<char*>(malloc(LARGE_BUFFER));
            if (buffer != nullptr && setvbuf(file, buffer, _IOFBF, LARGE_BUFFER) != 0) {
                free(buffer);
                buffer = nullptr;
            }
            buffered[i] = file;
            buffers[i] = buffer;
            return;
        }
    }
}

char* pm_take_stream_buffer(FILE* file) {
    for (int i = 0; i < STREAMS; ++i) {
        if (buffered[i] == file) {
            char* buffer = buffers[i];
            forget(i);
            return buffer;
        }
    }
    return nullptr;
}

void pm_discard_stream_buffers() {
    for (int i = 0; i < STREAMS; ++i) {
        free(buffers[i]);
        forget(i);
    }
}
