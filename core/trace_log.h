// The game's diagnostic file: one line for each resource that failed to load and a few geometry
// diagnostics, nothing in normal play. A program decides where it goes by opening it: the game opens
// "trace.txt" in its working folder as the first thing it does, which truncates the file, and it stays
// open until the program ends. Until then, in a program that never opens it (the tools, the test
// programs), and when the file cannot be opened (a read-only folder), every line is silently dropped, so
// no program leaves or replaces a "trace.txt" in a folder it was merely started from. Lines end in LF.
#pragma once

#include <cstdint>
#include <ostream>

class TRACE_LOG
{
  public:
    // Truncates path and sends every later line there. Opening again closes the previous file.
    static void Open(const char* path);

    // Writes text and a line break, then flushes so the line survives an immediate exit.
    void Write(const char* text);

    // Appends without a line break or flush; chains like a stream.
    std::ostream& operator<<(const char* text);
    std::ostream& operator<<(int32_t value);
};
