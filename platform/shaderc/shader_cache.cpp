#include "platform/shaderc/shader_cache.h"

#include "platform/shaderc/shader_protocol.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Changes whenever what an entry holds is laid out differently.
constexpr const char* ENTRY_HEADER = "vardek shader cache 1\n";
// Far above any entry (a request and its answer are a few kilobytes); a larger file is not read.
constexpr std::streamoff ENTRY_LIMIT = 16 << 20;

uint64_t Fnv1a(const std::string& bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes)
        hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    return hash;
}

std::string Sum(const std::string& bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Fnv1a(bytes)));
    return text;
}
} // namespace

SHADER_CACHE::SHADER_CACHE(std::string folder_, const std::string& programPath)
{
    struct stat program{};
    if (folder_.empty() || stat(programPath.c_str(), &program) != 0) return;
    folder = std::move(folder_);
    compiler = programPath + " " + std::to_string(program.st_size) + " " + std::to_string(program.st_mtim.tv_sec) +
               "." + std::to_string(program.st_mtim.tv_nsec) + "\n";
}

std::string SHADER_CACHE::Key(const std::string& request) const
{
    return ENTRY_HEADER + compiler + request;
}

std::string SHADER_CACHE::EntryPath(const std::string& key) const
{
    return folder + "/" + Sum(key);
}

bool SHADER_CACHE::Find(const std::string& request, bool isVertexShader, COMPILED_SHADER& out) const
{
    if (folder.empty()) return false;
    const std::string key = Key(request);
    std::ifstream file(EntryPath(key), std::ios::binary | std::ios::ate);
    if (!file || file.tellg() > ENTRY_LIMIT) return false;
    const std::streamoff size = file.tellg();
    std::string entry(size_t(size), '\0');
    file.seekg(0);
    if (!file.read(entry.data(), size) || !entry.starts_with(key)) return false;
    // A flipped byte in the GLSL would still read as an answer: the sum catches what the format cannot.
    const size_t sumEnd = entry.find('\n', key.size());
    if (sumEnd == std::string::npos) return false;
    const std::string answer = entry.substr(sumEnd + 1);
    COMPILED_SHADER shader;
    std::string text;
    if (entry.compare(key.size(), sumEnd - key.size(), Sum(answer)) != 0 ||
        ParseAnswer(answer, shader, text) != ANSWER::COMPILED ||
        shader.isVertexShader != isVertexShader)
        return false;
    out = std::move(shader);
    return true;
}

void SHADER_CACHE::Keep(const std::string& request, const std::string& answer) const
{
    if (folder.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string key = Key(request);
    const std::string path = EntryPath(key);
    const std::string temporary = path + "." + std::to_string(getpid()) + ".new";
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    const std::string sum = Sum(answer) + "\n";
    file.write(key.data(), std::streamsize(key.size()));
    file.write(sum.data(), std::streamsize(sum.size()));
    file.write(answer.data(), std::streamsize(answer.size()));
    file.close();
    if (file) std::filesystem::rename(temporary, path, error);
    if (!file || error) std::filesystem::remove(temporary, error);
    if (error) std::filesystem::remove(temporary, error);
}
