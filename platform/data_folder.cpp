#include "platform/data_folder.h"

#include "platform/file_input.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

// VARDEK_DATA_FROM_PROGRAM and VARDEK_HELPERS_FROM_PROGRAM, the install's data and helper folders as seen
// from its programs' ("../share/vardek", "../libexec/vardek"), come from the build's install layout.

namespace fs = std::filesystem;

namespace
{
// Absolute values only: a relative one would name a different folder from every working folder.
std::string AbsoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value == '/' ? value : "";
}

// Whether folder holds Media; when it does not for a reason other than its absence (a symbolic link loop,
// no permission), the reason is added to where.
bool HoldsMedia(const fs::path& folder, std::string& where)
{
    std::error_code error;
    if (fs::is_directory(folder / "Media", error)) return true;
    where = PrintableText(folder.string(), 300);
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
        where += " (Media: " + error.message() + ")";
    return false;
}

// The running program's folder, absolute with symbolic links resolved; empty when the system does not say.
std::string ProgramFolder()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? "" : program.parent_path().string();
}
} // namespace

DATA_FOLDER FindDataFolder()
{
    DATA_FOLDER found;
    std::string where;
    if (const char* variable = std::getenv("VARDEK_DATA"); variable && *variable)
    {
        std::error_code error;
        const fs::path folder = fs::absolute(variable, error).lexically_normal();
        if (HoldsMedia(folder, where))
            found.path = folder.string(), found.source = DATA_SOURCE::VARIABLE;
        else
            found.fault = "in $VARDEK_DATA, " + where;
        return found;
    }
    const std::string program = ProgramFolder();
    if (program.empty())
    {
        found.fault =
            "beside the program: the system does not say where it is (set VARDEK_DATA to the folder "
            "that holds Media)";
        return found;
    }
    if (HoldsMedia(program, where))
    {
        found.path = program, found.source = DATA_SOURCE::BUILD_TREE;
        return found;
    }
    std::string installWhere;
    const fs::path install = (fs::path(program) / VARDEK_DATA_FROM_PROGRAM).lexically_normal();
    if (HoldsMedia(install, installWhere))
    {
        found.path = install.string(), found.source = DATA_SOURCE::INSTALL;
        return found;
    }
    found.fault = "beside the program in " + where + ", nor in " + installWhere +
                  " (set VARDEK_DATA to the folder that holds Media)";
    return found;
}

std::string HelperProgram(const char* name)
{
    const fs::path program = ProgramFolder();
    if (program.empty()) return name;
    std::error_code error;
    if (fs::exists(program / name, error)) return (program / name).string();
    return ((program / VARDEK_HELPERS_FROM_PROGRAM).lexically_normal() / name).string();
}

std::string StateFolder()
{
    if (const std::string state = AbsoluteVariable("XDG_STATE_HOME"); !state.empty())
        return state + "/vardek";
    if (const std::string home = AbsoluteVariable("HOME"); !home.empty())
        return home + "/.local/state/vardek";
    return "";
}

std::string CacheFolder()
{
    if (const std::string cache = AbsoluteVariable("XDG_CACHE_HOME"); !cache.empty()) return cache + "/vardek";
    if (const std::string home = AbsoluteVariable("HOME"); !home.empty()) return home + "/.cache/vardek";
    return "";
}
