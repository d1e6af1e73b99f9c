// Two real games in their windows side by side on one X server of the test's own, one hosting and one
// joined, played from outside as two players would: synthetic X input to each window in turn (the focus
// moved to it, the cursor by relative motion), screenshots of each. The host's lobby lists both people
// and its start begins the match on both; each selects its farmer, walks it and lays a townhall; the host
// leaves by the in-match menu and the joined game is sent back to its menu. Both replays then play again
// headless to every recorded hash, hold the same frames, and carry both sides' walks and buildings.
#include "app/replay.h"
#include "private_display.h"
#include "shell.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace
{
using namespace std::chrono_literals;

struct RGB
{
    int r = 0, g = 0, b = 0;
};

struct SHOT
{
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    RGB At(int x, int y) const
    {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {bytes[i], bytes[i + 1], bytes[i + 2]};
    }
    double Share(int left, int top, int right, int bottom, const std::function<bool(RGB)>& test) const
    {
        if (width < right || height < bottom) return 0;
        int passed = 0, all = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x, ++all)
                passed += test(At(x, y)) ? 1 : 0;
        return all ? double(passed) / all : 0.0;
    }
};

bool Gold(RGB c)
{
    return c.r > 140 && c.g > 95 && c.b < 120 && c.r > c.b + 60;
}
bool Parchment(RGB c)
{
    return c.r > 190 && c.g > 170 && c.b > 110 && c.r > c.b;
}
bool White(RGB c)
{
    return c.r > 230 && c.g > 230 && c.b > 230;
}
bool PanelShown(const SHOT& shot)
{
    return shot.Share(651, 440, 654, 590, Gold) > 0.6;
}
bool MatchShown(const SHOT& shot)
{
    return shot.Share(20, 8, 130, 12, Parchment) > 0.6 && shot.Share(604, 20, 607, 180, Gold) > 0.6 &&
           PanelShown(shot);
}
// The lobby's second person: white text on the line under the first.
bool TwoPeople(const SHOT& shot)
{
    return shot.Share(60, 370, 300, 395, White) > 0.01;
}
// The main menu's first item's gold lines.
bool MenuShown(const SHOT& shot)
{
    return shot.Share(660, 150, 790, 151, Gold) > 0.8;
}

// A UDP port free now, for the host to take.
int FreePort()
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t size = sizeof at;
    getsockname(s, reinterpret_cast<sockaddr*>(&at), &size);
    close(s);
    return ntohs(at.sin_port);
}

class GAME_WINDOW
{
  public:
    GAME_WINDOW(const std::string& name, const std::string& arguments, int placeX) : name(name)
    {
        const std::string folder = Folder();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string before = Shell("xdotool search --onlyvisible --name '^Vardek$' 2>/dev/null");
        Shell("cd '" VARDEK_BIN_DIR "' && SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" + folder +
              "' XDG_CONFIG_HOME='" + folder + "/config' XDG_CACHE_HOME='" + folder +
              "/cache' '" VARDEK_GAME "' " + arguments + " >'" + folder + "/out' 2>'" + folder +
              "/err' & echo $! > '" + folder + "/pid'");
        // Its window is the one that was not there before.
        for (int i = 0; i < 200 && window.empty(); ++i)
        {
            std::this_thread::sleep_for(100ms);
            const std::string all = Shell("xdotool search --onlyvisible --name '^Vardek$' 2>/dev/null");
            size_t start = 0;
            for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
                if (const std::string id = all.substr(start, end - start);
                    before.find(id) == std::string::npos)
                    window = id;
        }
        if (window.empty()) return;
        Shell("xdotool windowmove --sync " + window + " " + std::to_string(placeX) + " 0");
        x = placeX;
    }
    ~GAME_WINDOW() { Shell("kill -KILL $(cat '" + Folder() + "/pid') 2>/dev/null"); }
    std::string Folder() const
    {
        const char* shots = std::getenv("VARDEK_E2E_SHOTS");
        return std::string(shots ? shots : VARDEK_SHOT_DIR) + "/network/" + name;
    }
    // The keyboard and the pointer to this window.
    void Focus()
    {
        Shell("xdotool windowraise " + window + " windowfocus --sync " + window),
            std::this_thread::sleep_for(300ms);
    }
    SHOT Shot(const std::string& step)
    {
        const std::string ppm = Folder() + "/" + step + ".ppm";
        Shell("xwd -silent -root | xwdtopnm 2>/dev/null | pamcut -left " + std::to_string(x) +
              " -top 0 -width 800 -height 600 2>/dev/null | pamdepth 255 2>/dev/null > '" + ppm + "'");
        Shell("pnmtopng < '" + ppm + "' > '" + Folder() + "/" + step + ".png' 2>/dev/null");
        SHOT shot;
        std::ifstream in(ppm, std::ios::binary);
        std::string magic;
        int maxValue = 0;
        in >> magic >> shot.width >> shot.height >> maxValue;
        in.get();
        shot.bytes.resize(size_t(std::max(0, shot.width * shot.height * 3)));
        in.read(reinterpret_cast<char*>(shot.bytes.data()), std::streamsize(shot.bytes.size()));
        std::filesystem::remove(ppm);
        return in ? shot : SHOT{};
    }
    SHOT WaitFor(const std::string& step, std::chrono::seconds timeout,
                 const std::function<bool(const SHOT&)>& test)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            SHOT shot = Shot(step);
            if (test(shot) || std::chrono::steady_clock::now() > deadline) return shot;
            std::this_thread::sleep_for(500ms);
        }
    }
    // As the play test counts it: 1.5 pixels a unit of relative motion, truncated.
    void MoveTo(int toX, int toY)
    {
        const int dx = int(std::lround((toX - cursorX) / 1.5)), dy = int(std::lround((toY - cursorY) / 1.5));
        Shell("xdotool mousemove_relative --sync -- " + std::to_string(dx) + " " + std::to_string(dy));
        cursorX += int(float(dx) * 1.5f), cursorY += int(float(dy) * 1.5f);
        std::this_thread::sleep_for(150ms);
    }
    void Home()
    {
        Shell("xdotool mousemove_relative --sync -- -400 -380");
        cursorX = cursorY = 0;
        std::this_thread::sleep_for(150ms);
    }
    void ClickAt(int toX, int toY, int button = 1)
    {
        MoveTo(toX, toY);
        Shell("xdotool mousedown " + std::to_string(button) + " sleep 0.2 mouseup " + std::to_string(button));
        std::this_thread::sleep_for(400ms);
    }
    void HoldKey(const std::string& key) { Shell("xdotool keydown " + key + " sleep 0.3 keyup " + key); }
    std::string Replay() const
    {
        const std::string file =
            Shell("ls '" + Folder() + "/vardek/replays/'*.replay 2>/dev/null | head -n 1");
        return file.empty() ? "" : file.substr(0, file.size() - 1);
    }

    std::string name, window;
    int x = 0;
    int cursorX = 400, cursorY = 300;
};

// The side's colour on a unit: red for the host's side, green for the joined one's (brighter and purer
// than grass and trees).
bool TeamRed(RGB c)
{
    return c.r > 90 && c.r > 2 * c.g && c.r > 2 * c.b;
}
bool TeamGreen(RGB c)
{
    return c.g > 110 && c.g > 2 * c.r && c.g > 2 * c.b;
}

// Where the side's farmer shows near the middle of the view: the centre of its colour's pixels.
bool FindFarmer(const SHOT& shot, const std::function<bool(RGB)>& colour, int& x, int& y)
{
    int sumX = 0, sumY = 0, count = 0;
    for (int py = 200; py < 420 && shot.width == 800; ++py)
        for (int px = 250; px < 560; ++px)
            if (colour(shot.At(px, py))) sumX += px, sumY += py, ++count;
    if (count == 0) return false;
    x = sumX / count, y = sumY / count;
    return true;
}

// This game's person selects its farmer, walks it a little, selects it again where it went and lays a
// townhall on the first of a few sites near it that takes one. The cursor is never pushed to a corner in
// the match, where the view would scroll.
void MoveAndBuild(GAME_WINDOW& game, const std::string& prefix, const std::function<bool(RGB)>& colour)
{
    game.Focus();
    int x = 0, y = 0;
    ASSERT_TRUE(FindFarmer(game.Shot(prefix + "-farmer"), colour, x, y)) << prefix << ": no farmer in view";
    game.ClickAt(x, y);
    game.ClickAt(x + 40, y + 10, 3);
    game.MoveTo(520, 560);
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(FindFarmer(game.Shot(prefix + "-walked"), colour, x, y)) << prefix << ": the farmer is gone";
    game.ClickAt(x, y);
    // The button, then the site: while one is chosen the building follows the cursor, tinted red where
    // it cannot stand (and green where it can). The cursor goes over a grid around the farmer, kept where
    // the building stays in view; the least red and most green place takes it, and the panel, hidden
    // while a site is chosen, comes back.
    game.ClickAt(690, 475);
    auto red = [](RGB c) { return c.r > 40 && 4 * c.g < c.r && 4 * c.b < c.r; };
    auto green = [](RGB c) { return c.g > 60 && 3 * c.r < c.g && 3 * c.b < c.g; };
    int bestX = x, bestY = y + 30;
    double best = -2;
    for (int dy = -80; dy <= 120; dy += 50)
        for (int dx = -140; dx <= 140; dx += 70)
        {
            game.MoveTo(std::clamp(x + dx, 120, 540), std::clamp(y + dy, 120, 400));
            const SHOT shot = game.Shot(prefix + "-placing");
            const double score = shot.Share(100, 60, 640, 560, green) - shot.Share(100, 60, 640, 560, red);
            if (score > best) best = score, bestX = game.cursorX, bestY = game.cursorY;
        }
    game.ClickAt(bestX, bestY);
    game.MoveTo(520, 560);
    EXPECT_TRUE(PanelShown(game.Shot(prefix + "-site"))) << prefix << ": no site took the townhall";
}

struct COUNTS
{
    int moves[2] = {0, 0}, builds[2] = {0, 0};
};

COUNTS Orders(const REPLAY& replay)
{
    COUNTS c;
    for (const REPLAY_FRAME& frame : replay.frames)
        for (const COMMAND& command : frame.commands)
            if (command.side >= 0 && command.side < 2)
            {
                if (command.kind == COMMAND_KIND::MOVE) ++c.moves[command.side];
                if (command.kind == COMMAND_KIND::BUILD) ++c.builds[command.side];
            }
    return c;
}
} // namespace

TEST(NETWORK_PLAY, AHostAndAJoinedGameMoveAndBuildInOneMatch)
{
    PRIVATE_DISPLAY display("1660x620x24");
    ASSERT_FALSE(display.name.empty()) << "no Xvfb (tools/setup.sh installs it)";
    const std::string port = std::to_string(FreePort());
    GAME_WINDOW host("host", "--host --port " + port + " --seed 1 --sides 2 --name Aiko", 0);
    ASSERT_FALSE(host.window.empty()) << "no host window";
    GAME_WINDOW joined("joined", "--join 127.0.0.1:" + port + " --name Ken", 850);
    ASSERT_FALSE(joined.window.empty()) << "no joined window";

    // Both lobbies list the two people; the host's start begins the match on both.
    ASSERT_TRUE(TwoPeople(host.WaitFor("01-lobby", 60s, TwoPeople)))
        << "the host's lobby lacks the joined game";
    ASSERT_TRUE(TwoPeople(joined.WaitFor("01-lobby", 10s, TwoPeople))) << "the joined lobby lacks a person";
    host.Focus();
    host.Home();
    host.ClickAt(700, 465);
    ASSERT_TRUE(MatchShown(host.WaitFor("02-match", 60s, MatchShown))) << "the host's match did not start";
    ASSERT_TRUE(MatchShown(joined.WaitFor("02-match", 60s, MatchShown))) << "the joined match did not start";

    // A townhall is affordable about 17 s into the match.
    std::this_thread::sleep_for(12s);
    MoveAndBuild(host, "03-host", TeamRed);
    MoveAndBuild(joined, "04-joined", TeamGreen);
    std::this_thread::sleep_for(3s);
    host.Shot("05-both-built"), joined.Shot("05-both-built");

    // The host leaves by its in-match menu's main-menu item; the joined game is told and goes to its menu.
    host.Focus();
    host.HoldKey("Escape");
    std::this_thread::sleep_for(1s);
    host.Home();
    host.ClickAt(400, 400);
    EXPECT_TRUE(MenuShown(host.WaitFor("06-menu", 15s, MenuShown))) << "the host did not go to its menu";
    EXPECT_TRUE(MenuShown(joined.WaitFor("06-menu", 30s, MenuShown)))
        << "the joined game stayed in the match";

    // Both replays play again to every hash; they hold the same frames and both people's orders.
    REPLAY replays[2];
    const std::string files[2] = {host.Replay(), joined.Replay()};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_FALSE(files[i].empty()) << "no replay";
        std::string error;
        ASSERT_TRUE(ReadReplay(files[i], replays[i], error)) << error;
        const std::string check =
            Shell("'" VARDEK_BIN_DIR "/vardek-sim' --replay '" + files[i] + "' 2>&1; echo \"exit $?\"");
        EXPECT_NE(check.find("\"firstDifference\": null"), std::string::npos) << check;
        EXPECT_NE(check.find("exit 0"), std::string::npos) << check;
    }
    EXPECT_EQ(replays[0].frames.size(), replays[1].frames.size());
    ASSERT_FALSE(replays[0].hashes.empty());
    ASSERT_FALSE(replays[1].hashes.empty());
    EXPECT_EQ(replays[0].hashes.back().hash, replays[1].hashes.back().hash);
    const COUNTS orders = Orders(replays[0]);
    for (int side = 0; side < 2; ++side)
    {
        EXPECT_GT(orders.moves[side], 0) << "side " << side << " never walked";
        EXPECT_GT(orders.builds[side], 0) << "side " << side << " never built";
    }
}
