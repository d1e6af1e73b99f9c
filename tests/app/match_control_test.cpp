// The player in charge of a match: the in-match menu (resume, pace, surrender, main menu, quit), the Pause
// key, the pace keys, digit taps shorter than the reads, the intro ended early, the help, health-bar and
// alert keys, and the result screen's choices.
#include "app/options.h"
#include "app/options_menu.h"
#include "app/settings_file.h"
#include "app/state_hash.h"
#include "game_script.h"
#include "tests/platform/scratch_folder.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace
{
// A click at the middle of the in-match menu's item for choice, at time, with the cursor where the start
// click left it.
std::vector<INPUT_EVENT> ClickItem(uint32_t time, MATCH_MENU_CHOICE choice)
{
    const RECT area = MatchMenuItemArea(choice);
    const int32_t x = (area.left + area.right) / 2, y = (area.top + area.bottom) / 2;
    return {INPUT_EVENT::Motion(time, int32_t(float(x - START_CLICK_X) / CURSOR_SPEED),
                                int32_t(float(y - START_CLICK_Y) / CURSOR_SPEED)),
            INPUT_EVENT::Button(time + 5, 0, true), INPUT_EVENT::Button(time + 15, 0, false)};
}

std::vector<INPUT_EVENT> Concat(std::vector<std::vector<INPUT_EVENT>> parts)
{
    std::vector<INPUT_EVENT> all;
    for (auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// VmRSS of this process, for the record: memory is not judged here, only the device's resources.
long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

std::vector<INPUT_EVENT> Tap(uint32_t time, int32_t key, uint32_t length = 10)
{
    return {INPUT_EVENT::Key(time, key, true), INPUT_EVENT::Key(time + length, key, false)};
}
} // namespace

TEST_F(Application, TheInMatchMenuHoldsTheMatchUntilResumed)
{
    playerCountSetting = 2;
    GAME game(Concat({StartClick(), Tap(60100, KEY_ESCAPE), ClickItem(61000, MATCH_MENU_CHOICE::RESUME)}));
    ASSERT_NO_FATAL_FAILURE(game.ToMatch());
    APPLICATION& app = game.app;
    game.Frames(10, 10); // to 60120: the menu opened at 60100
    ASSERT_TRUE(app.m_matchMenuOpen);
    const double held = app.m_match.gameTime;
    const float money = app.Human()->resources;
    game.Frames(80, 10); // to 60920: nothing in the match moves
    EXPECT_EQ(app.m_match.gameTime, held);
    EXPECT_EQ(app.Human()->resources, money);
    EXPECT_FALSE(app.m_quitPosted);
    game.Frames(9, 10); // to 61010: the resume click at 61005
    EXPECT_FALSE(app.m_matchMenuOpen);
    game.Frames(10, 10);
    EXPECT_NEAR(app.m_match.gameTime - held, 2.0 * 0.1, 0.021);
}

TEST_F(Application, TheInMatchMenuEndsTheMatchAsThePlayerChooses)
{
    struct CASE
    {
        MATCH_MENU_CHOICE choice;
        bool result, menu, quit;
    };
    for (const CASE& c : {CASE{MATCH_MENU_CHOICE::SURRENDER, true, false, false},
                          CASE{MATCH_MENU_CHOICE::MAIN_MENU, false, true, false},
                          CASE{MATCH_MENU_CHOICE::QUIT, false, false, true}})
    {
        SCOPED_TRACE(int(c.choice));
        playerCountSetting = 2;
        // A click where the item was, long after the result came: it leaves the result for the menu.
        const std::vector<INPUT_EVENT> later = {INPUT_EVENT::Button(67000, 0, true),
                                                INPUT_EVENT::Button(67150, 0, false)};
        GAME game(Concat({StartClick(), Tap(60100, KEY_ESCAPE), ClickItem(60500, c.choice), later}));
        ASSERT_NO_FATAL_FAILURE(game.ToMatch());
        game.Frames(60, 10); // past the click at 60505
        APPLICATION& app = game.app;
        EXPECT_EQ(app.m_matchMenuOpen, c.quit) << "what ends the match closes the menu";
        EXPECT_EQ(app.m_resultActive && !app.m_menuActive, c.result);
        EXPECT_EQ(app.m_menuActive, c.menu);
        EXPECT_EQ(app.m_quitPosted, c.quit);
        if (c.result)
        {
            EXPECT_TRUE(app.Human()->IsAlive());
            EXPECT_STREQ(app.ResultText(), RESULT_LOST_TEXT) << "a surrendered match is lost";
            game.Frames(60, 100); // to 66620
            EXPECT_FALSE(app.m_menuActive) << "the result screen waits for the player";
            EXPECT_TRUE(app.m_resultArmed) << "the surrender's click was let go";
            game.Frames(5, 100);
            EXPECT_TRUE(app.m_menuActive) << "a click gives the result screen way to the menu";
        }
        if (c.menu)
        {
            EXPECT_FALSE(app.m_matchLoaded);
            EXPECT_TRUE(app.m_match.players.empty());
            EXPECT_TRUE(app.m_match.controllers.empty());
        }
    }
}

TEST_F(Application, PauseHoldsTheMatchAndThePaceScalesGameTime)
{
    // Pause at 60100 and again at 60500; then Page Up twice (×2) at 60600, Page Down three times (×0.5)
    // at 61000.
    playerCountSetting = 2;
    GAME game(
        Concat({StartClick(), Tap(60100, KEY_PAUSE), Tap(60500, KEY_P), Tap(60600, KEY_PRIOR),
                Tap(60620, KEY_PRIOR), Tap(61000, KEY_NEXT), Tap(61020, KEY_NEXT), Tap(61040, KEY_NEXT)}));
    ASSERT_NO_FATAL_FAILURE(game.ToMatch());
    APPLICATION& app = game.app;
    game.Frames(10, 10); // to 60120
    ASSERT_TRUE(app.m_paused);
    double before = app.m_match.gameTime;
    game.Frames(30, 10); // to 60420
    EXPECT_EQ(app.m_match.gameTime, before);
    game.Frames(20, 10); // to 60620: resumed at 60500, one Page Up taken
    EXPECT_FALSE(app.m_paused);
    game.Frame(10);
    ASSERT_EQ(app.m_pace, 3);
    before = app.m_match.gameTime;
    game.Frames(30, 10); // to 60930, at ×2
    EXPECT_NEAR(app.m_match.gameTime - before, 0.3 * 2.0 * 2.0, 1e-4);
    game.Frames(10, 10); // to 61030: two Page Downs taken
    game.Frame(10);
    ASSERT_EQ(app.m_pace, 0);
    game.Frame(10); // past the slowest: it stays there
    EXPECT_EQ(app.m_pace, 0);
    before = app.m_match.gameTime;
    game.Frames(30, 10);
    EXPECT_NEAR(app.m_match.gameTime - before, 0.3 * 2.0 * 0.5, 1e-4);
}

TEST_F(Application, DigitTapsShorterThanTheReadsActOnce)
{
    // Each tap lands 50 ms after a read that acted, inside the 300 ms in which the reads wait, and is over
    // before the next read; with Control the selection becomes the group, without it the group is selected.
    for (uint32_t length : {10u, 50u, 120u})
        for (bool control : {false, true})
        {
            SCOPED_TRACE(std::to_string(length) + (control ? " with Control" : ""));
            std::vector<INPUT_EVENT> script = Concat({StartClick(), Tap(60100, KEY_0 + 1, 10)});
            if (control) script.push_back(INPUT_EVENT::Key(60140, KEY_CONTROL, true));
            auto tap = Tap(60150, KEY_0 + 2, length);
            script.insert(script.end(), tap.begin(), tap.end());
            if (control) script.push_back(INPUT_EVENT::Key(60150 + length, KEY_CONTROL, false));
            GAME game(script);
            ASSERT_NO_FATAL_FAILURE(game.ToMatch());
            MAPOBJECT& farmer = *game.app.Human()->objects[0];
            farmer.controlGroup = control ? -1 : 2;
            farmer.selected = control;
            game.Frames(10, 10); // to 60120: the read at 60100 took digit 1; the next waits for 60400
            ASSERT_FALSE(game.app.m_pInput->KeyDown(KEY_0 + 2));
            farmer.selected = control;
            game.Frames(40, 10); // to 60520: the tap, over by 60270, is taken by the read at 60400
            EXPECT_EQ(farmer.controlGroup, 2);
            EXPECT_TRUE(farmer.selected);
        }
}

TEST_F(Application, AClickSpaceOrReturnEndsTheIntro)
{
    struct CASE
    {
        const char* what;
        std::vector<INPUT_EVENT> script;
    };
    const CASE cases[] = {
        {"click", {INPUT_EVENT::Button(100, 0, true), INPUT_EVENT::Button(110, 0, false)}},
        {"space", Tap(100, KEY_SPACE)},
        {"return", Tap(100, KEY_RETURN)},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.what);
        GAME game(c.script);
        game.Frames(9, 10);
        ASSERT_TRUE(game.app.m_introActive);
        game.Frames(2, 10);
        EXPECT_FALSE(game.app.m_introActive);
        EXPECT_TRUE(game.app.m_menuActive);
        game.Frames(5, 10);
        EXPECT_TRUE(game.app.m_menuActive) << "the click that skipped does not act in the menu";
        EXPECT_FALSE(game.app.m_quitPosted);
    }
}

TEST_F(Application, TenMatchesInOneRunEachGiveBackWhatTheyTookFromTheDevice)
{
    // Round r runs from 60000 + 2000·r: the start item clicked at once, Escape after a second of play, the
    // in-match menu's main-menu item clicked, and the cursor back on the start item for the next round.
    playerCountSetting = 4;
    const RECT area = MatchMenuItemArea(MATCH_MENU_CHOICE::MAIN_MENU);
    const int32_t dx = int32_t(float((area.left + area.right) / 2 - START_CLICK_X) / CURSOR_SPEED);
    const int32_t dy = int32_t(float((area.top + area.bottom) / 2 - START_CLICK_Y) / CURSOR_SPEED);
    std::vector<INPUT_EVENT> script = StartClick();
    for (uint32_t round = 0; round < 10; ++round)
    {
        const uint32_t t = 60000 + 2000 * round;
        if (round > 0)
            script.push_back(INPUT_EVENT::Button(t + 5, 0, true)),
                script.push_back(INPUT_EVENT::Button(t + 15, 0, false));
        auto escape = Tap(t + 1000, KEY_ESCAPE);
        script.insert(script.end(), escape.begin(), escape.end());
        script.push_back(INPUT_EVENT::Motion(t + 1100, dx, dy));
        script.push_back(INPUT_EVENT::Button(t + 1105, 0, true));
        script.push_back(INPUT_EVENT::Button(t + 1115, 0, false));
        script.push_back(INPUT_EVENT::Motion(t + 1200, -dx, -dy));
    }
    GAME game(script);
    game.Frame(60000);
    ASSERT_TRUE(game.app.m_menuActive);
    // The first match also makes the program-wide resources it uses first (they stay to the program's
    // end); from then on the menu's count is where every match must leave the device.
    uint32_t atMenu = 0;
    for (uint32_t round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        game.Frames(50, 10);
        EXPECT_FALSE(game.app.m_menuActive) << "in a match half a second into the round";
        EXPECT_GT(game.device->LiveResources(), atMenu);
        game.Frames(150, 10);
        EXPECT_TRUE(game.app.m_menuActive) << "back at the menu at the round's end";
        EXPECT_TRUE(game.app.m_match.players.empty());
        if (round == 0) atMenu = game.device->LiveResources();
        EXPECT_EQ(game.device->LiveResources(), atMenu);
        std::printf("round %u: resident %ld kB\n", round, ResidentKilobytes());
    }
    EXPECT_FALSE(game.app.m_quitPosted);
}

TEST_F(Application, TheOptionsScreenOpensFromTheMenuAndWhatItSetsIsRemembered)
{
    SCRATCH_FOLDER scratch;
    const std::string path = scratch.Path("vardek/settings.txt");
    const RECT volume = OptionsLine(0), back = OptionsLine(3);
    auto click = [](uint32_t t, int32_t dx, int32_t dy)
    {
        return std::vector<INPUT_EVENT>{INPUT_EVENT::Motion(t, dx, dy), INPUT_EVENT::Button(t + 5, 0, true),
                                        INPUT_EVENT::Button(t + 15, 0, false)};
    };
    // The options item at (700, 265), then the volume line, then back.
    const int32_t itemX = 700, itemY = 265;
    const int32_t volumeX = (volume.left + volume.right) / 2, volumeY = (volume.top + volume.bottom) / 2;
    const int32_t backX = (back.left + back.right) / 2, backY = (back.top + back.bottom) / 2;
    auto motion = [](int32_t from, int32_t to) { return int32_t(float(to - from) / CURSOR_SPEED); };
    std::vector<INPUT_EVENT> script = Concat({click(60000, motion(START_X, itemX), motion(START_Y, itemY)),
                                              click(60400, motion(itemX, volumeX), motion(itemY, volumeY)),
                                              click(60800, motion(volumeX, backX), motion(volumeY, backY))});
    const int32_t volumeBefore = musicVolumeOption;
    {
        GAME game(script, 1000, path);
        game.Frame(60000);
        game.Frames(20, 10); // to 60200
        EXPECT_TRUE(game.app.m_optionsActive);
        game.Frames(40, 10); // to 60600: the volume stepped
        EXPECT_EQ(musicVolumeOption, (volumeBefore + 1) % 11);
        game.Frames(40, 10); // to 61000: back at the menu, the settings written
        EXPECT_FALSE(game.app.m_optionsActive);
        EXPECT_TRUE(game.app.m_menuActive);
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    const int32_t remembered = musicVolumeOption;
    musicVolumeOption = volumeBefore;
    LoadSettings(path); // as the next run's start does
    EXPECT_EQ(musicVolumeOption, remembered);
    musicVolumeOption = volumeBefore;
}

TEST_F(Application, TheInMatchMenuSavesTheMatchAndGoesBackToTheSave)
{
    // Escape at 60100, save at 60300; at 61000 Escape again and load at 61300.
    SCRATCH_FOLDER scratch;
    playerCountSetting = 2;
    auto click = [](uint32_t time, MATCH_MENU_CHOICE choice, MATCH_MENU_CHOICE from)
    {
        const RECT to = MatchMenuItemArea(choice), at = MatchMenuItemArea(from);
        const int32_t dy = int32_t(float((to.top + to.bottom) / 2 - (at.top + at.bottom) / 2) / CURSOR_SPEED);
        return std::vector<INPUT_EVENT>{INPUT_EVENT::Motion(time, 0, dy),
                                        INPUT_EVENT::Button(time + 5, 0, true),
                                        INPUT_EVENT::Button(time + 15, 0, false)};
    };
    GAME game(
        Concat({StartClick(), Tap(60100, KEY_ESCAPE), ClickItem(60300, MATCH_MENU_CHOICE::SAVE),
                Tap(61000, KEY_ESCAPE), click(61300, MATCH_MENU_CHOICE::LOAD, MATCH_MENU_CHOICE::SAVE)}));
    game.app.m_replayFolder = scratch.Path("replays");
    game.app.m_savePath = scratch.Path("last.save");
    ASSERT_NO_FATAL_FAILURE(game.ToMatch());
    game.Frames(40, 10); // to 60420: saved
    EXPECT_TRUE(std::filesystem::exists(scratch.Path("last.save")));
    EXPECT_FALSE(game.app.m_matchMenuOpen) << "a save lets the match go on";
    const double savedAt = game.app.m_match.gameTime;
    game.Frames(100, 10); // to 61420: the menu again, then the load
    EXPECT_FALSE(game.app.m_matchMenuOpen) << "a load lets the match go on";
    EXPECT_LT(game.app.m_match.gameTime, savedAt + 0.5) << "back at the save";
}

TEST_F(Application, F1ShowsTheControlsWithoutHoldingHStepsTheBarsAndSpaceGoesToTheLastAlert)
{
    playerCountSetting = 2;
    GAME game(Concat({StartClick(), Tap(60100, KEY_F1), Tap(60200, KEY_H), Tap(60300, KEY_H),
                      Tap(61000, KEY_SPACE), Tap(61100, KEY_F1)}));
    ASSERT_NO_FATAL_FAILURE(game.ToMatch());
    APPLICATION& app = game.app;
    game.Frames(10, 10); // to 60120
    EXPECT_TRUE(app.m_helpShown);
    const double before = app.m_match.gameTime;
    game.Frames(10, 10);
    EXPECT_GT(app.m_match.gameTime, before) << "the match goes on under the help";
    EXPECT_FALSE(app.MatchHeld());
    game.Frames(20, 10); // to 60420: H twice, from the first choice
    EXPECT_EQ(app.m_healthBars, NextHealthBars(NextHealthBars(FIRST_HEALTH_BARS)));

    // The camera far from the base when the farmer is struck: the place is alerted, and Space takes the
    // camera there (to the tile's world point, held over the map).
    MAPOBJECT& farmer = *app.Human()->objects[0];
    app.m_camera.target = app.m_match.terrain.TileToWorld(140, 140);
    game.Frames(5, 10);
    farmer.TakeDamage(1, nullptr);
    game.Frames(5, 10);
    ASSERT_TRUE(app.m_alerts.Last().has_value());
    EXPECT_EQ(app.m_alerts.Last()->x, farmer.tile.x);
    game.Frames(55, 10); // past the Space tap at 61000
    const VECTOR3 place = app.m_match.terrain.TileToWorld(farmer.tile.x, farmer.tile.y);
    EXPECT_NEAR(app.m_camera.target.x, place.x, 1.0f);
    EXPECT_NEAR(app.m_camera.target.z, place.z, 1.0f);
    game.Frames(15, 10);
    EXPECT_FALSE(app.m_helpShown) << "F1 again takes it down";
}

TEST_F(Application, TheResultPlaysTheSameMapAgainOrItsReplayAndCountsTheMatch)
{
    SCRATCH_FOLDER scratch;
    for (const RESULT_CHOICE choice : {RESULT_CHOICE::PLAY_AGAIN, RESULT_CHOICE::WATCH_REPLAY})
    {
        SCOPED_TRACE(int(choice));
        // The button's middle clicked at 9 s, seconds after the match ended.
        const RECT button = choice == RESULT_CHOICE::PLAY_AGAIN ? PLAY_AGAIN_RECT : WATCH_REPLAY_RECT;
        const int32_t x = (button.left + button.right) / 2, y = (button.top + button.bottom) / 2;
        GAME game(
            {MoveTo(8000, x, y), INPUT_EVENT::Button(9000, 0, true), INPUT_EVENT::Button(9150, 0, false)});
        APPLICATION& app = game.app;
        app.m_replayFolder = scratch.Path(choice == RESULT_CHOICE::PLAY_AGAIN ? "again" : "watch");
        app.m_nextSeed = 21;
        app.StartMatch();
        const uint64_t start = StateHash(app.m_match);
        game.Frames(1, 20);
        const uint64_t one = StateHash(app.m_match);
        game.Frames(99, 20);
        const uint64_t early = StateHash(app.m_match);
        game.Frames(200, 20);
        PLAYER& enemy = *app.m_match.players[1];
        app.Human()->objects[0]->TakeDamage(100000, nullptr);
        game.Frame(20);
        ASSERT_TRUE(app.m_resultActive);
        EXPECT_TRUE(app.m_result.canWatch) << "the match was recorded";
        EXPECT_EQ(app.m_result.seed, 21u);
        EXPECT_NEAR(app.m_result.seconds, 301 * 0.02, 1e-3) << "the match's length at normal pace";
        ASSERT_EQ(app.m_result.sides.size(), 4u);
        EXPECT_TRUE(app.m_result.sides[0].human);
        EXPECT_EQ(app.m_result.sides[0].counts[UNITS_LOST], 1);
        EXPECT_EQ(app.m_result.sides[1].counts[BUILDINGS_BUILT], enemy.buildingsAdded);
        for (int32_t frame = 0; frame < 200 && app.m_resultActive; ++frame) // to the click at 9 s
            game.Frame(20);
        EXPECT_FALSE(app.m_resultActive || app.m_menuActive);
        ASSERT_NE(app.Human(), nullptr);
        EXPECT_EQ(app.m_playback.active, choice == RESULT_CHOICE::WATCH_REPLAY);
        EXPECT_EQ(app.m_seed, 21u);
        // Either way the same map from its start: after as many frames, the same state as before.
        EXPECT_EQ(StateHash(app.m_match), start);
        game.Frames(1, 20);
        EXPECT_EQ(StateHash(app.m_match), one);
        game.Frames(2, 20);
        if (choice == RESULT_CHOICE::PLAY_AGAIN)
        {
            game.Frames(97, 20);
            EXPECT_EQ(StateHash(app.m_match), early);
        }
        else
            EXPECT_GT(app.m_match.gameTime, 0.0);
    }
}

TEST(ResultScreen, TheMatchTimeReadsInMinutesAndSecondsAndHoursPastAnHour)
{
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = {{0, "0:00"},       {59.9, "0:59"},    {61, "1:01"}, {3599, "59:59"},
                 {3600, "1:00:00"}, {7325, "2:02:05"}, {-3, "0:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(MatchTimeText(c.seconds), std::string("\x8E\x8E\x8D\x87\x8E\x9E\x8A\xD4\x81\x46") + c.text)
            << c.seconds;
}
