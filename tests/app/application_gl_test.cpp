// The game's screens on the GL device, driven by scripted input: the intro film doubled from the top-left
// corner, the menu, a match with its interface, a fight in sight in both sides' colours, and the result
// text alone on black, centred in its band.
// With VARDEK_SHOTS set, each screen is kept there as a picture.
#include "app/application.h"
#include "app/match_settings.h"
#include "platform/image/texture_loader.h"
#include "platform/scripted/scripted_input.h"
#include "tests/platform/gl/gl_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
bool Lit(COLOR c)
{
    return (c & 0x00FFFFFF) != 0;
}
bool White(COLOR c)
{
    return (c & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && ((c >> 16) & 0xFF) > 200;
}

void Keep(DEVICE& device, const char* name)
{
    if (const char* folder = std::getenv("VARDEK_SHOTS"))
        SaveToPng(device, nullptr, std::string(folder) + "/" + name + ".png");
}

// Share of the pixels of [left, right) × [top, bottom) that pass the test.
template <class TEST> double Share(const PIXELS& p, int left, int top, int right, int bottom, TEST test)
{
    int passed = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            passed += test(p.At(uint32_t(x), uint32_t(y)));
    return double(passed) / double((right - left) * (bottom - top));
}
} // namespace

TEST(APPLICATION_GL, TheScreensOfARunFromTheFilmThroughAFightToTheResult)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(VARDEK_BIN_DIR);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    DEVICE& device = TestDevice();
    // The start item clicked once the menu shows (the film is ended by a long frame).
    SCRIPTED_INPUT input({INPUT_EVENT::Motion(62000, 200, -90), INPUT_EVENT::Button(62005, 0, true),
                          INPUT_EVENT::Button(62020, 0, false)});
    playerCountSetting = 2;
    {
        APPLICATION app;
        app.tickCount = [&input] { return 1000 + input.Now(); };
        app.m_mouse.tickCount = app.tickCount;
        app.m_mouse.clickDelayLength = 0;
        ASSERT_EQ(app.Create(&device, &input), RESULT_OK);
        auto frame = [&](uint32_t ms)
        {
            input.Advance(ms);
            app.Update(float(ms) * 0.001f);
            app.Render();
            return Read(device);
        };

        // A second into the film: its 400 × 300 frames fill the window, twice their size.
        frame(1000);
        PIXELS intro = frame(10);
        ASSERT_TRUE(app.m_introActive);
        Keep(device, "application-intro");
        EXPECT_GT(Share(intro, 0, 0, 800, 600, Lit), 0.9);

        frame(60000);
        ASSERT_TRUE(app.m_menuActive);
        PIXELS menu = frame(1);
        Keep(device, "application-menu");
        EXPECT_GT(Share(menu, 0, 0, 800, 600, Lit), 0.9);

        frame(1000);
        ASSERT_NE(app.Human(), nullptr) << "the start item was not clicked";
        // Looking down steeply, so that on a hilly map no hill between the eye and the base hides it.
        app.m_camera.pitch = 1.2f;
        for (int i = 0; i < 20; ++i)
            frame(50);
        PIXELS match = frame(10);
        Keep(device, "application-match");
        EXPECT_GT(Share(match, 360, 240, 440, 340, Lit), 0.5) << "no lit ground around the start";
        EXPECT_GT(Share(match, 650, 430, 800, 600, Lit), 0.5) << "no panel";

        // Green soldiers turn up beside the farmer, red ones stand by it: in the human side's sight both
        // are drawn in their sides' colours, and they fight.
        PLAYER& human = *app.Human();
        PLAYER& enemy = *app.m_match.players[1];
        const MAP_POINT home = human.objects[0]->tile;
        int32_t added = 0;
        for (int32_t dy = -3; dy <= 3; ++dy)
            for (int32_t dx = -3; dx <= 3; ++dx)
            {
                const MAP_TILE* tile = app.m_match.terrain.GetTile(home.x + dx, home.y + dy);
                if (!tile || !tile->walkable || tile->occupant || added >= 12) continue;
                (added++ % 2 ? human : enemy).AddObject(SOLDIER, home.x + dx, home.y + dy, false, false);
            }
        ASSERT_EQ(added, 12);
        app.m_match.terrain.fogDirty = 1;
        for (int i = 0; i < 30; ++i)
            frame(50);
        PIXELS battle = frame(10);
        Keep(device, "application-battle");
        auto teamGreen = [](COLOR c)
        {
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            return g > 80 && g > 3 * r && g > 3 * b;
        };
        auto teamRed = [](COLOR c)
        {
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            return r > 90 && r > 2 * g && r > 2 * b;
        };
        EXPECT_GT(Share(battle, 300, 200, 500, 380, teamGreen), 0.0005) << "no green soldier in sight";
        EXPECT_GT(Share(battle, 300, 200, 500, 380, teamRed), 0.0005) << "no red soldier in sight";
        EXPECT_TRUE(human.InCombat() || enemy.InCombat()) << "the soldiers do not fight";

        human.objects[0]->TakeDamage(100000, nullptr);
        PIXELS result = frame(10);
        ASSERT_TRUE(app.m_resultActive);
        Keep(device, "application-result");
        // White text in its band, the seed in the band below, and nothing else on the screen, the result's
        // ink centred on the window.
        EXPECT_GT(Share(result, 300, 280, 500, 320, White), 0.05);
        EXPECT_GT(Share(result, 250, 330, 550, 370, White), 0.02) << "no seed under the result";
        EXPECT_EQ(Share(result, 0, 0, 800, 275, Lit), 0.0);
        EXPECT_EQ(Share(result, 0, 320, 800, 328, Lit), 0.0);
        EXPECT_EQ(Share(result, 0, 375, 800, 600, Lit), 0.0);
        int left = 800, right = 0;
        for (int y = 280; y < 320; ++y)
            for (int x = 0; x < 800; ++x)
                if (Lit(result.At(uint32_t(x), uint32_t(y))))
                    left = std::min(left, x), right = std::max(right, x);
        EXPECT_NEAR((left + right) / 2.0, 400.0, 8.0) << left << " … " << right;
        app.Cleanup();
    }
    playerCountSetting = 4;
    std::filesystem::current_path(previous);
}
