// Writes its arguments to the trace log: each with Write, except that the last one is appended by
// insertion. With "--exit-now" as the last argument, every argument before it is written with Write and
// the program ends at once, without static destruction, as the game does after a fatal shader error.
#include "core/trace_log.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    TRACE_LOG log;
    bool exitNow = argc > 1 && std::strcmp(argv[argc - 1], "--exit-now") == 0;
    for (int i = 1; i < argc - 1; ++i)
        log.Write(argv[i]);
    if (exitNow) std::_Exit(0);
    if (argc > 1) log << argv[argc - 1] << ", " << -42;
    return 0;
}
