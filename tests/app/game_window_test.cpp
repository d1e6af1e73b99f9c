// The game executable on a real display: its window, and its way out; and without one.
#include "shell.h"
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
// Waits up to the timeout for the child to end; -1 if it is still running (then it is killed).
int WaitForExit(pid_t pid, std::chrono::seconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

TEST(GAME_WINDOW, OpensTheVardekWindowAndEscapeEndsTheGameWithCodeZero)
{
    char* argv[] = {const_cast<char*>(VARDEK_GAME), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VARDEK_GAME, nullptr, nullptr, argv, environ), 0);
    std::string window =
        Shell("timeout 20 xdotool search --sync --onlyvisible --name '^Vardek$' | head -n 1");
    ASSERT_FALSE(window.empty()) << "no window titled Vardek";
    window.pop_back();
    std::string geometry = Shell("xdotool getwindowgeometry " + window);
    EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry;
    // The game reads whether Escape is down now, once a frame, so the key is held as a player holds it.
    Shell("xdotool windowfocus --sync " + window + " keydown Escape sleep 0.3 keyup Escape");
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(10)), 0);
}
TEST(GAME_WINDOW, WithoutADisplayOrMediaTheGameSaysWhyInOneLineAndEndsAtOnce)
{
    // SDL would fall back to a driver that shows nothing; the game must not run unseen and unquittable.
    // A display that is named but not there (no server listens on 97) is said as such, and a game with no
    // Media beside the program nor in an install beside it says where it looked.
    struct CASE
    {
        const char* what;
        const char* environment; // for env
        bool media;              // $VARDEK_DATA names a folder with a Media folder; else it is not set
        bool copied;             // the game started from a copy of its program, with no Media beside it
        int exitCode;
        const char* line;
    };
    const CASE cases[] = {
        {"no display", "-u DISPLAY -u WAYLAND_DISPLAY", true, false, 0,
         "vardek: no display to open the window on; run the game in a desktop session, or under xvfb-run\n"},
        {"a display not there", "-u WAYLAND_DISPLAY DISPLAY=:97", true, false, 0,
         "vardek: the display :97 cannot be reached (not there, or it refuses us); run the game in a desktop "
         "session, or under xvfb-run\n"},
        {"no Media", "-u DISPLAY -u WAYLAND_DISPLAY", false, true, 1,
         "vardek: no Media folder beside the program in {}/elsewhere, nor in {}/share/vardek (set "
         "VARDEK_DATA "
         "to the folder that holds Media)\n"},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.what);
        SCRATCH_FOLDER scratch;
        const std::string folder = scratch.Path("");
        std::filesystem::create_directories(scratch.Path("state/vardek"));
        std::ofstream(scratch.Path("state/vardek/trace.txt")) << "a line of the previous run\n";
        std::filesystem::create_directories(scratch.Path("work"));
        if (c.media) std::filesystem::create_directories(scratch.Path("data/Media"));
        std::string game = VARDEK_GAME;
        if (c.copied)
        {
            std::filesystem::create_directory(scratch.Path("elsewhere"));
            std::filesystem::copy_file(VARDEK_GAME, scratch.Path("elsewhere/vardek"));
            game = scratch.Path("elsewhere/vardek");
        }
        // Under the leak checker its list of the suppressions used would follow the game's line.
        // env takes its -u options before its assignments.
        const std::string data = c.media ? "VARDEK_DATA='" + scratch.Path("data") + "'" : "";
        const std::string command =
            "cd '" + scratch.Path("work") +
            "' && LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0\" "
            "env -u SDL_VIDEODRIVER -u VARDEK_DATA " +
            c.environment + " XDG_STATE_HOME='" + scratch.Path("state") + "' XDG_CACHE_HOME='" +
            scratch.Path("cache") + "' " + data + " timeout 10 '" + game + "' 2>../err.txt";
        const int status = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitCode);
        const std::vector<uint8_t> err = SCRATCH_FOLDER::Read(scratch.Path("err.txt"));
        const std::string text(err.begin(), err.end());
        std::string line = c.line;
        for (size_t at; (at = line.find("{}")) != std::string::npos;)
            line.replace(at, 2, folder.substr(0, folder.size() - 1));
        EXPECT_EQ(text.rfind(line, 0), 0u) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "one line, nothing else: " << text;
        // The trace log is opened, and so truncated, as the game starts, whatever happens next; away from
        // the build tree it is the player's, in their state folder. Without Media it is not touched. The
        // folder the game was started from is left as it was.
        EXPECT_EQ(SCRATCH_FOLDER::Read(scratch.Path("state/vardek/trace.txt")).empty(), c.media);
        EXPECT_TRUE(std::filesystem::is_empty(scratch.Path("work")));
    }
}

// The game works in its data folder, yet a replay named on the command line is read from the folder the
// game was started in: a file there that is no replay is named with its whole path, exit 1.
TEST(GAME_WINDOW, AReplayIsNamedFromTheFolderTheGameWasStartedIn)
{
    SCRATCH_FOLDER scratch;
    std::ofstream(scratch.Path("bad.replay")) << "not a replay";
    // Under the leak checker its list of the suppressions used would follow the game's line; without a
    // sound device the game would say so first.
    const std::string command =
        "cd '" + scratch.Path("") +
        "' && SDL_AUDIODRIVER=dummy LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0\" "
        "XDG_DATA_HOME='" +
        scratch.Path("data") + "' XDG_CACHE_HOME='" + scratch.Path("cache") +
        "' timeout 20 '" VARDEK_GAME "' --replay bad.replay 2>err.txt";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    const std::vector<uint8_t> err = SCRATCH_FOLDER::Read(scratch.Path("err.txt"));
    EXPECT_EQ(std::string(err.begin(), err.end()),
              "vardek: " + scratch.Path("bad.replay") + ": not a replay\n");
}
} // namespace
