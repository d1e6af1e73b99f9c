// Writes a byte buffer to a file in one piece, shared by the media writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Replaces the file whole (see platform/file_output.h). False when it cannot be written; the file and
// the reason are then printed on stderr, since the callers only pass the failure up.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
