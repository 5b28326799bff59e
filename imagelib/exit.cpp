// pm_exit: how the library ends a run. A harness that runs the program many
// times in one process links its own version instead.
#include <unistd.h>

#include <cstdio>

#include "state.h"

void pm_exit(int status) {
    fflush(stderr);
    // _exit, not exit: a run that ends in an error must not deliver a
    // header or rows still waiting in the standard output buffer.
    _exit(status);
}
