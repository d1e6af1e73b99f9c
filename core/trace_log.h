// The game's diagnostic file "trace.txt" in the working directory: one line for each resource that failed
// to load and a few geometry diagnostics, nothing in normal play. It is truncated when the program starts
// and stays open until the program ends. Lines end in LF. If the folder is not writable every write is
// silently dropped.
#pragma once

#include <cstdint>
#include <ostream>

class TRACE_LOG
{
public:
    // Writes text and a line break, then flushes so the line survives an immediate exit.
    void Write(const char* text);

    // Appends without a line break or flush; chains like a stream.
    std::ostream& operator<<(const char* text);
    std::ostream& operator<<(int32_t value);
};
