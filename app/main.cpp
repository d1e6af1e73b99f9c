// The game's entry point: reads the command line (app/game_options.h), opens the 800 × 600 window titled
// "Vardek" with its device, creates the application on it, then runs the frame loop (one waiting message
// handled, or one frame updated and drawn, then a 1 ms sleep) until the quit message arrives. Escape and
// the window's close button both post it. Without a display or a GL context the program says so in one
// line on stderr and ends at once with code 0, showing nothing. This is the one place that picks the back
// ends (the GL device, the SDL keyboard and mouse); everything else is handed their interfaces.
#include "app/application.h"
#include "app/game_options.h"
#include "app/settings_file.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/gl/gl_device.h"
#include "platform/sdl/sdl_input.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    GAME_OPTIONS options;
    if (!ParseGameOptions(argc, argv, options))
    {
        std::fputs(GAME_USAGE_TEXT, stderr);
        return 2;
    }
    if (options.help)
    {
        std::fputs(GAME_USAGE_TEXT, stdout);
        return 0;
    }
    // The menu's settings of the last run, then those the command line gives.
    LoadSettings(SettingsPath());
    ApplyGameSettings(options);

    RESULT result = RESULT_FAIL;
    std::unique_ptr<DEVICE> device = CreateGLDevice(BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT, "Vardek", result);
    if (result < 0)
    {
        const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
        std::fputs(display
                       ? "vardek: this display gives no OpenGL 4.5 core context; run the game in a desktop "
                         "session with such a driver, or under xvfb-run\n"
                       : "vardek: no display to open the window on; run the game in a desktop session, "
                         "or under xvfb-run\n",
                   stderr);
        return 0;
    }
    SDL_INPUT input;
    input.ShowSystemCursor(false);

    auto application = std::make_unique<APPLICATION>();
    application->postQuit = PostQuit;
    application->m_nextSeed = options.seed;
    application->m_replayFolder = ReplayFolder();
    application->m_savePath = LastSavePath();
    application->m_settingsPath = SettingsPath();
    if (application->Create(device.get(), &input) < 0) return 0;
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
