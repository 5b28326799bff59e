// pm_read: reading the input.
#include <cerrno>
#include <cstdio>

#include "platform.h"
#include "state.h"
#include "tolvex.h"

size_t pm_read(FILE* file, void* bytes, size_t count) {
    // The first read shows which stream is the input: it gets the large
    // buffer now, before stdio has made one of its own.
    pm_buffer_stream(file);
    char* at = static_cast<char*>(bytes);
    size_t got = 0;
    for (;;) {
        errno = 0;  // so that a failure's cause is this read's, not some earlier call's
        got += fread(at + got, 1, count - got, file);
        if (got == count || !ferror(file)) return got;
        // A descriptor left non-blocking by whoever shares it (a parent
        // process, a terminal) has simply nothing to read yet: wait for
        // bytes, then go on where the read stopped.
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !pm_wait_for_descriptor(fileno(file), false)) return got;
        clearerr(file);
    }
}
