// The readers under fuzz take a path, as the game gives them: each input is written to one scratch file
// of this process, in memory-backed /dev/shm when the machine has it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Replaces the scratch file's contents with the bytes and returns its path; the file goes at exit.
const std::string& WriteScratchFile(const uint8_t* data, size_t size);
