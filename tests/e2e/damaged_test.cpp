// The whole game on a damaged install: a copy of the generated Media in a scratch folder with the files of
// one group of the game's data removed, replaced by garbage or cut in half. Each start must reach the menu,
// start a match that runs, write to "trace.txt" only the lines that name what failed, and end with code 0
// on Escape; a damaged file may not take longer to fail than a missing one. By default a few groups, one
// of each reader, are damaged; VARDEK_E2E_DAMAGE=all damages every group, VARDEK_E2E_DAMAGE=NAME one.
#include "tests/platform/scratch_folder.h"

#include "shell.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
using namespace std::chrono_literals;
using CLOCK = std::chrono::steady_clock;

// The game started in a folder of its own, its window found, and the pixels of its window read back.
class GAME
{
  public:
    explicit GAME(const std::string& folder)
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        char* argv[] = {const_cast<char*>(VARDEK_GAME), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        if (posix_spawn(&pid, VARDEK_GAME, &actions, nullptr, argv, environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        if (pid > 0)
            window = Shell("timeout 20 xdotool search --sync --onlyvisible --name '^Vardek$' | head -n 1");
        if (!window.empty()) window.pop_back(), Shell("xdotool windowfocus --sync " + window);
        const std::string geometry =
            window.empty() ? "" : Shell("xdotool getwindowgeometry --shell " + window);
        windowX = Field(geometry, "X="), windowY = Field(geometry, "Y=");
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
    // Share 0 … 1 of the pixels of [left, right) × [top, bottom) of the window that look like the gold of
    // frames.
    double GoldShare(int left, int top, int right, int bottom)
    {
        const std::string out =
            Shell("xwd -silent -root | xwdtopnm 2>/dev/null | pamcut -left " +
                  std::to_string(windowX + left) + " -top " + std::to_string(windowY + top) + " -width " +
                  std::to_string(right - left) + " -height " + std::to_string(bottom - top) +
                  " 2>/dev/null | pamdepth 255 2>/dev/null | pnmnoraw");
        std::vector<int> values;
        size_t at =
            out.find('\n', out.find('\n', out.find('\n') + 1) + 1); // past "P3", the size, the maximum
        for (const char* p = at == std::string::npos ? "" : out.c_str() + at; *p;)
        {
            char* end = nullptr;
            long v = std::strtol(p, &end, 10);
            if (end == p) break;
            values.push_back(int(v));
            p = end;
        }
        int gold = 0;
        for (size_t i = 0; i + 2 < values.size(); i += 3)
            gold += values[i] > 140 && values[i + 1] > 95 && values[i + 2] < 120 &&
                    values[i] > values[i + 2] + 60;
        return values.empty() ? 0.0 : double(gold) / double(values.size() / 3);
    }
    // Moves the game's cursor (1.5 pixels a unit of motion) from the top-left corner to (x, y) and clicks.
    void ClickFromCorner(int x, int y)
    {
        Shell("xdotool mousemove_relative --sync -- -400 -380 sleep 0.15 mousemove_relative --sync -- " +
              std::to_string(int(x / 1.5 + 0.5)) + " " + std::to_string(int(y / 1.5 + 0.5)) +
              " sleep 0.15 mousedown 1 sleep 0.2 mouseup 1");
    }

    std::string window;
    int exitCode = -1;

  private:
    static int Field(const std::string& text, const std::string& name)
    {
        const size_t at = text.find(name);
        return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + name.size());
    }
    pid_t pid = 0;
    int windowX = 0, windowY = 0;
};

// The menu's first item: the gold line above its cell at (600, 150, 800, 180).
bool MenuShown(GAME& game)
{
    return game.GoldShare(660, 150, 790, 151) > 0.8;
}
// The match: the left edges of the minimap's frame and of the panel's, both gold.
bool MatchShown(GAME& game)
{
    return game.GoldShare(604, 20, 607, 180) > 0.6 && game.GoldShare(651, 440, 654, 590) > 0.6;
}
bool WaitUntil(GAME& game, std::chrono::seconds timeout, bool (*shown)(GAME&))
{
    for (auto deadline = CLOCK::now() + timeout; game.Running(); std::this_thread::sleep_for(300ms))
        if (shown(game) || CLOCK::now() > deadline) return shown(game);
    return false;
}

enum DAMAGE
{
    REMOVED,
    GARBAGE,
    CUT_IN_HALF
};
constexpr const char* DAMAGE_NAMES[] = {"removed", "garbage", "cut in half"};

struct GROUP
{
    const char* name;
    std::vector<const char*> files; // under the install folder
    std::vector<const char*> trace; // the lines "trace.txt" holds then, in order
    bool menuSeen;                  // the menu still shows its gold (its own pictures are intact)
    bool matchSeen;                 // the match still shows its minimap's and panel's gold
    bool byDefault;                 // damaged in the default run
    bool shaders = false;           // shader sources: each gives its compile failure and the compiler's text
    bool halfPlays = false;         // a file cut in half still plays its first half (a film takes its time)
};

const GROUP GROUPS[] = {
    {"mask picture", {"Media/heightmaps/hm.jpg"}, {}, true, true, false},
    {"ground",
     {"Media/textures/g.jpg", "Media/textures/m.jpg", "Media/textures/s.jpg"},
     {"Could not load grass.jpg", "Could not load stone.dds", "Could not load snow.dds"},
     true,
     true,
     true},
    {"terrain and building meshes",
     {"Media/meshes/tr.x", "Media/meshes/st.x", "Media/meshes/h.x", "Media/meshes/b.x", "Media/meshes/t.x"},
     {},
     true,
     true,
     false},
    {"unit meshes", {"Media/units/1.x", "Media/units/2.x", "Media/units/3.x"}, {}, true, true, true},
    {"effect textures",
     {"Media/textures/1.dds", "Media/textures/2.dds", "Media/textures/3.dds", "Media/textures/5.dds",
      "Media/textures/6.dds", "Media/textures/7.dds", "Media/textures/8.dds", "Media/textures/sm.dds"},
     {},
     true,
     true,
     false},
    {"interface", {"Media/textures/ui.dds"}, {}, true, false, true},
    {"shaders",
     {"Media/shaders/li.vs", "Media/shaders/te.ps", "Media/shaders/ter.vs", "Media/shaders/ter.ps",
      "Media/shaders/ob.vs", "Media/shaders/ob.ps", "Media/shaders/ef.vs", "Media/shaders/ef.ps",
      "Media/shaders/fi.vs", "Media/shaders/fi.ps", "Media/shaders/vi.ps", "Media/shaders/Fo.ps",
      "Media/shaders/mi.ps"},
     {},
     true,
     true,
     true,
     true},
    {"menu and cursor",
     {"Media/textures/me.jpg", "Media/textures/me.dds", "Media/cursor/cs.dds"},
     {},
     false,
     true,
     false},
    {"minimap frame", {"Media/textures/mi.dds"}, {"Could not load minimap.dds"}, true, false, false},
    {"intro film", {"Media/avi/du.avi"}, {}, true, true, true, false, true},
    {"music", {"Media/music/i.mp3", "Media/music/1.mp3", "Media/music/2.mp3"}, {}, true, true, false},
};

std::vector<uint8_t> Damaged(const std::vector<uint8_t>& bytes, DAMAGE damage)
{
    if (damage == CUT_IN_HALF) return {bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2)};
    std::mt19937 random(17);
    std::vector<uint8_t> garbage(4096);
    for (auto& b : garbage)
        b = uint8_t(random());
    return garbage;
}

std::string ReadText(const std::string& path)
{
    const std::vector<uint8_t> bytes = SCRATCH_FOLDER::Read(path);
    return {bytes.begin(), bytes.end()};
}

struct START
{
    double secondsToMenu = -1; // from the start to the menu on screen; −1 when it was never seen
};

// One start on the install with the group damaged: menu, match, Escape, and what the trace holds.
START Play(const SCRATCH_FOLDER& install, const GROUP& group, DAMAGE damage)
{
    const std::string what = std::string(group.name) + " " + DAMAGE_NAMES[damage];
    START start;
    const auto begun = CLOCK::now();
    GAME game(install.Path(""));
    EXPECT_FALSE(game.window.empty()) << what << ": no window";
    if (game.window.empty()) return start;
    if (group.menuSeen)
    {
        EXPECT_TRUE(WaitUntil(game, 60s, MenuShown)) << what << ": no menu";
        start.secondsToMenu = std::chrono::duration<double>(CLOCK::now() - begun).count();
    }
    else
        std::this_thread::sleep_for(15s); // past the film
    game.ClickFromCorner(700, 165);       // the start item
    if (group.matchSeen)
        EXPECT_TRUE(WaitUntil(game, 60s, MatchShown)) << what << ": no match";
    else
        std::this_thread::sleep_for(8s);
    std::this_thread::sleep_for(2s); // the match runs on
    EXPECT_TRUE(game.Running()) << what << ": ended by itself with " << game.exitCode;
    Shell("xdotool keydown Escape sleep 0.3 keyup Escape");
    EXPECT_EQ(game.WaitForExit(10s), 0) << what;

    const std::string trace = ReadText(install.Path("trace.txt"));
    if (group.shaders)
    {
        // A failed compile, never a failed creation: each kind line, then the compiler's text.
        EXPECT_EQ(trace.find("Couldnt Create"), std::string::npos) << what << ":\n" << trace;
        EXPECT_EQ(trace.rfind("Couldnt compile the ", 0), 0u) << what << ":\n" << trace;
        size_t failures = 0;
        for (size_t at = trace.find("Couldnt compile the "); at != std::string::npos;
             at = trace.find("Couldnt compile the ", at + 1))
            ++failures;
        EXPECT_GE(failures, group.files.size()) << what << ":\n" << trace;
        return start;
    }
    std::string expected;
    for (const char* line : group.trace)
        expected += std::string(line) + "\n";
    EXPECT_EQ(trace, expected) << what;
    return start;
}
} // namespace

TEST(DAMAGED_INSTALL, EveryGroupRemovedGarbageOrCutInHalfStillPlaysAndEndsOnEscape)
{
    const char* scope = std::getenv("VARDEK_E2E_DAMAGE");
    const std::string only = scope ? scope : ""; // "all", or one group's name
    SCRATCH_FOLDER install;
    std::filesystem::copy(VARDEK_BIN_DIR "/Media", install.Path("Media"),
                          std::filesystem::copy_options::recursive);
    for (const GROUP& group : GROUPS)
    {
        if (only.empty() ? !group.byDefault : only != "all" && only != group.name) continue;
        double missingSeconds = -1;
        for (DAMAGE damage : {REMOVED, GARBAGE, CUT_IN_HALF})
        {
            std::vector<std::vector<uint8_t>> originals;
            for (const char* file : group.files)
            {
                originals.push_back(SCRATCH_FOLDER::Read(install.Path(file)));
                if (damage == REMOVED)
                    std::filesystem::remove(install.Path(file));
                else
                    install.Write(file, Damaged(originals.back(), damage));
            }
            const START start = Play(install, group, damage);
            if (damage == REMOVED)
            {
                missingSeconds = start.secondsToMenu;
            }
            else if (missingSeconds >= 0 && start.secondsToMenu >= 0 &&
                     !(damage == CUT_IN_HALF && group.halfPlays))
            {
                EXPECT_LE(start.secondsToMenu, missingSeconds + 3.0)
                    << group.name << " " << DAMAGE_NAMES[damage] << " fails slower than missing";
            }
            for (size_t i = 0; i < group.files.size(); ++i)
                install.Write(group.files[i], originals[i]);
        }
    }
}
