#include "platform/file_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The process id keeps two programs writing the same file from sharing a scratch file.
std::string Beside(const std::string& path, const char* kind)
{
    return path + "." + std::to_string(getpid()) + kind;
}

// Writes the bytes to path and closes it; the errno of the first failure, or 0.
int WriteAndClose(const std::string& path, const void* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return errno;
    const bool written = std::fwrite(data, 1, size, file) == size;
    const int writeError = errno;
    if (std::fclose(file) != 0) return errno;
    return written ? 0 : writeError;
}
} // namespace

bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string& error)
{
    return WriteWholeFiles({{path, data, size}}, error);
}

bool WriteWholeFiles(const std::vector<OUTPUT_FILE>& files, std::string& error)
{
    size_t scratchWritten = 0; // scratch files of files[0 … scratchWritten − 1] exist
    size_t replaced = 0;       // files[0 … replaced − 1] hold their new bytes
    std::vector<bool> existed(files.size(), false), backedUp(files.size(), false);
    auto fail = [&](size_t index, int code)
    {
        // Undo in reverse: the old bytes go back from their hard-linked copies, new files go away. (Where
        // the file system has no hard links an old file cannot come back; its new bytes are kept whole.)
        for (size_t i = replaced; i-- > 0;)
            if (backedUp[i])
                std::rename(Beside(files[i].path, ".old").c_str(), files[i].path.c_str());
            else if (!existed[i])
                std::remove(files[i].path.c_str());
        for (size_t i = 0; i < files.size(); ++i)
        {
            if (i >= replaced && i < scratchWritten) std::remove(Beside(files[i].path, ".part").c_str());
            if (i >= replaced && backedUp[i]) std::remove(Beside(files[i].path, ".old").c_str());
        }
        error = "cannot write " + files[index].path + ": " + std::strerror(code);
        return false;
    };
    for (; scratchWritten < files.size(); ++scratchWritten)
    {
        const OUTPUT_FILE& file = files[scratchWritten];
        if (const int code = WriteAndClose(Beside(file.path, ".part"), file.data, file.size); code != 0)
        {
            std::remove(Beside(file.path, ".part").c_str());
            return fail(scratchWritten, code);
        }
    }
    // A rename can still fail (a folder in the way, a file of another user's in a shared folder), so with
    // more than one file each old one is kept under a second name until all are in place.
    for (size_t i = 0; i < files.size(); ++i)
    {
        struct stat status
        {
        };
        existed[i] = lstat(files[i].path.c_str(), &status) == 0;
        if (existed[i] && S_ISDIR(status.st_mode)) return fail(i, EISDIR);
        if (files.size() > 1)
            backedUp[i] = link(files[i].path.c_str(), Beside(files[i].path, ".old").c_str()) == 0;
    }
    for (; replaced < files.size(); ++replaced)
        if (std::rename(Beside(files[replaced].path, ".part").c_str(), files[replaced].path.c_str()) != 0)
            return fail(replaced, errno);
    for (size_t i = 0; i < files.size(); ++i)
        if (backedUp[i]) std::remove(Beside(files[i].path, ".old").c_str());
    return true;
}
