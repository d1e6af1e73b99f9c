// Whole-file output for the tools and screenshots: a file is either left as it was or replaced by the
// complete new bytes, never left half written. The bytes go to a scratch file beside the target (same
// folder, so the rename cannot cross file systems), which is renamed over the target once it is written
// and closed; on any failure the scratch file is removed and the target is untouched. A set of files that
// belong together is replaced the same way as one: all of them, or none.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct OUTPUT_FILE
{
    std::string path; // the file to replace
    const void* data; // its new bytes, held by the caller
    size_t size;
};

// False when the file cannot be written; error then reads "cannot write PATH: reason".
bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string& error);

// Every file replaced, or, when any one of them cannot be written, every one left as it was (a full disk
// that takes the second file leaves no new first one); error as above, for the file that failed.
bool WriteWholeFiles(const std::vector<OUTPUT_FILE>& files, std::string& error);
