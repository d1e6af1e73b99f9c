// The settings remembered between runs: where they live, a round trip, what a damaged file keeps, and the
// options screen that steps the player's options.
#include "app/match_settings.h"
#include "app/options.h"
#include "app/options_menu.h"
#include "app/settings_file.h"
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
// Every remembered setting, so a test can set them all and put back what it found.
struct ALL_SETTINGS
{
    int32_t sides = 4, unitLimit = 30, growth = 2, difficulty = 1, music = 10, fullScreen = 0, edge = 1;
    static ALL_SETTINGS Now()
    {
        return {playerCountSetting, unitLimitSetting, unitGrowthSetting, difficultySetting,
                musicVolumeOption,  fullScreenOption, edgeScrollOption};
    }
    void Apply() const
    {
        playerCountSetting = sides, unitLimitSetting = unitLimit, unitGrowthSetting = growth;
        difficultySetting = difficulty, musicVolumeOption = music, fullScreenOption = fullScreen;
        edgeScrollOption = edge;
    }
    bool operator==(const ALL_SETTINGS&) const = default;
};

class SETTINGS_FILE : public testing::Test
{
  protected:
    void SetUp() override { ALL_SETTINGS{}.Apply(); }
    void TearDown() override { saved.Apply(); }
    ALL_SETTINGS saved = ALL_SETTINGS::Now();
    SCRATCH_FOLDER scratch;
};
} // namespace

TEST_F(SETTINGS_FILE, EverySettingComesBackFromTheFileItWasSavedTo)
{
    const std::string path = scratch.Path("config/vardek/settings.txt"); // folders made as needed
    const ALL_SETTINGS chosen{3, 70, 0, 2, 4, 1, 2};
    chosen.Apply();
    std::string error;
    ASSERT_TRUE(SaveSettings(path, error)) << error;
    ALL_SETTINGS{}.Apply();
    LoadSettings(path);
    EXPECT_EQ(ALL_SETTINGS::Now(), chosen);
}

TEST_F(SETTINGS_FILE, ADamagedFileLosesOnlyTheLinesItGotWrong)
{
    struct CASE
    {
        const char* text;
        ALL_SETTINGS expected;
    };
    const ALL_SETTINGS defaults;
    const CASE cases[] = {
        {"sides=2\nunitLimit=100\n", {2, 100, 2, 1, 10, 0, 1}},
        {"sides=5\nunitLimit=35\ngrowth=-1\ndifficulty=3\n", defaults}, // out of range or off its step
        {"sides=3x\nunitLimit=\n=4\nmusicVolume 3\n", defaults},        // not numbers, no name, no '='
        {"colour=2\nsides=3\n", {3, 30, 2, 1, 10, 0, 1}},               // an unknown name is passed over
        {"edgeScroll=0\r\nfullScreen=1\n", {4, 30, 2, 1, 10, 1, 1}},    // a CR ends no number
        {"", defaults},
        {"\xff\xfe garbage\nmusicVolume=0", {4, 30, 2, 1, 0, 0, 1}}, // the last line needs no LF
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.text);
        ALL_SETTINGS{}.Apply();
        const std::string path = scratch.Path("settings.txt");
        std::ofstream(path, std::ios::binary) << c.text;
        LoadSettings(path);
        EXPECT_EQ(ALL_SETTINGS::Now(), c.expected);
    }
}

TEST_F(SETTINGS_FILE, WhatIsNoSettingsFileLeavesTheSettingsAlone)
{
    std::filesystem::create_directories(scratch.Path("folder"));
    std::ofstream(scratch.Path("huge")) << std::string(100000, '\n') << "sides=2\n";
    for (const std::string& path : {std::string(), scratch.Path("missing"), scratch.Path("folder"),
                                    scratch.Path("huge"), std::string("/dev/zero")})
    {
        SCOPED_TRACE(path);
        LoadSettings(path);
        EXPECT_EQ(ALL_SETTINGS::Now(), ALL_SETTINGS{});
    }
    std::string error;
    std::ofstream(scratch.Path("file")) << "x";
    EXPECT_FALSE(SaveSettings(scratch.Path("file/settings.txt"), error)); // a file where its folder should be
    EXPECT_NE(error.find("file/settings.txt"), std::string::npos) << error;
}

TEST(SETTINGS_PATH, TheConfigFolderOfTheEnvironmentElseTheHomes)
{
    struct CASE
    {
        const char *config, *home, *path;
    };
    const CASE cases[] = {
        {"/cfg", "/home/a", "/cfg/vardek/settings.txt"},
        {nullptr, "/home/a", "/home/a/.config/vardek/settings.txt"},
        {"relative", "/home/a", "/home/a/.config/vardek/settings.txt"}, // a relative one is not used
        {"", "", ""},
        {nullptr, nullptr, ""},
    };
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string keptConfig = savedConfig ? savedConfig : "", keptHome = savedHome ? savedHome : "";
    for (const CASE& c : cases)
    {
        c.config ? setenv("XDG_CONFIG_HOME", c.config, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(SettingsPath(), c.path) << (c.config ? c.config : "(none)");
    }
    savedConfig ? setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    savedHome ? setenv("HOME", keptHome.c_str(), 1) : unsetenv("HOME");
}

namespace
{
class CLICK_MOUSE final : public MENU_MOUSE
{
  public:
    int32_t x = 0, y = 0;
    bool held = false;
    bool IsInside(int32_t left, int32_t top, int32_t right, int32_t bottom) const override
    {
        return left <= x && x <= right && top <= y && y <= bottom;
    }
    bool Clicked(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        return held && IsInside(left, top, right, bottom);
    }
    void SetClickDelay(uint32_t) override { held = false; } // one action a click
    OPTIONS_CHOICE ClickLine(int32_t i)
    {
        const RECT line = OptionsLine(i);
        x = (line.left + line.right) / 2, y = (line.top + line.bottom) / 2, held = true;
        return RenderOptions({}, *this);
    }
};
} // namespace

TEST_F(SETTINGS_FILE, EachOptionsLineStepsItsOptionAndWrapsAndTheLastGoesBack)
{
    CLICK_MOUSE mouse;
    for (int32_t click = 1; click <= 11; ++click)
    {
        EXPECT_EQ(mouse.ClickLine(0), OPTIONS_CHOICE::NONE);
        EXPECT_EQ(musicVolumeOption, (10 + click) % 11) << "click " << click; // 10 → 0 → 1 … → 10
    }
    mouse.ClickLine(1);
    EXPECT_EQ(fullScreenOption, 1);
    mouse.ClickLine(1);
    EXPECT_EQ(fullScreenOption, 0);
    for (int32_t expected : {2, 0, 1})
    {
        mouse.ClickLine(2);
        EXPECT_EQ(edgeScrollOption, expected);
        EXPECT_EQ(EdgeScrollFactor(), edgeScrollFactors[expected]);
    }
    EXPECT_EQ(mouse.ClickLine(3), OPTIONS_CHOICE::BACK);
    EXPECT_EQ(ALL_SETTINGS::Now(), ALL_SETTINGS{});
}
