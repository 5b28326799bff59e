// pm_close: flushing and closing streams.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "state.h"
#include "tolvex.h"

void pm_close(FILE* file) {
    if (file != stdout) {
        pm_flush_output(file);
        // Nothing read can be lost by closing an input, so a failure here
        // changes nothing the run has produced.
        char* buffer = pm_take_stream_buffer(file);
        fclose(file);
        free(buffer);
        return;
    }
    pm_flush_output(file);
    errno = 0;
    if (fflush(file) != 0 || ferror(file))
        pm_error("error writing standard output: %s", strerror(errno != 0 ? errno : EIO));
    char* buffer = pm_take_stream_buffer(file);
    if (fclose(file) != 0) pm_error("error closing standard output: %s", strerror(errno));
    free(buffer);
}
