#include "core/trace_log.h"

#include <fstream>

// Opened during static initialisation so that lines written from any constructor reach the file.
static std::ofstream& Stream()
{
    static std::ofstream stream("trace.txt", std::ios::out | std::ios::trunc);
    return stream;
}

[[maybe_unused]] static std::ofstream& openedAtStart = Stream();

void TRACE_LOG::Write(const char* text)
{
    Stream() << text << '\n';
    Stream().flush();
}

std::ostream& TRACE_LOG::operator<<(const char* text) { return Stream() << text; }
std::ostream& TRACE_LOG::operator<<(int32_t value) { return Stream() << value; }
