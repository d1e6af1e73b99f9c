#include "platform/file_input.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Opens path for reading when it is a regular file; -1 with the reason in error otherwise. O_NONBLOCK
// keeps the open of a FIFO with no writer from waiting for one; it changes nothing for a regular file.
int OpenRegular(const std::string& path, struct stat& status, std::string& error)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        error = PrintableText(path) + ": cannot open (" + std::strerror(errno) + ")";
        return -1;
    }
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        error = PrintableText(path) + ": " +
                (S_ISDIR(status.st_mode) ? "a folder, not a file" : "not a regular file");
        close(fd);
        return -1;
    }
    return fd;
}
} // namespace

bool ReadDataFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& error)
{
    struct stat status
    {
    };
    const int fd = OpenRegular(path, status, error);
    if (fd < 0) return false;
    auto fail = [&](const std::string& reason)
    {
        error = PrintableText(path) + ": " + reason;
        close(fd);
        bytes.clear();
        return false;
    };
    if (uint64_t(status.st_size) > limit)
        return fail("larger than " + std::to_string(limit) + " bytes, the most this file may hold");
    bytes.resize(size_t(status.st_size));
    // A file that grows while it is read is read to the size it had; one that shrinks, to its new end.
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(std::string("cannot read (") + std::strerror(errno) + ")");
        if (got == 0) break;
        done += size_t(got);
    }
    bytes.resize(done);
    close(fd);
    return true;
}

bool IsReadableDataFile(const std::string& path, std::string& error)
{
    struct stat status
    {
    };
    const int fd = OpenRegular(path, status, error);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool IsNameInsideFolder(std::string_view name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    for (;;)
    {
        const size_t end = name.find_first_of("/\\", start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
        if (part == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

std::string PrintableText(std::string_view text, size_t limit)
{
    const bool cut = text.size() > limit;
    std::string out;
    for (unsigned char c : text.substr(0, limit))
    {
        if (c >= ' ' && c < 0x7f && c != '\\')
        {
            out += char(c);
            continue;
        }
        static constexpr char DIGITS[] = "0123456789abcdef";
        out += {'\\', 'x', DIGITS[c >> 4], DIGITS[c & 15]};
    }
    return cut ? out + "..." : out;
}
