#include "tools/fuzz/scratch_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace
{
struct SCRATCH
{
    std::string path;
    SCRATCH()
    {
        std::filesystem::path folder =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        path = (folder / ("vardek_fuzz_" + std::to_string(getpid()))).string();
    }
    ~SCRATCH() { std::remove(path.c_str()); }
};
} // namespace

const std::string& WriteScratchFile(const uint8_t* data, size_t size)
{
    static SCRATCH scratch;
    FILE* file = std::fopen(scratch.path.c_str(), "wb");
    if (!file) std::abort(); // a fuzz run that cannot write its input would test nothing
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
    return scratch.path;
}
