// Large stdio buffers for the input: standard input, and the file the
// program names instead. (Output goes through the PPM writer's own buffer.)
#include <cstdlib>

#include "state.h"

// Large enough that a 4K frame takes about a hundred reads, small enough to
// stay in the core's L2 cache beside the rows: 256 KiB and more measured
// slower, not faster.
enum { BUFFER_SIZE = 128 * 1024, STREAMS = 2 };

// The streams the library has given a buffer, and their buffers.
static FILE* buffered[STREAMS] = {};
static char* buffers[STREAMS] = {};

void pm_buffer_stream(FILE* file) {
    for (int i = 0; i < STREAMS; ++i) {
        if (buffered[i] == file) return;
        if (buffered[i] == nullptr) {
            // Without memory the stream keeps stdio's own small buffer.
            char* buffer = static_cast<char*>(malloc(BUFFER_SIZE));
            if (buffer == nullptr || setvbuf(file, buffer, _IOFBF, BUFFER_SIZE) != 0) {
                free(buffer);
                return;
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
            buffered[i] = nullptr;
            buffers[i] = nullptr;
            return buffer;
        }
    }
    return nullptr;
}

void pm_discard_stream_buffers() {
    for (int i = 0; i < STREAMS; ++i) {
        free(buffers[i]);
        buffered[i] = nullptr;
        buffers[i] = nullptr;
    }
}
