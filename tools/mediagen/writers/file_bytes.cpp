#include "tools/mediagen/writers/file_bytes.h"

#include "platform/file_output.h"

#include <cstdio>

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string error;
    if (WriteWholeFile(path, bytes.data(), bytes.size(), error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}
