#include "core/trace_log.h"

#include <fstream>

// Not opened until a program asks: a stream with no file is in a failed state and drops every write.
static std::ofstream& Stream()
{
    static std::ofstream stream;
    return stream;
}

void TRACE_LOG::Open(const char* path)
{
    Stream().close();
    Stream().clear();
    Stream().open(path, std::ios::out | std::ios::trunc);
}

void TRACE_LOG::Write(const char* text)
{
    Stream() << text << '\n';
    Stream().flush();
}

std::ostream& TRACE_LOG::operator<<(const char* text)
{
    return Stream() << text;
}
std::ostream& TRACE_LOG::operator<<(int32_t value)
{
    return Stream() << value;
}
