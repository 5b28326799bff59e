// pm_exit: how the library ends a run. A harness that runs the program many
// times in one process links its own version instead.
#include <cstdio>
#include <cstdlib>

#include "state.h"

void pm_exit(int status) {
    fflush(stderr);
    // _Exit, not exit: a run that ends in an error must not deliver anything
    // still waiting in a stream's buffer.
    std::_Exit(status);
}
