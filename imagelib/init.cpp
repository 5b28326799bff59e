// ppm_init: the standard streams, the library's options and the program name.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform.h"
#include "state.h"
#include "tolvex.h"

pm_settings pm_settings_now = {nullptr, false, false, false};

void ppm_init(int* argcp, char* argv[]) {
    pm_prepare_standard_streams();
    pm_arguments_as_utf8(*argcp, argv);

    pm_settings_now = {pm_program_name_of(*argcp > 0 ? argv[0] : nullptr, pm_program.name), false, false, false};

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
