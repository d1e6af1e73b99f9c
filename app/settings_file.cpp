#include "app/settings_file.h"

#include "app/match_settings.h"
#include "platform/file_output.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
struct SETTING
{
    const char* name;
    int32_t* value;
    int32_t low, high, step; // the values the menu steps through
};
const SETTING settings[] = {
    {"sides", &playerCountSetting, 2, 4, 1},
    {"unit-limit", &unitLimitSetting, 10, 100, 10},
    {"growth", &unitGrowthSetting, 0, 3, 1},
};
} // namespace

std::string SettingsPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) return std::string(config) + "/vardek/settings";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/vardek/settings";
    return {};
}

bool LoadSettings(const std::string& path)
{
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string name, rest;
        int32_t value = 0;
        if (!(words >> name >> value) || (words >> rest)) continue;
        for (const SETTING& s : settings)
            if (name == s.name && value >= s.low && value <= s.high && (value - s.low) % s.step == 0)
                *s.value = value;
    }
    return true;
}

bool SaveSettings(const std::string& path, std::string& error)
{
    std::string text;
    for (const SETTING& s : settings)
        text += std::string(s.name) + " " + std::to_string(*s.value) + "\n";
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    return WriteWholeFile(path, text.data(), text.size(), error);
}
