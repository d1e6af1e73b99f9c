// Runs a shell command and gives back what it wrote on standard output; empty if it could not start.
// The tests that drive whole programs (the game, its tools, xdotool) read their answers through it.
#pragma once

#include <array>
#include <cstdio>
#include <string>

inline std::string Shell(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 256> buffer;
    while (fgets(buffer.data(), int(buffer.size()), pipe))
        out += buffer.data();
    pclose(pipe);
    return out;
}
