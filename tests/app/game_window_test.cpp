// The game executable on a real display: its window, and its way out; and without one.
#include "shell.h"
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
TEST(GAME_WINDOW, WithoutADisplayTheGameSaysWhyAndEndsAtOnceWithCodeZero)
{
    // SDL would fall back to a driver that shows nothing; the game must not run unseen and unquittable.
    SCRATCH_FOLDER scratch;
    std::ofstream(scratch.Path("trace.txt")) << "a line of the previous run\n";
    const std::string command = "cd '" + scratch.Path("") +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 '" +
                                VARDEK_GAME + "' 2>err.txt";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    // The trace log is opened, and so truncated, as the game starts, whatever happens next.
    EXPECT_TRUE(SCRATCH_FOLDER::Read(scratch.Path("trace.txt")).empty());
    const std::vector<uint8_t> err = SCRATCH_FOLDER::Read(scratch.Path("err.txt"));
    const std::string text(err.begin(), err.end());
    EXPECT_NE(text.find("vardek: no display to open the window on; run the game in a desktop session, or "
                        "under xvfb-run\n"),
              std::string::npos)
        << text;
}
} // namespace
