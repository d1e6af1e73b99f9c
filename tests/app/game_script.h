// The game on the headless device with a script of input, both clocks (the mouse's click delay and the
// group keys') on the script's time, run from the folder that holds the generated Media: what the
// application's tests drive it with.
#pragma once

#include "app/application.h"
#include "app/match_settings.h"
#include "platform/headless/headless_device.h"
#include "platform/scripted/scripted_input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

// Cursor pixels per unit of mouse motion, and where the cursor starts: the screen's centre.
inline constexpr float CURSOR_SPEED = 1.5f;
inline constexpr int32_t START_X = 400, START_Y = 300;

class GAME
{
  public:
    // The tick count reads tickAtStart when the script starts; the settings are remembered in
    // settingsPath, or nowhere.
    GAME(std::vector<INPUT_EVENT> script, uint32_t tickAtStart = 1000, std::string settingsPath = {})
        : device(CreateHeadlessDevice()), input(std::move(script))
    {
        app.settingsPath = std::move(settingsPath);
        app.tickCount = [this, tickAtStart] { return tickAtStart + input.Now(); };
        app.m_mouse.tickCount = app.tickCount;
        app.m_mouse.clickDelayLength = 0;
        app.m_nextGroupKeyTime = app.tickCount();
        EXPECT_EQ(app.Create(device.get(), &input), RESULT_OK);
    }
    ~GAME() { app.Cleanup(); }

    // One frame of ms milliseconds: the script's clock moves first, as the system's would.
    void Frame(uint32_t ms)
    {
        input.Advance(ms);
        app.Update(float(ms) * 0.001f);
        app.Render();
    }
    void Frames(uint32_t count, uint32_t ms)
    {
        for (uint32_t i = 0; i < count; ++i)
            Frame(ms);
    }
    // Ends the intro and, with start, clicks the menu's start item.
    void ToMatch()
    {
        Frame(60000);
        ASSERT_TRUE(app.m_menuActive);
        Frames(2, 10); // the click scripted at the start
        ASSERT_FALSE(app.m_menuActive);
        ASSERT_NE(app.Human(), nullptr);
    }

    std::unique_ptr<DEVICE> device;
    SCRIPTED_INPUT input;
    APPLICATION app;
};

// Motion that brings the cursor from the screen's centre to (x, y).
inline INPUT_EVENT MoveTo(uint32_t time, int32_t x, int32_t y)
{
    return INPUT_EVENT::Motion(time, int32_t(float(x - START_X) / CURSOR_SPEED),
                               int32_t(float(y - START_Y) / CURSOR_SPEED));
}

// The script that clicks the start item as soon as the menu shows (the intro is ended by a long frame).
inline constexpr int32_t START_CLICK_X = 700, START_CLICK_Y = 165; // where StartClick leaves the cursor
inline std::vector<INPUT_EVENT> StartClick()
{
    return {MoveTo(60000, START_CLICK_X, START_CLICK_Y), INPUT_EVENT::Button(60005, 0, true),
            INPUT_EVENT::Button(60015, 0, false)};
}

class Application : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(VARDEK_BIN_DIR);
        setenv("SDL_AUDIODRIVER", "dummy", 0); // the music plays into nothing
    }
    static void TearDownTestSuite() { std::filesystem::current_path(previous); }
    ~Application() override
    {
        playerCountSetting = 4;
        unitLimitSetting = 30;
        unitGrowthSetting = 2;
    }
    static inline std::filesystem::path previous;
};
