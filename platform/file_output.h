// Whole-file output for the tools and screenshots: a file is either left as it was or replaced by the
// complete new bytes, never left half written. The bytes go to a scratch file beside the target (same
// folder, so the rename cannot cross file systems), which is renamed over the target once it is written
// and closed; on any failure the scratch file is removed and the target is untouched.
#pragma once

#include <cstddef>
#include <string>

// False when the file cannot be written; error then reads "cannot write PATH: reason".
bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string& error);
