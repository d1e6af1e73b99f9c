// The game's entry point: reads the command line (app/game_options.h), opens the 800 × 600 window titled
// "Vardek" with its device, creates the application on it, then runs the frame loop (one waiting message
// handled, or one frame updated and drawn, then a 1 ms sleep) until the quit message arrives (the window's
// close button, or a quit from a menu). Without a display or a GL context the program says so in one line
// on stderr and ends at once with code 0, showing nothing. It reads Media from the data folder
// (platform/data_folder.h), whatever folder it was started from, and works in that folder; with none it
// says where it looked and ends with code 1. The trace log, truncated as the game starts before anything
// else can fail, goes to "trace.txt" beside Media in the build tree, where its developers look, and to the
// player's state folder otherwise, since an install's data is read-only and shared. This is the one place
// that picks the back ends (the GL device, the SDL keyboard and mouse); everything else is handed their
// interfaces. It also keeps the compiled shaders in the player's cache folder, so that the next start need
// not compile them again.
#include "app/application.h"
#include "app/game_options.h"
#include "app/match_settings.h"
#include "app/settings_file.h"
#include "core/trace_log.h"
#include "net/game_link.h"
#include "platform/clock.h"
#include "platform/cpu_device/device_shader.h"
#include "platform/data_folder.h"
#include "platform/events.h"
#include "platform/gl/gl_device.h"
#include "platform/sdl/sdl_input.h"
#include "platform/video/avi_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
// Moves into the data folder, where the game reads "Media/...", and opens the trace log; false with the
// reason on stderr when there is no data folder.
bool EnterDataFolder()
{
    namespace fs = std::filesystem;
    const DATA_FOLDER data = FindDataFolder();
    std::error_code error;
    if (!data.path.empty()) fs::current_path(data.path, error);
    if (data.path.empty() || error)
    {
        std::fprintf(stderr, "vardek: no Media folder %s\n",
                     error ? ("in " + data.path + ": " + error.message()).c_str() : data.fault.c_str());
        return false;
    }
    if (data.source == DATA_SOURCE::BUILD_TREE)
    {
        TRACE_LOG::Open("trace.txt");
        return true;
    }
    // Without a state folder that can be made the log's lines are dropped, as in a folder that cannot be
    // written.
    const std::string state = StateFolder();
    if (!state.empty() && (fs::create_directories(state, error), !error))
        TRACE_LOG::Open((state + "/trace.txt").c_str());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    GAME_OPTIONS options;
    if (const std::string fault = ParseGameOptions(argc, argv, options); !fault.empty())
    {
        std::fprintf(stderr, "vardek: %s\n%s", fault.c_str(), GAME_USAGE_TEXT);
        return 2;
    }
    if (options.help)
    {
        std::fputs(GAME_USAGE_TEXT, stdout);
        return 0;
    }
    if (options.version)
    {
        std::puts("vardek " VARDEK_VERSION);
        return 0;
    }
    // Named from where the game was started, before it moves into its data folder.
    if (!options.replay.empty()) options.replay = std::filesystem::absolute(options.replay).string();
    if (!EnterDataFolder()) return 1;
    // The menu's settings of the last run, then those the command line gives.
    LoadSettings(SettingsPath());
    ApplyGameSettings(options);

    if (const std::string cache = CacheFolder(); !cache.empty()) KeepCompiledShadersIn(cache + "/shaders");

    RESULT result = RESULT_FAIL;
    std::unique_ptr<DEVICE> device = CreateGLDevice(BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT, "Vardek", result);
    if (result < 0)
    {
        auto set = [](const char* variable) -> const char*
        {
            const char* value = std::getenv(variable);
            return value && *value ? value : nullptr;
        };
        const char* named = set("DISPLAY") ? set("DISPLAY") : set("WAYLAND_DISPLAY");
        if (result == RESULT_NO_DISPLAY)
            std::fprintf(stderr,
                         "vardek: the display %s cannot be reached (not there, or it refuses us); run the "
                         "game in a desktop session, or under xvfb-run\n",
                         named ? named : "");
        else
            std::fputs(named ? "vardek: this display gives no OpenGL 4.5 core context; run the game in a "
                               "desktop session with such a driver, or under xvfb-run\n"
                             : "vardek: no display to open the window on; run the game in a desktop session, "
                               "or under xvfb-run\n",
                       stderr);
        return 0;
    }
    PrepareFilmDecoder(); // for the intro, while the game sets up
    SDL_INPUT input;
    input.ShowSystemCursor(false);

    auto application = std::make_unique<APPLICATION>();
    application->postQuit = PostQuit;
    application->m_nextSeed = options.seed;
    application->m_replayFolder = ReplayFolder();
    application->m_savePath = LastSavePath();
    application->settingsPath = SettingsPath();
    application->introShownAtOnce = !options.straightIn && options.replay.empty() && !options.host &&
                                    options.join.empty();
    if (application->Create(device.get(), &input) < 0) return 0;
    // A networked match's link outlives the application that uses it.
    std::unique_ptr<MATCH_LINK> link;
    const char* user = std::getenv("USER");
    const std::string name = !options.name.empty() ? options.name : user && *user ? user : "player";
    application->joinAddress = [&link, name](const std::string& address) -> MATCH_LINK*
    {
        std::string error;
        link = JoinLink(address, name, error);
        if (!link)
        {
            TRACE_LOG().Write(("Network: " + error).c_str());
            return nullptr;
        }
        lastJoinAddress = address;
        SaveSettings(SettingsPath(), error);
        return link.get();
    };
    if (options.host || !options.join.empty())
    {
        std::string error;
        if (options.host)
            link = HostLink(uint16_t(options.port.value_or(NET_PORT)), options.seed.value_or(TickCount()),
                            MATCH::SetupFromSettings(playerCountSetting), difficultySetting, name, error);
        else
            application->joinAddress(options.join);
        if (!link)
        {
            std::fprintf(stderr, "vardek: %s\n", error.empty() ? "cannot join" : error.c_str());
            application->Cleanup();
            return 1;
        }
        application->ShowLobby(link.get());
    }
    if (!options.replay.empty())
    {
        std::string error;
        if (!application->StartPlayback(options.replay, error))
        {
            std::fprintf(stderr, "vardek: %s\n", error.c_str());
            application->Cleanup();
            return 1;
        }
    }
    else if (options.straightIn)
        application->StartMatch();

    int32_t exitCode = 0;
    uint32_t previous = ClockMilliseconds();
    for (;;)
    {
        MESSAGE message = PumpMessage(exitCode);
        if (message == MESSAGE::QUIT) break;
        if (message == MESSAGE::HANDLED) continue;
        const uint32_t now = ClockMilliseconds();
        application->Update(ElapsedSeconds(now, previous));
        application->Render();
        SleepMilliseconds(1);
        previous = now;
    }
    application->Cleanup();
    application.reset();
    return exitCode;
}
