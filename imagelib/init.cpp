// ppm_init: the library's options and the program name.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "state.h"
#include "tolvex.h"

pm_settings pm_settings_now = {nullptr, false, false, false};

static const char* base_name(const char* path) {
    if (path == nullptr || *path == '\0') return pm_program.name;
    const char* slash = strrchr(path, '/');
    return slash != nullptr && slash[1] != '\0' ? slash + 1 : path;
}

// A closed standard descriptor would be handed to the next file opened, so
// that "standard output" could silently become the input file. Each closed one
// is filled with /dev/null opened the wrong way round: reading a closed
// standard input, or writing a closed standard output, still fails as it
// would have, with EBADF.
static void occupy_closed_std_descriptors() {
    const int access_for[2] = {O_WRONLY, O_RDONLY};
    for (int fd = 0; fd < 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) {
            const int opened = open("/dev/null", access_for[fd]);
            if (opened != -1 && opened != fd) close(opened);
        }
    }
}

void ppm_init(int* argcp, char* argv[]) {
    // POSIX streams make no difference between text and binary: nothing read
    // or written is translated.
    occupy_closed_std_descriptors();
    // A reader that goes away early is reported as a write error, not a
    // silent death by SIGPIPE.
    signal(SIGPIPE, SIG_IGN);

    pm_buffer_stream(stdin);

    pm_settings_now = {base_name(*argcp > 0 ? argv[0] : nullptr), false, false, false};

    bool version = false;
    const struct {
        const char* name;
        bool* flag;
    } options[] = {{"--help", &pm_settings_now.help},
                   {"--version", &version},
                   {"--plain", &pm_settings_now.plain},
                   {"--quiet", &pm_settings_now.quiet}};
    int kept = *argcp > 0 ? 1 : 0;
    bool options_ended = false;
    for (int i = kept; i < *argcp; ++i) {
        bool taken = false;
        if (!options_ended && strcmp(argv[i], "--") == 0) options_ended = taken = true;
        for (const auto& option : options) {
            if (!options_ended && !taken && strcmp(argv[i], option.name) == 0) *option.flag = taken = true;
        }
        if (!taken) argv[kept++] = argv[i];
    }
    // On a help request the program is left nothing but its name: it reports
    // its usage, and pm_usage prints the full help.
    if (pm_settings_now.help && kept > 1) kept = 1;
    argv[kept] = nullptr;
    *argcp = kept;
    if (version && !pm_settings_now.help) {
        if (printf("%s %s\n", pm_program.name, pm_program.version) < 0 || fflush(stdout) != 0)
            pm_error("error writing standard output: %s", strerror(errno));
        pm_exit(0);
    }
}
