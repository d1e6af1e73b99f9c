// The whole game from outside, as a player plays it: the real program in its window, driven only by
// synthetic X input (relative mouse motion, buttons, wheel, keys) and watched only through screenshots of
// its window, on one known map (a fixed seed). The intro ends, the menu steps a setting and starts a
// match, the farmer is selected by a click, a townhall is chosen on the panel and laid on grass once the
// money allows, it rises and finishes, it trains a farmer, the units selected carry health bars, a right
// click walks them away, the wheel zooms in, a larger window shows the picture scaled, and Escape ends the
// game with code 0. Every screenshot is kept as PNG in the build tree (e2e/), and each is checked for what
// must be on it.
// On the way, the disabled barracks button's tooltip says why it is off.
#include "shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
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

// The map every run plays on: the same hills, rock and trees around the same start, so that each step
// below clicks where it is known to act.
constexpr const char* PLAY_SEED = "7";

struct RGB
{
    int r = 0, g = 0, b = 0;
};

// A screenshot of the game window, 800 × 600 as the game draws it.
struct SHOT
{
    int width = 0, height = 0;
    std::vector<uint8_t> bytes; // R, G, B rows from the top

    RGB At(int x, int y) const
    {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {bytes[i], bytes[i + 1], bytes[i + 2]};
    }
    // Share 0 … 1 of the pixels of [left, right) × [top, bottom) that pass the test.
    double Share(int left, int top, int right, int bottom, const std::function<bool(RGB)>& test) const
    {
        int passed = 0, all = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x, ++all)
                if (test(At(x, y))) ++passed;
        return all ? double(passed) / all : 0.0;
    }
    // Mean absolute difference per channel against another shot over a rectangle.
    double Difference(const SHOT& other, int left, int top, int right, int bottom) const
    {
        double sum = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
            {
                RGB a = At(x, y), b = other.At(x, y);
                sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            }
        return sum / (3.0 * (right - left) * (bottom - top));
    }
};

// What the checks look for: the gold of frames and borders, the parchment of the counter bar, lit grass,
// black, the human side's red and a roof's.
bool Gold(RGB c)
{
    return c.r > 140 && c.g > 95 && c.b < 120 && c.r > c.b + 60;
}
bool Parchment(RGB c)
{
    return c.r > 190 && c.g > 170 && c.b > 110 && c.r > c.b;
}
bool Grass(RGB c)
{
    return c.g > 40 && c.g > c.r + 5 && c.g > c.b + 10;
}
bool Black(RGB c)
{
    return c.r < 8 && c.g < 8 && c.b < 8;
}
bool TeamRed(RGB c)
{
    return c.r > 90 && c.r > 2 * c.g && c.r > 2 * c.b;
}
// The townhall's roof, also where it stands in the dimmer light at the edge of sight.
bool Roof(RGB c)
{
    return c.r > 55 && 2 * c.r > 5 * c.g && 2 * c.r > 5 * c.b;
}

class GAME_PROCESS
{
  public:
    ~GAME_PROCESS()
    {
        if (pid > 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    bool Start()
    {
        std::filesystem::create_directories(shots);
        std::filesystem::current_path(VARDEK_BIN_DIR);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The match's replay, the menu's settings and the compiled shaders go beside the screenshots, not
        // into the user's folders, and the menu starts from its initial settings.
        std::filesystem::remove_all(DataFolder());
        setenv("XDG_DATA_HOME", DataFolder().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (DataFolder() + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (DataFolder() + "/cache").c_str(), 1);
        char* argv[] = {const_cast<char*>(VARDEK_GAME), const_cast<char*>("--seed"),
                        const_cast<char*>(PLAY_SEED), nullptr};
        if (posix_spawn(&pid, VARDEK_GAME, nullptr, nullptr, argv, environ) != 0) return false;
        window = Shell("timeout 20 xdotool search --sync --onlyvisible --name '^Vardek$' | head -n 1");
        if (window.empty()) return false;
        window.pop_back();
        Shell("xdotool windowfocus --sync " + window);
        const std::string geometry = Shell("xdotool getwindowgeometry --shell " + window);
        windowX = Field(geometry, "X="), windowY = Field(geometry, "Y=");
        return true;
    }
    // Waits up to timeout for the game to end: its exit code, or −1 (then it is killed).
    int WaitForExit(std::chrono::seconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (waitpid(pid, &status, WNOHANG) == pid)
            {
                pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    // The window now, kept as NAME.png among the build tree's screenshots.
    SHOT Shot(const std::string& name, int width = 800, int height = 600)
    {
        const std::string ppm = (shots / (name + ".ppm")).string();
        // The root window, cut to the game's: a GL window's own visual comes out with its channels mixed.
        Shell("xwd -silent -root | xwdtopnm 2>/dev/null | pamcut -left " + std::to_string(windowX) +
              " -top " + std::to_string(windowY) + " -width " + std::to_string(width) + " -height " +
              std::to_string(height) + " 2>/dev/null | pamdepth 255 2>/dev/null > '" + ppm + "'");
        Shell("pnmtopng < '" + ppm + "' > '" + (shots / (name + ".png")).string() + "' 2>/dev/null");
        SHOT shot = ReadPpm(ppm);
        std::filesystem::remove(ppm);
        return shot;
    }
    // Shots every half second until one passes the test or timeout runs out; the last one taken.
    SHOT WaitFor(const std::string& name, std::chrono::seconds timeout,
                 const std::function<bool(const SHOT&)>& test)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            SHOT shot = Shot(name);
            if (test(shot) || std::chrono::steady_clock::now() > deadline) return shot;
            std::this_thread::sleep_for(500ms);
        }
    }

    // Moves the game's cursor to (x, y) by relative motion. The game moves its cursor 1.5 pixels a unit
    // of motion, truncated, and holds it inside the screen; the test keeps count the same way.
    void MoveTo(int x, int y)
    {
        const int dx = int(std::lround((x - cursorX) / 1.5)), dy = int(std::lround((y - cursorY) / 1.5));
        Shell("xdotool mousemove_relative --sync -- " + std::to_string(dx) + " " + std::to_string(dy));
        cursorX += int(float(dx) * 1.5f);
        cursorY += int(float(dy) * 1.5f);
        std::this_thread::sleep_for(150ms);
    }
    // Pushes the cursor into the top-left corner, where the count starts afresh (not in a match: the
    // view scrolls at the edges).
    void Home()
    {
        Shell("xdotool mousemove_relative --sync -- -400 -380");
        cursorX = cursorY = 0;
        std::this_thread::sleep_for(150ms);
    }
    // A button held long enough for a frame to see it (the game reads whether it is down now), and let go
    // before the game's 300 ms click delay runs out, so that one click acts once.
    void Click(int button)
    {
        Shell("xdotool mousedown " + std::to_string(button) + " sleep 0.2 mouseup " + std::to_string(button));
        std::this_thread::sleep_for(400ms); // past the game's click delay
    }
    void ClickAt(int x, int y, int button = 1)
    {
        MoveTo(x, y);
        Click(button);
    }
    void HoldKey(const std::string& key) { Shell("xdotool keydown " + key + " sleep 0.3 keyup " + key); }

    std::string DataFolder() const { return (shots / "data").string(); }

    int cursorX = 400, cursorY = 300; // where the game's cursor is, as far as the test knows
    std::string window;               // the X window id
    int windowX = 0, windowY = 0;     // its place on the screen

  private:
    // The number after name in xdotool's shell-style output; 0 when it is not there.
    static int Field(const std::string& text, const std::string& name)
    {
        const size_t at = text.find(name);
        return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + name.size());
    }
    static SHOT ReadPpm(const std::string& path)
    {
        SHOT shot;
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int maxValue = 0;
        in >> magic >> shot.width >> shot.height >> maxValue;
        in.get();
        if (magic != "P6" || shot.width <= 0 || shot.height <= 0 || maxValue != 255) return {};
        shot.bytes.resize(size_t(shot.width) * size_t(shot.height) * 3);
        in.read(reinterpret_cast<char*>(shot.bytes.data()), std::streamsize(shot.bytes.size()));
        if (!in) return {};
        return shot;
    }

    pid_t pid = 0;
    // Where the screenshots go: the build tree's, or VARDEK_E2E_SHOTS, so that runs side by side keep theirs.
    std::filesystem::path shots =
        std::getenv("VARDEK_E2E_SHOTS") ? std::getenv("VARDEK_E2E_SHOTS") : VARDEK_SHOT_DIR;
};

bool Sized(const SHOT& shot)
{
    return shot.width == 800 && shot.height == 600;
}

// The menu's three items: the gold lines above and below each cell at (600, 150 + 100 i, 800, 180 + 100 i).
bool MenuShown(const SHOT& shot)
{
    if (!Sized(shot)) return false;
    for (int i = 0; i < 3; ++i)
        if (shot.Share(660, 150 + 100 * i, 790, 151 + 100 * i, Gold) < 0.8) return false;
    return true;
}

// The in-match menu: its dark panel above its first item, in the middle of the screen.
bool MatchMenuShown(const SHOT& shot)
{
    auto panel = [](RGB c)
    { return std::abs(c.r - 0x10) < 6 && std::abs(c.g - 0x18) < 6 && std::abs(c.b - 0x28) < 6; };
    return Sized(shot) && shot.Share(230, 108, 570, 122, panel) > 0.9;
}

// The result screen: black with the result's title at the top and its two buttons' dark panels below.
bool ResultShown(const SHOT& shot)
{
    auto panel = [](RGB c)
    { return std::abs(c.r - 0x10) < 6 && std::abs(c.g - 0x18) < 6 && std::abs(c.b - 0x28) < 6; };
    return Sized(shot) && shot.Share(0, 0, 800, 30, Black) > 0.98 &&
           shot.Share(300, 40, 500, 80, Black) < 0.95 && shot.Share(150, 450, 390, 460, panel) > 0.6 &&
           shot.Share(410, 450, 650, 460, panel) > 0.6;
}

// The placement ghost on allowed ground: lit plain green.
bool GhostGreen(RGB c)
{
    return c.g > 120 && c.r < c.g / 3 && c.b < c.g / 3;
}

// The exact fill of a full health bar, drawn flat over the view.
bool BarGreen(RGB c)
{
    return c.r == 0x30 && c.g == 0xD0 && c.b == 0x30;
}

bool PanelShown(const SHOT& shot)
{
    return Sized(shot) && shot.Share(651, 440, 654, 590, Gold) > 0.6;
}

// The match screen: the counter bar at the top left, the minimap's frame, the panel's frame.
bool MatchShown(const SHOT& shot)
{
    return Sized(shot) && shot.Share(20, 8, 130, 12, Parchment) > 0.6 &&
           shot.Share(604, 20, 607, 180, Gold) > 0.6 && PanelShown(shot);
}
} // namespace

TEST(PLAY, AMatchFromTheIntroToItsMenuSurrenderAndQuit)
{
    const std::string missing =
        Shell("for tool in xdotool xwd xwdtopnm pamcut pamdepth pnmtopng; do command -v $tool >/dev/null || "
              "printf '%s ' $tool; done");
    ASSERT_TRUE(missing.empty()) << "missing " << missing << "(tools/setup.sh installs them)";
    GAME_PROCESS game;
    ASSERT_TRUE(game.Start()) << "no window titled Vardek";

    // The intro film plays first, filling the window, once the game has loaded.
    SHOT intro =
        game.WaitFor("01-intro", 30s,
                     [](const SHOT& shot) { return Sized(shot) && shot.Share(0, 0, 800, 600, Black) < 0.5; });
    ASSERT_TRUE(Sized(intro)) << intro.width << " x " << intro.height;
    EXPECT_LT(intro.Share(0, 0, 800, 600, Black), 0.5) << "the film shows";
    EXPECT_FALSE(MenuShown(intro));

    // A click ends it and the menu follows.
    game.Click(1);
    SHOT menu = game.WaitFor("02-menu", 5s, MenuShown);
    ASSERT_TRUE(MenuShown(menu)) << "no menu after the film was clicked away";

    // The side count steps from 4 to 2 (it wraps after 4): its label changes, the others do not.
    game.Home();
    SHOT before = game.Shot("03-menu-home");
    game.ClickAt(150, 25);
    game.MoveTo(300, 100);
    SHOT after = game.Shot("04-menu-sides-stepped");
    EXPECT_GT(after.Difference(before, 80, 2, 300, 45), 1.0) << "the side count's label did not change";
    EXPECT_LT(after.Difference(before, 310, 2, 490, 45), 0.5) << "the unit limit's label changed";

    // The start item: the match is generated and shown.
    game.ClickAt(700, 165);
    SHOT match = game.WaitFor("05-match", 60s, MatchShown);
    ASSERT_TRUE(MatchShown(match)) << "no match screen";
    EXPECT_GT(match.Share(330, 250, 470, 340, Grass), 0.4) << "no lit ground around the start";
    EXPECT_GT(match.Share(360, 260, 440, 320, TeamRed), 0.0) << "no red farmer near the centre";

    // The farmer stands on the camera's target, the screen's centre: a click selects it, and the panel
    // offers the three buildings.
    SHOT panelBefore = game.Shot("06-before-select");
    game.ClickAt(400, 292);
    game.MoveTo(520, 380);
    SHOT selected = game.Shot("07-farmer-selected");
    EXPECT_GT(selected.Difference(panelBefore, 665, 440, 785, 590), 5.0) << "the panel shows no buttons";

    // The barracks button is off (no townhall yet): under the cursor it says why in a dark box above the
    // panel, the reasons in magenta.
    game.MoveTo(757, 475);
    SHOT tooltip = game.Shot("07-barracks-tooltip");
    auto boxFill = [](RGB c)
    { return std::abs(c.r - 0x10) < 6 && std::abs(c.g - 0x18) < 6 && std::abs(c.b - 0x28) < 6; };
    auto reason = [](RGB c) { return c.r > 180 && c.b > 180 && c.g < 150; };
    EXPECT_GT(tooltip.Share(570, 398, 790, 422, boxFill), 0.5) << "no tooltip over the disabled button";
    EXPECT_GT(tooltip.Share(570, 398, 790, 422, reason), 0.01) << "the tooltip gives no reason";
    EXPECT_LT(selected.Share(570, 398, 790, 422, boxFill), 0.1);
    game.MoveTo(520, 380);

    // Once the money allows (a townhall costs 25: about 17 s after the start), the townhall button is
    // lit; choose it.
    SHOT affordable =
        game.WaitFor("08-townhall-affordable", 40s,
                     [&](const SHOT& shot) { return shot.Difference(selected, 665, 440, 715, 510) > 8.0; });
    ASSERT_GT(affordable.Difference(selected, 665, 440, 715, 510), 8.0)
        << "the townhall never became affordable";
    game.ClickAt(690, 475);

    // The building stands up and to the left of the tile under the cursor, on flat open ground only, where
    // its ghost is green. On this map the open grass below and left of the farmer takes it: the first spot
    // there with a green ghost is clicked, which lays it down and brings the panel back.
    const std::array<std::array<int, 2>, 6> spots{
        {{380, 330}, {350, 370}, {320, 400}, {400, 400}, {300, 360}, {440, 420}}};
    int siteX = 0, siteY = 0;
    for (const auto& [x, y] : spots)
    {
        game.MoveTo(x, y);
        std::this_thread::sleep_for(300ms);
        const SHOT ghost = game.Shot("09-site-" + std::to_string(x) + "-" + std::to_string(y));
        if (ghost.Share(std::max(x - 140, 0), std::max(y - 140, 0), x + 20, y + 20, GhostGreen) < 0.05)
            continue;
        siteX = x, siteY = y;
        break;
    }
    ASSERT_GT(siteX, 0) << "no green ghost at any spot below and left of the farmer";
    game.Click(1);
    ASSERT_TRUE(PanelShown(game.Shot("09-site-chosen"))) << "the townhall was not laid down";

    // The farmer walks over, lays it down and it rises; finished, a click on it offers a farmer.
    game.MoveTo(520, 560);
    std::this_thread::sleep_for(4s);
    SHOT rising = game.Shot("11-rising");
    SHOT finished =
        game.WaitFor("12-finished", 40s,
                     [&](const SHOT& shot) {
                         return shot.Difference(rising, siteX - 40, siteY - 60, siteX + 40, siteY + 10) > 6.0;
                     });
    std::this_thread::sleep_for(12s);
    SHOT built = game.Shot("13-built");
    // Where on the screen the building stands around the spot depends on the view; its red roof shows it,
    // and a click in the roof's middle selects it.
    const int left = siteX - 110, top = siteY - 100, right = std::min(siteX + 40, 650), bottom = siteY + 50;
    EXPECT_GT(built.Share(left, top, right, bottom, Roof), 0.05) << "no building on the site";
    int roofX = 0, roofY = 0, roof = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (Roof(built.At(x, y))) roofX += x, roofY += y, ++roof;
    ASSERT_GT(roof, 0) << "no building on the site";
    game.ClickAt(roofX / roof, roofY / roof);
    game.MoveTo(520, 560);
    SHOT townhall = game.Shot("14-townhall-selected");
    EXPECT_GT(townhall.Difference(built, 665, 440, 715, 510), 5.0) << "the townhall offers no farmer";
    game.ClickAt(690, 475);
    game.MoveTo(520, 560);
    SHOT training = game.Shot("15-training");
    // The unit in training counts toward the limit at once, and the panel's second slot shows its progress;
    // once it is out, the slot is empty again, as before the order.
    EXPECT_GT(training.Difference(townhall, 145, 4, 250, 28), 2.0) << "the unit counter did not change";
    EXPECT_GT(training.Difference(townhall, 730, 440, 785, 510), 5.0) << "no training progress in the panel";
    SHOT trained =
        game.WaitFor("16-trained", 30s,
                     [&](const SHOT& shot) { return shot.Difference(townhall, 730, 440, 785, 510) < 1.0; });
    EXPECT_LT(trained.Difference(townhall, 730, 440, 785, 510), 1.0) << "the farmer was not trained";

    // A rectangle over the whole view but its interface selects the units, wherever the townhall went; a
    // right click sends them off.
    game.MoveTo(130, 60);
    // Each part held over a few frames, so that no frame sees the press and the motion at once.
    Shell("xdotool mousedown 1 sleep 0.3");
    game.MoveTo(640, 440);
    Shell("xdotool sleep 0.3 mouseup 1");
    std::this_thread::sleep_for(400ms);
    SHOT arrived = game.Shot("17-units-selected");
    // Selected, each unit carries its health bar.
    EXPECT_GT(arrived.Share(0, 40, 650, 430, BarGreen) * 650 * 390, 20)
        << "no health bar over the selected units";
    // The walk shows as red (the side's colour) appearing around the goal, on open ground away from the
    // new building (its roof and banners are red too).
    const std::array<int, 2> goal{520, 420};
    auto redAround = [&](const SHOT& shot)
    { return shot.Share(goal[0] - 40, goal[1] - 50, goal[0] + 40, goal[1] + 40, TeamRed) * 80 * 90; };
    const SHOT beforeWalk = game.Shot("17-units-selected");
    game.ClickAt(goal[0], goal[1], 3);
    game.MoveTo(520, 560);
    arrived = game.WaitFor("18-units-moved", 15s,
                           [&](const SHOT& shot) { return redAround(shot) > redAround(beforeWalk) + 12; });
    EXPECT_GT(redAround(arrived), redAround(beforeWalk) + 12) << "no red unit reached the goal";

    // The wheel turned forward brings the camera closer: the whole view changes, the interface stays.
    Shell("xdotool click --repeat 20 --delay 80 4");
    std::this_thread::sleep_for(500ms);
    SHOT zoomed = game.Shot("19-zoomed-in");
    EXPECT_GT(zoomed.Difference(arrived, 100, 100, 600, 420), 10.0) << "the wheel did not zoom";
    EXPECT_TRUE(MatchShown(zoomed));

    // A larger window shows the same picture scaled to fit, between black bars (here above and below).
    Shell("xdotool windowsize --sync " + game.window + " 900 750");
    std::this_thread::sleep_for(800ms);
    SHOT large = game.Shot("20-window-enlarged", 900, 750);
    ASSERT_EQ(large.width, 900);
    EXPECT_GT(large.Share(0, 0, 900, 35, Black), 0.99) << "no bar above";
    EXPECT_GT(large.Share(0, 715, 900, 750, Black), 0.99) << "no bar below";
    EXPECT_GT(large.Share(5, 45, 280, 70, Parchment), 0.3) << "the counter bar is not scaled into place";

    // Back at its own size: Escape holds the match under its menu and the game runs on; Escape again lets
    // the match go on.
    Shell("xdotool windowsize --sync " + game.window + " 800 600");
    std::this_thread::sleep_for(800ms);
    game.HoldKey("Escape");
    ASSERT_TRUE(MatchMenuShown(game.WaitFor("21-match-menu", 10s, MatchMenuShown)))
        << "no menu over the match";
    EXPECT_EQ(game.WaitForExit(0s), -1) << "Escape in a match ended the game";
    game.HoldKey("Escape");
    SHOT resumed = game.WaitFor("22-resumed", 10s, [](const SHOT& shot) { return !MatchMenuShown(shot); });
    EXPECT_TRUE(MatchShown(resumed) && !MatchMenuShown(resumed)) << "the menu stayed";

    // Surrender, from the menu once more: the match is lost, its result shows, then the main menu, where
    // Escape ends the game with code 0.
    game.HoldKey("Escape");
    ASSERT_TRUE(MatchMenuShown(game.WaitFor("23-match-menu-again", 10s, MatchMenuShown)));
    game.Home();
    game.ClickAt(400, 350); // the surrender item
    ASSERT_TRUE(ResultShown(game.WaitFor("24-result", 10s, ResultShown))) << "no result after surrender";
    // It waits for the player, longer than any timer would; a click away from its buttons leaves it.
    std::this_thread::sleep_for(8s);
    ASSERT_TRUE(ResultShown(game.Shot("25-result-still-shown"))) << "the result went by itself";
    game.ClickAt(400, 580);
    ASSERT_TRUE(MenuShown(game.WaitFor("26-menu-after-the-match", 15s, MenuShown)));
    game.HoldKey("Escape");
    EXPECT_EQ(game.WaitForExit(10s), 0);
    // The match's replay, closed whole at the surrender, plays again headless to every state hash the game
    // recorded.
    const std::string replays = game.DataFolder() + "/vardek/replays";
    const std::string file = Shell("ls '" + replays + "'/*.replay 2>/dev/null | head -n 1");
    ASSERT_FALSE(file.empty()) << "no replay in " << replays;
    const std::string check = Shell("'" VARDEK_BIN_DIR "/vardek-sim' --replay '" +
                                    file.substr(0, file.size() - 1) + "' 2>&1; echo \"exit $?\"");
    EXPECT_NE(check.find("\"firstDifference\": null"), std::string::npos) << check;
    EXPECT_NE(check.find("exit 0"), std::string::npos) << check;
}
