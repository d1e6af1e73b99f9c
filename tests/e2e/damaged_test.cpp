// The whole game on a damaged install: a copy of the generated Media in a scratch folder with one of the
// files the game reads removed, replaced by a folder or by garbage, or cut in half (the pictures the meshes
// name: a folder's all at once), one start of the game for each. Every start must reach the menu, start a
// match that runs, write to "trace.txt" only the lines that name what failed, and end with code 0 from the
// in-match menu; a damaged file may not take longer to fail than a missing one. Each file is a test of its
// own with an X server of its own, so that several run side by side. The copy's intro film is a short one of
// a single colour (but where the film itself is damaged): the real one plays ten seconds before every menu
// and proves nothing about the other files.
#include "tests/platform/scratch_folder.h"
#include "tools/mediagen/writers/avi_writer.h"

#include "private_display.h"
#include "screen_shot.h"
#include "shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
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

double SecondsSince(CLOCK::time_point begun)
{
    return std::chrono::duration<double>(CLOCK::now() - begun).count();
}

// The game started in a folder of its own on the display DISPLAY names, and its window found.
class GAME
{
  public:
    explicit GAME(const std::string& folder)
    {
        char* argv[] = {const_cast<char*>(VARDEK_GAME), nullptr};
        // The match's replay and the menu's settings stay in the game's own folder, not the user's.
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        if (posix_spawn(&pid, VARDEK_GAME, &actions, nullptr, argv, environ) != 0) pid = 0;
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

bool Gold(PIXEL c)
{
    return c.r > 140 && c.g > 95 && c.b < 120 && c.r > c.b + 60;
}
bool White(PIXEL c)
{
    return c.r > 200 && c.g > 200 && c.b > 200;
}

// What still shows of the game's own pictures with the file damaged.
enum SHOWN : unsigned
{
    MENU_GOLD = 1,    // the gold lines of the menu's items
    MINIMAP_GOLD = 2, // the gold frame of the minimap
    PANEL_GOLD = 4,   // the gold frame of the panel
    ALL_GOLD = 7,
};

// The menu: the settings' labels in white across the top (drawn from the font, no file), and the gold line
// above the start item where the items' picture is intact.
bool MenuShown(const SCREEN_SHOT& shot, unsigned shown)
{
    return shot.Share(300, 8, 460, 32, White) > 0.05 &&
           (!(shown & MENU_GOLD) || shot.Share(660, 150, 790, 151, Gold) > 0.8);
}
// The match: the left edges of the minimap's frame and of the panel's, those that are intact.
bool MatchShown(const SCREEN_SHOT& shot, unsigned shown)
{
    return (!(shown & MINIMAP_GOLD) || shot.Share(604, 20, 607, 180, Gold) > 0.6) &&
           (!(shown & PANEL_GOLD) || shot.Share(651, 440, 654, 590, Gold) > 0.6);
}

struct DAMAGED_FILE
{
    const char* path;  // under the install folder; a folder ending in "/" stands for all its pictures
    const char* trace; // the first line "trace.txt" holds then; "" for none
    unsigned shown = ALL_GOLD;
};

// Every file the game reads by name, and the pictures the meshes name. A shader's line is its kind's
// compile failure; a source that could be read follows it with the compiler's text.
const DAMAGED_FILE FILES[] = {
    {"Media/heightmaps/hm.jpg", ""},
    {"Media/textures/g.jpg", "Could not load grass.jpg"},
    {"Media/textures/m.jpg", "Could not load stone.dds"},
    {"Media/textures/s.jpg", "Could not load snow.dds"},
    {"Media/meshes/tr.x", ""},
    {"Media/meshes/st.x", ""},
    {"Media/meshes/h.x", ""},
    {"Media/meshes/b.x", ""},
    {"Media/meshes/t.x", ""},
    {"Media/units/1.x", ""},
    {"Media/units/2.x", ""},
    {"Media/units/3.x", ""},
    {"Media/meshes/", ""},
    {"Media/units/", ""},
    {"Media/shaders/li.vs", "Couldnt compile the Vertex Shader"},
    {"Media/shaders/te.ps", "Couldnt compile the Pixel Shader"},
    {"Media/shaders/ter.vs", "Couldnt compile the Vertex Shader"},
    {"Media/shaders/ter.ps", "Couldnt compile the Pixel Shader"},
    {"Media/shaders/ob.vs", "Couldnt compile the Vertex Shader"},
    {"Media/shaders/ob.ps", "Couldnt compile the Pixel Shader"},
    {"Media/shaders/ef.vs", "Couldnt compile the Vertex Shader"},
    {"Media/shaders/ef.ps", "Couldnt compile the Pixel Shader"},
    {"Media/shaders/fi.vs", "Couldnt compile the Vertex Shader"},
    {"Media/shaders/fi.ps", "Couldnt compile the Pixel Shader"},
    {"Media/shaders/vi.ps", "Couldnt compile the Pixel Shader"},
    {"Media/shaders/Fo.ps", "Couldnt compile the Pixel Shader"},
    {"Media/shaders/mi.ps", "Couldnt compile the Pixel Shader"},
    {"Media/textures/ui.dds", "", MENU_GOLD | MINIMAP_GOLD},
    {"Media/textures/1.dds", ""},
    {"Media/textures/2.dds", ""},
    {"Media/textures/3.dds", ""},
    {"Media/textures/5.dds", ""},
    {"Media/textures/6.dds", ""},
    {"Media/textures/7.dds", ""},
    {"Media/textures/8.dds", ""},
    {"Media/textures/sm.dds", ""},
    {"Media/textures/me.jpg", ""},
    {"Media/textures/me.dds", "", MINIMAP_GOLD | PANEL_GOLD},
    {"Media/textures/mi.dds", "Could not load minimap.dds", MENU_GOLD | PANEL_GOLD},
    {"Media/cursor/cs.dds", ""},
    {"Media/avi/du.avi", ""},
    {"Media/music/i.mp3", ""},
    {"Media/music/1.mp3", ""},
    {"Media/music/2.mp3", ""},
    {"Media/sounds/alert.mp3", ""},
};

constexpr const char* FILM = "Media/avi/du.avi";

bool IsShader(const std::string& path)
{
    return path.rfind("Media/shaders/", 0) == 0;
}

enum DAMAGE
{
    REMOVED,
    FOLDER, // a folder of the file's name: no reader may throw, block or take it for a file
    GARBAGE,
    CUT_IN_HALF
};
constexpr const char* DAMAGE_NAMES[] = {"removed", "a folder", "garbage", "cut in half"};

std::vector<uint8_t> Damaged(const std::vector<uint8_t>& bytes, DAMAGE damage)
{
    if (damage == CUT_IN_HALF) return {bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2)};
    std::mt19937 random(17);
    std::vector<uint8_t> garbage(4096);
    for (auto& b : garbage)
        b = uint8_t(random());
    return garbage;
}

// A film of a few frames of one dark blue, a colour that none of the checks takes for the menu or match.
std::vector<uint8_t> ShortFilm()
{
    AVI_WRITER avi;
    const int stream = avi.AddVideoStream(400, 300, 15, AVI_CODEC::MJPEG);
    const std::vector<uint8_t> frame = []
    {
        std::vector<uint8_t> rgb(400 * 300 * 3);
        for (size_t i = 0; i < rgb.size(); i += 3)
            rgb[i] = 20, rgb[i + 1] = 30, rgb[i + 2] = 90;
        return rgb;
    }();
    for (int i = 0; i < 3; ++i)
        avi.AddFrame(stream, frame.data());
    return avi.Bytes();
}

std::string ReadText(const std::string& path)
{
    const std::vector<uint8_t> bytes = SCRATCH_FOLDER::Read(path);
    return {bytes.begin(), bytes.end()};
}

// What "trace.txt" must hold: the file's line, and for a shader that could be read the compiler's text
// after it; nothing else, above all no other failure.
void ExpectTrace(const std::string& trace, const DAMAGED_FILE& file, DAMAGE damage, const std::string& what)
{
    const std::string line = file.trace;
    if (line.empty())
    {
        EXPECT_EQ(trace, "") << what;
        return;
    }
    if (!IsShader(file.path) || damage == REMOVED || damage == FOLDER)
    {
        EXPECT_EQ(trace, line + "\n") << what;
        return;
    }
    EXPECT_EQ(trace.rfind(line + "\n", 0), 0u) << what << ":\n" << trace;
    const std::string rest = trace.substr(std::min(trace.size(), line.size() + 1));
    EXPECT_NE(rest.find_first_not_of(" \n"), std::string::npos) << what << ": no compiler text";
    EXPECT_EQ(rest.find("Couldnt "), std::string::npos) << what << ":\n" << trace;
    EXPECT_EQ(rest.find("Could not "), std::string::npos) << what << ":\n" << trace;
}

// One start on the install with the file damaged: the menu, the start item, a match that runs on, Escape
// and the in-match menu's quit item, and what the trace holds. The seconds from the start to the menu and
// from the click to the match; −1 when a step was never reached.
double Play(const SCRATCH_FOLDER& install, const DAMAGED_FILE& file, DAMAGE damage)
{
    const std::string what = std::string(file.path) + " " + DAMAGE_NAMES[damage];
    const auto begun = CLOCK::now();
    GAME game(install.Path(""));
    EXPECT_FALSE(game.window.empty()) << what << ": no window";
    if (game.window.empty()) return -1;
    // Time enough for a film cut in half, which still plays its first five seconds.
    const bool menu =
        game.WaitUntil(60s, [&](const SCREEN_SHOT& shot) { return MenuShown(shot, file.shown); });
    EXPECT_TRUE(menu) << what << ": no menu";
    if (!menu) return -1;
    const double toMenu = SecondsSince(begun);

    const auto clicked = CLOCK::now();
    game.ClickFromCorner(700, 165); // the start item
    const bool match =
        game.WaitUntil(60s, [&](const SCREEN_SHOT& shot) { return MatchShown(shot, file.shown); });
    EXPECT_TRUE(match) << what << ": no match";
    if (!match) return -1;
    const double toMatch = SecondsSince(clicked);
    std::cout << what << ": menu after " << toMenu << " s, match " << toMatch << " s after the click\n";

    std::this_thread::sleep_for(1s); // the match runs on
    EXPECT_TRUE(game.Running()) << what << ": ended by itself with " << game.exitCode;
    // Escape holds the match under its menu; the menu's last item ends the game.
    Shell("xdotool keydown Escape sleep 0.2 keyup Escape");
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(game.Running()) << what << ": Escape in a match ended the game";
    game.ClickFromCorner(400, 450, "0.6"); // the in-match menu's quit item
    EXPECT_EQ(game.WaitForExit(10s), 0) << what;
    ExpectTrace(ReadText(install.Path("trace.txt")), file, damage, what);
    return toMenu + toMatch;
}

void PrintTo(const DAMAGED_FILE& file, std::ostream* out)
{
    *out << file.path;
}

class DAMAGED_INSTALL : public testing::TestWithParam<DAMAGED_FILE>
{
};

std::string TestName(const testing::TestParamInfo<DAMAGED_FILE>& info)
{
    std::string name = std::string(info.param.path).substr(6); // past "Media/"
    if (name.back() == '/') name += "pictures";
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}
} // namespace

TEST_P(DAMAGED_INSTALL, RemovedAFolderGarbageOrCutInHalfStillPlaysAndEndsFromTheMatchMenu)
{
    const DAMAGED_FILE& file = GetParam();
    PRIVATE_DISPLAY display;
    ASSERT_FALSE(display.name.empty()) << "no Xvfb (tools/setup.sh installs it)";
    SCRATCH_FOLDER install;
    std::filesystem::copy(VARDEK_BIN_DIR "/Media", install.Path("Media"),
                          std::filesystem::copy_options::recursive);
    if (file.path != std::string(FILM)) install.Write(FILM, ShortFilm());

    std::vector<std::string> damaged = {file.path};
    if (damaged[0].back() == '/')
    {
        damaged.clear();
        for (const auto& entry : std::filesystem::directory_iterator(install.Path(file.path)))
            if (entry.path().extension() == ".dds")
                damaged.push_back(std::string(file.path) + entry.path().filename().string());
    }
    std::vector<std::vector<uint8_t>> originals;
    for (const std::string& path : damaged)
        originals.push_back(SCRATCH_FOLDER::Read(install.Path(path)));
    ASSERT_FALSE(originals.empty() || originals[0].empty()) << file.path;
    double missingSeconds = -1;
    for (DAMAGE damage : {REMOVED, FOLDER, GARBAGE, CUT_IN_HALF})
    {
        for (size_t i = 0; i < damaged.size(); ++i)
        {
            std::filesystem::remove_all(install.Path(damaged[i]));
            if (damage == FOLDER)
                std::filesystem::create_directory(install.Path(damaged[i]));
            else if (damage != REMOVED)
                install.Write(damaged[i], Damaged(originals[i], damage));
        }
        const double seconds = Play(install, file, damage);
        // Cut in half, the film plays the half that is left.
        const bool plays = damage == CUT_IN_HALF && file.path == std::string(FILM);
        if (damage == REMOVED)
        {
            missingSeconds = seconds;
        }
        else if (missingSeconds >= 0 && seconds >= 0 && !plays)
        {
            // Room for a busy two-core machine's noise (three games side by side, each start 5 to 12 s), none
            // for a reader that gets stuck on what it reads (tens of seconds).
            EXPECT_LE(seconds, missingSeconds * 2 + 3)
                << file.path << " " << DAMAGE_NAMES[damage] << " fails slower than missing";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EVERY_FILE, DAMAGED_INSTALL, testing::ValuesIn(FILES), TestName);
