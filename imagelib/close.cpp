// pm_close: flushing and closing streams.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "state.h"
#include "tolvex.h"

void pm_close(FILE* file) {
    // What the library still holds for the stream goes out first.
    const bool written = pm_flush_output(file) || file == stdout;
    char* buffer = pm_take_stream_buffer(file);
    if (!written) {
        // Nothing can be lost by closing an input, so a failure here changes
        // nothing the run has produced.
        fclose(file);
        free(buffer);
        return;
    }
    const char* name = pm_stream_name(file);
    errno = 0;
    if (fflush(file) != 0 || ferror(file)) pm_error("error writing %s: %s", name, strerror(errno != 0 ? errno : EIO));
    if (fclose(file) != 0) pm_error("error closing %s: %s", name, strerror(errno));
    free(buffer);
}
