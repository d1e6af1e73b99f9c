// Writes its arguments to the trace log: each with Write, except that the last one is appended by
// insertion. With "--exit-now" as the last argument, every argument before it is written with Write and
// the program ends at once, without static destruction, as the game does after a fatal shader error. With
// "--unopened" as the first argument the log is never opened, as in the tools.
#include "core/trace_log.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    const int first = argc > 1 && std::strcmp(argv[1], "--unopened") == 0 ? 2 : 1;
    if (first == 1) TRACE_LOG::Open("trace.txt");
    TRACE_LOG log;
    bool exitNow = argc > first && std::strcmp(argv[argc - 1], "--exit-now") == 0;
    for (int i = first; i < argc - 1; ++i)
        log.Write(argv[i]);
    if (exitNow) std::_Exit(0);
    if (argc > first) log << argv[argc - 1] << ", " << -42;
    return 0;
}
