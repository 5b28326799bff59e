// pm_openr: opening the input.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "state.h"
#include "tolvex.h"

FILE* pm_openr(const char* name) {
    if (strcmp(name, "-") == 0) return stdin;
    FILE* file = fopen(name, "rb");
    if (file == nullptr) pm_error("%s: %s", name, strerror(errno));
    // Opening a directory for reading succeeds; reading it does not.
    struct stat status;
    if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) pm_error("%s: %s", name, strerror(EISDIR));
    pm_buffer_stream(file);
    return file;
}
