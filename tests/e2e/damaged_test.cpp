// The whole game on a damaged install: a copy of the generated Media in a scratch folder with one of the
// files the game reads removed, replaced by a folder or by garbage, or cut in half (the pictures the meshes
// name: a folder's all at once), one start of the game for each. Every start must reach the menu, start a
// match that runs, write to "trace.txt" (in the player's state folder, as it is away from the build tree)
// only the lines that name what failed, and end with code 0 from the in-match menu; a damaged file may not
// take longer to fail than a missing one. Each file is a test of its own with an X server of its own, so that
// several run side by side. The copy's intro film is a short one of a single colour (but where the film
// itself is damaged): the real one plays ten seconds before every menu and proves nothing about the other
// files.
#include "tests/platform/scratch_folder.h"
#include "tools/mediagen/writers/avi_writer.h"

#include "game_on_display.h"
#include "private_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace e2e;

double SecondsSince(CLOCK::time_point begun)
{
    return std::chrono::duration<double>(CLOCK::now() - begun).count();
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
    {"Media/shaders/ter1.ps", "Couldnt compile the Pixel Shader"},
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
    // The game reads the copy of Media and keeps its trace log, the match's replay, the menu's settings and
    // the compiled shaders in the install's folder, not the user's.
    setenv("VARDEK_DATA", install.Path("").c_str(), 1);
    setenv("XDG_STATE_HOME", install.Path("state").c_str(), 1);
    setenv("XDG_DATA_HOME", install.Path("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", install.Path("config").c_str(), 1);
    setenv("XDG_CACHE_HOME", install.Path("cache").c_str(), 1);
    GAME game(VARDEK_GAME, install.Path(""));
    EXPECT_FALSE(game.window.empty())
        << what << ": no window"
        << (game.Running() ? "" : ", the game ended with " + std::to_string(game.exitCode));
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
    // Waited for, not slept for: with a game a core, as the test script runs them, a frame can take longer
    // than a fixed wait allowed.
    EXPECT_TRUE(game.WaitUntil(10s, MatchMenuShown)) << what << ": no menu after Escape";
    EXPECT_TRUE(game.Running()) << what << ": Escape in a match ended the game";
    game.ClickFromCorner(400, 450, "0.6"); // the in-match menu's quit item
    EXPECT_EQ(game.WaitForExit(10s), 0) << what;
    ExpectTrace(ReadText(install.Path("state/vardek/trace.txt")), file, damage, what);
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
