#include "platform/file_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string& error)
{
    // The process id keeps two programs writing the same file from sharing a scratch file.
    const std::string scratch = path + "." + std::to_string(getpid()) + ".part";
    auto fail = [&](int code)
    {
        std::remove(scratch.c_str());
        error = "cannot write " + path + ": " + std::strerror(code);
        return false;
    };
    std::FILE* file = std::fopen(scratch.c_str(), "wb");
    if (!file) return fail(errno);
    const bool written = std::fwrite(data, 1, size, file) == size;
    const int writeError = errno;
    if (std::fclose(file) != 0) return fail(errno);
    if (!written) return fail(writeError);
    if (std::rename(scratch.c_str(), path.c_str()) != 0) return fail(errno);
    return true;
}
