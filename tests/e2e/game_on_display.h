// The game as the end-to-end tests drive it from outside: started on the display DISPLAY names, its window
// found, polled by screenshots until a step shows, clicked by relative motion of its cursor; and the
// marks by which a shot is known for the menu or for a match.
#pragma once

#include "screen_shot.h"
#include "shell.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace e2e
{
using namespace std::chrono_literals;
using CLOCK = std::chrono::steady_clock;

// The game started from a folder of the test's on the display DISPLAY names, in the environment the test
// set, and its window found.
class GAME
{
  public:
    GAME(const std::string& program, const std::string& folder)
    {
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        // Polled here rather than with xdotool's own wait, which looks only every half second.
        for (auto deadline = CLOCK::now() + 20s; Running() && window.empty() && CLOCK::now() < deadline;)
        {
            window = Shell("xdotool search --onlyvisible --name '^Vardek$' 2>/dev/null | head -n 1");
            if (window.empty()) std::this_thread::sleep_for(50ms);
        }
        if (window.empty()) return;
        window.pop_back();
        Shell("xdotool windowfocus --sync " + window);
        const std::string geometry = Shell("xdotool getwindowgeometry --shell " + window);
        x = Field(geometry, "X="), y = Field(geometry, "Y=");
    }
    ~GAME()
    {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    bool Running()
    {
        if (pid <= 0) return false;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != pid) return true;
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid = 0;
        return false;
    }
    // The exit code once the game has ended within the timeout; −1 while it still runs.
    int WaitForExit(std::chrono::seconds timeout)
    {
        for (auto deadline = CLOCK::now() + timeout; Running() && CLOCK::now() < deadline;)
            std::this_thread::sleep_for(20ms);
        return pid > 0 ? -1 : exitCode;
    }
    // Polls the window's picture until test passes on it: true then, false once the game has ended or the
    // timeout has run out.
    bool WaitUntil(std::chrono::seconds timeout, const std::function<bool(const SCREEN_SHOT&)>& test)
    {
        for (auto deadline = CLOCK::now() + timeout; Running(); std::this_thread::sleep_for(100ms))
        {
            if (test(Window())) return true;
            if (CLOCK::now() > deadline) return false;
        }
        return false;
    }
    // Moves the game's cursor (1.5 pixels a unit of motion) from the top-left corner to (x, y) and clicks.
    // hold: seconds the button stays down, long enough for a frame to see it (the game reads whether it is
    // down now; a match's frames on a busy machine take longer than the menu's).
    void ClickFromCorner(int toX, int toY, const char* hold = "0.15")
    {
        Shell("xdotool mousemove_relative --sync -- -400 -380 sleep 0.1 mousemove_relative --sync -- " +
              std::to_string(int(toX / 1.5 + 0.5)) + " " + std::to_string(int(toY / 1.5 + 0.5)) +
              " sleep 0.1 mousedown 1 sleep " + hold + " mouseup 1");
    }

    std::string window;
    int exitCode = -1;

  private:
    // The game's 800 × 600 out of the root window's shot.
    SCREEN_SHOT Window() const
    {
        SCREEN_SHOT root = SCREEN_SHOT::Take(), shot;
        if (root.width < x + 800 || root.height < y + 600) return shot;
        shot.width = 800, shot.height = 600;
        shot.rgb.resize(800 * 600 * 3);
        for (int row = 0; row < 600; ++row)
            std::copy_n(&root.rgb[(size_t(y + row) * size_t(root.width) + size_t(x)) * 3], 800 * 3,
                        &shot.rgb[size_t(row) * 800 * 3]);
        return shot;
    }
    static int Field(const std::string& text, const std::string& name)
    {
        const size_t at = text.find(name);
        return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + name.size());
    }
    pid_t pid = 0;
    int x = 0, y = 0; // the window's place on the screen
};

inline bool Gold(PIXEL c)
{
    return c.r > 140 && c.g > 95 && c.b < 120 && c.r > c.b + 60;
}
inline bool White(PIXEL c)
{
    return c.r > 200 && c.g > 200 && c.b > 200;
}

// What shows of the game's own pictures: all of it, or what is left with a file damaged.
enum SHOWN : unsigned
{
    MENU_GOLD = 1,    // the gold lines of the menu's items
    MINIMAP_GOLD = 2, // the gold frame of the minimap
    PANEL_GOLD = 4,   // the gold frame of the panel
    ALL_GOLD = 7,
};

// The menu: the settings' labels in white across the top (drawn from the font, no file), and the gold line
// above the start item where the items' picture is intact.
inline bool MenuShown(const SCREEN_SHOT& shot, unsigned shown)
{
    return shot.Share(300, 8, 460, 32, White) > 0.05 &&
           (!(shown & MENU_GOLD) || shot.Share(660, 150, 790, 151, Gold) > 0.8);
}
// The match: the left edges of the minimap's frame and of the panel's, those that are intact.
inline bool MatchShown(const SCREEN_SHOT& shot, unsigned shown)
{
    return (!(shown & MINIMAP_GOLD) || shot.Share(604, 20, 607, 180, Gold) > 0.6) &&
           (!(shown & PANEL_GOLD) || shot.Share(651, 440, 654, 590, Gold) > 0.6);
}
// The in-match menu: its dark panel above its first item, in the middle of the screen (drawn, not read from
// a file). A click on an item before it shows would land in the match.
inline bool MatchMenuShown(const SCREEN_SHOT& shot)
{
    auto panel = [](PIXEL c)
    { return std::abs(c.r - 0x10) < 6 && std::abs(c.g - 0x18) < 6 && std::abs(c.b - 0x28) < 6; };
    return shot.Share(230, 108, 570, 122, panel) > 0.9;
}
} // namespace e2e
