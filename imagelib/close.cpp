// pm_close: flushing and closing streams.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "state.h"
#include "tolvex.h"

void pm_close(FILE* file) {
    if (file != stdout) {
        // Nothing read can be lost by closing an input, so a failure here
        // changes nothing the run has produced.
        fclose(file);
        return;
    }
    pm_release_output();
    errno = 0;
    if (fflush(file) != 0 || ferror(file))
        pm_error("error writing standard output: %s", strerror(errno != 0 ? errno : EIO));
    if (fclose(file) != 0) pm_error("error closing standard output: %s", strerror(errno));
}
