// The game as a player who installed it starts it: from the install's bin/ in a scratch prefix, in a
// folder that has nothing to do with it, with HOME a scratch folder and no XDG folder named. Its intro
// plays, its menu shows, a match starts and runs, and the in-match menu ends it with code 0; it wrote the
// trace log, the match's replay and nothing else, all under that home, and neither the install nor the
// folder it was started from changed.
#include "tests/platform/scratch_folder.h"

#include "game_on_display.h"
#include "private_display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using namespace e2e;

// Every path under root with its size and time of change.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Listing(const fs::path& root)
{
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        files[fs::relative(entry.path(), root).string()] = {entry.is_regular_file() ? entry.file_size() : 0,
                                                            entry.is_directory() ? fs::file_time_type()
                                                                                 : entry.last_write_time()};
    return files;
}

TEST(InstalledGame, StartedFromAnyFolderReachesItsMenuAndAMatchAndWritesOnlyUnderHome)
{
    SCRATCH_FOLDER scratch;
    const std::string prefix = scratch.Path("prefix"), home = scratch.Path("home"),
                      work = scratch.Path("work");
    fs::create_directories(home);
    fs::create_directories(work);
    ASSERT_EQ(std::system(("'" CMAKE_COMMAND "' --install '" VARDEK_BUILD_DIR "' --prefix '" + prefix +
                           "' >/dev/null")
                              .c_str()),
              0);
    const auto installed = Listing(prefix);

    PRIVATE_DISPLAY display;
    ASSERT_FALSE(display.name.empty()) << "no Xvfb (tools/setup.sh installs it)";
    for (const char* variable : {"VARDEK_DATA", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        unsetenv(variable);
    setenv("HOME", home.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        GAME game(prefix + "/bin/vardek", work);
        ASSERT_FALSE(game.window.empty()) << "no window";
        // The intro film plays ten seconds first.
        ASSERT_TRUE(game.WaitUntil(60s, [](const SCREEN_SHOT& shot) { return MenuShown(shot, ALL_GOLD); }))
            << "no menu";
        game.ClickFromCorner(700, 165); // the start item
        ASSERT_TRUE(game.WaitUntil(60s, [](const SCREEN_SHOT& shot) { return MatchShown(shot, ALL_GOLD); }))
            << "no match";
        std::this_thread::sleep_for(1s);
        Shell("xdotool keydown Escape sleep 0.2 keyup Escape");
        EXPECT_TRUE(game.WaitUntil(10s, MatchMenuShown)) << "no menu after Escape";
        game.ClickFromCorner(400, 450, "0.6"); // the in-match menu's quit item
        EXPECT_EQ(game.WaitForExit(10s), 0);
    }

    // The trace log is there and empty: the installed game found its shader compiler and every file.
    const std::vector<uint8_t> trace = SCRATCH_FOLDER::Read(home + "/.local/state/vardek/trace.txt");
    EXPECT_TRUE(fs::is_regular_file(home + "/.local/state/vardek/trace.txt"));
    EXPECT_EQ(std::string(trace.begin(), trace.end()), "");
    std::set<std::string> written, cached;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home))
    {
        if (entry.is_directory()) continue;
        const std::string path = fs::relative(entry.path(), home).string();
        (path.rfind(".cache/vardek/shaders/", 0) == 0 ? cached : written).insert(path);
    }
    ASSERT_EQ(written.size(), 2u) << "trace log and replay, nothing else but the shader cache";
    EXPECT_EQ(cached.size(), 14u) << "each of the game's fourteen shaders kept once";
    EXPECT_EQ(*written.rbegin(), ".local/state/vardek/trace.txt");
    EXPECT_EQ(written.begin()->rfind(".local/share/vardek/replays/", 0), 0u) << *written.begin();
    EXPECT_TRUE(fs::is_empty(work));
    EXPECT_EQ(Listing(prefix), installed) << "the install was written to";
}
} // namespace
