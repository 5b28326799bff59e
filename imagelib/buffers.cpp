// Large stdio buffers for the input: standard input, or the file the program
// names instead. (Output goes through the PPM writer's own buffer.)
#include <cstdlib>

#include "state.h"

// Large enough that a 4K frame takes about a hundred reads, small enough to
// stay in the core's L2 cache beside the rows: 256 KiB and more measured
// slower, not faster.
enum { LARGE_BUFFER = 128 * 1024, STREAMS = 2 };

// The streams the library has given a buffer, and their buffers.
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
            // Without memory the stream keeps stdio's own small buffer.
            char* buffer = static_cast<char*>(malloc(LARGE_BUFFER));
            if (buffer == nullptr || setvbuf(file, buffer, _IOFBF, LARGE_BUFFER) != 0) {
                free(buffer);
                return;
            }
            buffered[i] = file;
            buffers[i] = buffer;
            return;
        }
    }
}

void pm_move_stream_buffer(FILE* from, FILE* to) {
    for (int i = 0; i < STREAMS; ++i) {
        if (buffered[i] != from) continue;
        // Back to stdio's own buffer, which it makes only if the stream is
        // ever used.
        setvbuf(from, nullptr, _IOFBF, BUFSIZ);
        if (setvbuf(to, buffers[i], _IOFBF, LARGE_BUFFER) != 0) {
            free(buffers[i]);
            forget(i);
            return;
        }
        buffered[i] = to;
        return;
    }
    pm_buffer_stream(to);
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
