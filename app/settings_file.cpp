/*
 * Keeps the settings as name=value text. One table ties each name to the variable it sets and the
 * values it may take, and both LoadSettings and SaveSettings walk it, so a new numeric setting
 * needs just a new row there. The last joined address is text and is handled apart from the table.
 */
#include "app/settings_file.h"

#include "app/match_settings.h"
#include "app/options.h"
#include "platform/file_output.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
struct SETTING
{
    const char* name;
    int32_t* value;
    int32_t minimum, maximum, step; // a value must be minimum + k · step, up to maximum
};
const SETTING settings[] = {
    {"sides", &playerCountSetting, 2, 4, 1},       {"unitLimit", &unitLimitSetting, 10, 100, 10},
    {"growth", &unitGrowthSetting, 0, 3, 1},       {"difficulty", &difficultySetting, 0, 2, 1},
    {"musicVolume", &musicVolumeOption, 0, 10, 1}, {"fullScreen", &fullScreenOption, 0, 1, 1},
    {"edgeScroll", &edgeScrollOption, 0, 2, 1},
};
// Larger than any file of these lines; a bigger one is not ours and is not read.
constexpr std::uintmax_t MAX_FILE_BYTES = 4096;
// What a host's name or address and its port are written with.
constexpr const char* ADDRESS_CHARACTERS =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]";
} // namespace

std::string lastJoinAddress;

std::string SettingsPath()
{
    // A relative value is passed over like a missing one, so the path does not depend on the
    // working directory.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return std::string(config) + "/vardek/settings.txt";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.config/vardek/settings.txt";
    return {};
}

void LoadSettings(const std::string& path)
{
    std::error_code error;
    // A folder or a pipe at this path is not opened, and the settings stay as they are.
    if (path.empty() || !std::filesystem::is_regular_file(path, error) ||
        std::filesystem::file_size(path, error) > MAX_FILE_BYTES || error)
        return;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
    {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals);
        if (name == "lastJoin")
        {
            const std::string address = line.substr(equals + 1);
            // An address that is too long or holds another character, such as a space, leaves the
            // former one in place.
            if (address.size() <= 100 && address.find_first_not_of(ADDRESS_CHARACTERS) == std::string::npos)
                lastJoinAddress = address;
            continue;
        }
        int32_t value = 0;
        const char* first = line.data() + equals + 1;
        const char* last = line.data() + line.size();
        auto [stop, parsed] = std::from_chars(first, last, value);
        // The whole text after the equals sign must be a number: 20x, an empty value or one too
        // large for int32_t skips the line.
        if (parsed != std::errc() || stop != last || first == last) continue;
        // For unitLimit, 30 passes because (30 - 10) % 10 is 0, while 35 leaves 5 and is ignored.
        // If a name comes twice, the later valid line wins.
        for (const SETTING& s : settings)
            if (name == s.name && value >= s.minimum && value <= s.maximum &&
                (value - s.minimum) % s.step == 0)
                *s.value = value;
    }
}

bool SaveSettings(const std::string& path, std::string& error)
{
    std::string text;
    for (const SETTING& s : settings)
        text += std::string(s.name) + "=" + std::to_string(*s.value) + "\n";
    if (!lastJoinAddress.empty()) text += "lastJoin=" + lastJoinAddress + "\n";
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
    if (made)
    {
        error = "cannot write " + path + ": " + made.message();
        return false;
    }
    return WriteWholeFile(path, text.data(), text.size(), error);
}
