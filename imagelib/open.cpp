// pm_openr: opening the input.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform.h"
#include "state.h"
#include "tolvex.h"

FILE* pm_openr(const char* name) {
    if (strcmp(name, "-") == 0) return stdin;
    FILE* file = pm_open_for_reading(name);
    // Some systems refuse to open a directory (Windows, with EACCES); others
    // open it, and only reading fails. Either way, say what it is.
    if (file == nullptr) {
        const int error = errno;
        pm_error("%s: %s", name, strerror(pm_is_directory(name) ? EISDIR : error));
    }
    long long size = 0;
    if (pm_stream_kind_of(file, &size) == PM_STREAM_DIRECTORY) pm_error("%s: %s", name, strerror(EISDIR));
    return file;
}

long long pm_regular_file_size(FILE* file) {
    long long size = -1;
    return pm_stream_kind_of(file, &size) == PM_STREAM_REGULAR ? size : -1;
}
