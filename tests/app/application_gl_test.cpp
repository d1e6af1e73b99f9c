// The game's screens on the GL device, driven by scripted input: the intro film doubled from the top-left
// corner, the menu, a match with its interface, a fight in sight in both sides' colours with health bars
// over the fighters, the panel's kinds of a mixed selection, a training building's bars, the money at its
// ceiling, an alert flashing on the minimap, the controls over the match, and the result screen with its
// table and buttons.
// With VARDEK_SHOTS set, each screen is kept there as a picture.
#include "app/application.h"
#include "app/help_screen.h"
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
    // Much later, a click that leaves the result screen.
    SCRIPTED_INPUT input({INPUT_EVENT::Motion(62000, 200, -90), INPUT_EVENT::Button(62005, 0, true),
                          INPUT_EVENT::Button(62020, 0, false), INPUT_EVENT::Button(150000, 0, true),
                          INPUT_EVENT::Button(150300, 0, false)});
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
        const int32_t menuX = app.m_mouse.x, menuY = app.m_mouse.y;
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

        // The ground marker under the cursor over the map; over the panel, the panel shows nothing of it
        // (it looks as it did but for the cursor itself).
        auto yellow = [](COLOR c)
        { return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) < 100; };
        app.m_mouse.x = 300, app.m_mouse.y = 350;
        frame(10);
        PIXELS overMap = frame(10);
        Keep(device, "application-marker-over-map");
        EXPECT_GT(Share(overMap, 285, 340, 310, 370, yellow), 0.01)
            << "no marker under the cursor on the map";
        app.m_mouse.x = 700, app.m_mouse.y = 500;
        frame(10);
        PIXELS overPanel = frame(10);
        Keep(device, "application-marker-over-panel");
        int32_t marked = 0;
        for (uint32_t y = 430; y < 600; ++y)
            for (uint32_t x = 650; x < 800; ++x)
                if (x < 700 || x >= 720 || y < 500 || y >= 520)
                    marked += overPanel.At(x, y) != overMap.At(x, y);
        EXPECT_EQ(marked, 0) << "the marker shows through the panel";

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
        // A blow on each side's last soldier, so that the bars do not wait for the fight's first.
        human.objects.back()->TakeDamage(human.objects.back()->maxHitPoints / 2, nullptr);
        enemy.objects.back()->TakeDamage(enemy.objects.back()->maxHitPoints / 5, nullptr);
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
        // The damaged fighters carry a bar, its black frame around a coloured fill.
        auto exactly = [](COLOR wanted)
        { return [wanted](COLOR c) { return (c & 0xFFFFFF) == (wanted & 0xFFFFFF); }; };
        const double bars = Share(battle, 0, 0, 650, 600, exactly(0x30D030)) +
                            Share(battle, 0, 0, 650, 600, exactly(0xE0D020)) +
                            Share(battle, 0, 0, 650, 600, exactly(0xE02020));
        EXPECT_GT(bars, 0.0001) << "no health bar over the fight";

        // All of them chosen: the panel shows each kind with its count, a bar over every one.
        for (const auto& object : human.objects)
            object->selected = !object->dead;
        app.m_healthBars = HEALTH_BARS::ALL;
        PIXELS kinds = frame(10);
        Keep(device, "application-selection-kinds");
        EXPECT_GT(Share(kinds, 665, 440, 785, 510, Lit), 0.3) << "no kind in the panel";
        EXPECT_GT(Share(kinds, 665, 440, 785, 464, White), 0.01) << "no count on the kinds";

        // A finished townhall of the human side training a farmer: its bars over it and in the panel, the
        // money at its ceiling in red.
        for (const auto& object : human.objects)
            object->selected = false;
        MAP_POINT site{-1, -1};
        for (int32_t r = 4; r < 30 && site.x < 0; ++r)
            for (int32_t dy = -r; dy <= r && site.x < 0; ++dy)
                for (int32_t dx = -r; dx <= r && site.x < 0; ++dx)
                    if (CanPlaceBuilding(TOWNHALL, home.x + dx, home.y + dy, &app.m_match.terrain))
                        site = {home.x + dx, home.y + dy};
        ASSERT_GE(site.x, 0) << "no room for a townhall";
        auto* townhall = static_cast<BUILDING*>(human.AddObject(TOWNHALL, site.x, site.y, true, true));
        human.resources = 100;
        townhall->Train(FARMER);
        human.resources = 100;
        townhall->trainElapsed = townhall->trainTime * 0.4f;
        townhall->selected = true;
        app.m_camera.target = townhall->worldPos;
        app.m_match.terrain.fogDirty = 1;
        for (int i = 0; i < 5; ++i)
            frame(20);
        PIXELS training = frame(10);
        Keep(device, "application-training");
        EXPECT_GT(Share(training, 0, 0, 650, 430, exactly(0x40A0FF)), 0.00002) << "no training bar over it";
        EXPECT_GT(Share(training, 734, 485, 782, 495, exactly(0x40A0FF)), 0.3)
            << "no training bar in the panel";
        auto moneyRed = [](COLOR c)
        { return ((c >> 16) & 0xFF) > 120 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60; };
        EXPECT_GT(Share(training, 80, 4, 140, 28, moneyRed), 0.02) << "the money at its ceiling is not red";

        // The camera far off: the base is attacked out of view, and the minimap flashes the place.
        app.m_camera.target = app.m_match.terrain.TileToWorld(120, 120);
        frame(10);
        townhall->TakeDamage(5, nullptr);
        frame(10);
        ASSERT_TRUE(app.m_alerts.Last().has_value()) << "no alert";
        PIXELS alert = frame(10);
        Keep(device, "application-alert");
        auto flash = [](COLOR c)
        { return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) < 120; };
        const RECT m = MINIMAP_RECT;
        const int ax = m.left + (site.x * (m.right - m.left)) / 150,
                  ay = m.top + (site.y * (m.bottom - m.top)) / 150;
        EXPECT_GT(Share(alert, std::max(ax - 20, 0), std::max(ay - 20, 0), ax + 20, ay + 20, flash), 0.01)
            << "no flash on the minimap near " << ax << ", " << ay;

        // Pushed far off the map's corner, the view stops at it: the target stays on the map and the
        // minimap still outlines the view, at its own corner.
        app.m_camera.target = {-60, 0, 60};
        frame(10);
        PIXELS corner = frame(10);
        Keep(device, "application-map-corner");
        EXPECT_EQ(app.m_camera.target.x, 0.0f);
        EXPECT_EQ(app.m_camera.target.z, 0.0f);
        auto outline = [](COLOR c)
        {
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            return r > 40 && std::abs(r - g) < 12 && std::abs(r - b) < 12;
        };
        EXPECT_GT(Share(corner, 611, 9, 680, 80, outline), 0.005)
            << "no view outline at the minimap's corner";

        // F1's controls over the match, which goes on under them.
        app.m_helpShown = true;
        const double before = app.m_match.gameTime;
        PIXELS help = frame(10);
        Keep(device, "application-help");
        const RECT panel = HELP_PANEL;
        EXPECT_GT(Share(help, panel.left, panel.top, panel.right, panel.bottom, exactly(0x101828)), 0.5)
            << "no help panel";
        EXPECT_GT(Share(help, panel.left + 30, panel.top + 56, panel.right - 30, panel.bottom - 10, White),
                  0.02)
            << "no lines of help";
        EXPECT_GT(Share(help, 611, 9, 791, 189, [](COLOR c) { return (c & 0xFFFFFF) != 0x101828; }), 0.99)
            << "the help covers the minimap";
        EXPECT_GT(app.m_match.gameTime, before) << "the help held the match";
        app.m_helpShown = false;

        human.objects[0]->TakeDamage(100000, nullptr);
        for (const auto& object : human.objects)
            if (object->isBuilding) object->TakeDamage(100000, nullptr);
        PIXELS result = frame(10);
        ASSERT_TRUE(app.m_resultActive);
        result = frame(10);
        Keep(device, "application-result");
        // The title centred at the top, the table of both sides, the two buttons; it stays on.
        EXPECT_GT(Share(result, 300, 40, 500, 80, White), 0.05) << "no title";
        EXPECT_GT(Share(result, 60, 150, 320, 320, White), 0.02) << "no row labels";
        EXPECT_GT(Share(result, 330, 150, 550, 320, White), 0.01) << "no counts";
        EXPECT_GT(Share(result, 150, 450, 390, 490, exactly(0x101828)), 0.5) << "no play-again button";
        EXPECT_GT(Share(result, 410, 450, 650, 490, exactly(0x101828)), 0.5) << "no replay button";
        int left = 800, right = 0;
        for (int y = 40; y < 80; ++y)
            for (int x = 0; x < 800; ++x)
                if (Lit(result.At(uint32_t(x), uint32_t(y))))
                    left = std::min(left, x), right = std::max(right, x);
        EXPECT_NEAR((left + right) / 2.0, 400.0, 8.0) << left << " … " << right;
        for (int i = 0; i < 10; ++i)
            frame(1000);
        EXPECT_TRUE(app.m_resultActive && !app.m_menuActive) << "the result went by itself";

        // The click leaves it for the menu, which looks as it did before the match: no marker of the
        // match's ground stays on it.
        while (input.Now() + 1000 < 150000)
            frame(1000);
        for (int i = 0; i < 20 && !app.m_menuActive; ++i)
            frame(100);
        ASSERT_TRUE(app.m_menuActive);
        app.m_mouse.x = menuX, app.m_mouse.y = menuY;
        PIXELS menuAgain = frame(1);
        Keep(device, "application-menu-after-the-match");
        int32_t differing = 0;
        for (uint32_t y = 0; y < 600; ++y)
            for (uint32_t x = 0; x < 800; ++x)
                differing += menuAgain.At(x, y) != menu.At(x, y);
        EXPECT_EQ(differing, 0) << "the menu after the match differs from the first";
        app.Cleanup();
    }
    playerCountSetting = 4;
    std::filesystem::current_path(previous);
}
