// The game on the headless device, driven by scripted input as a player would drive it: the four states
// and their ways out, the result screen's timer and text, the digit keys of the control groups, and a run
// without any of the game's files.
#include "effects/effect.h"
#include "game_script.h"
#include "tests/platform/scratch_folder.h"

TEST_F(Application, IntroThenMenuThenMatchThenResultThenMenuAgain)
{
    playerCountSetting = 2;
    GAME game(StartClick());
    APPLICATION& app = game.app;
    EXPECT_TRUE(app.m_introActive);
    EXPECT_EQ(app.m_musicSelect, -1);
    game.Frame(10);
    EXPECT_TRUE(app.m_introActive) << "the film lasts longer than a frame";
    ASSERT_NE(app.m_pIntroVideo, nullptr);

    game.Frame(59990);
    EXPECT_FALSE(app.m_introActive);
    EXPECT_TRUE(app.m_menuActive);
    EXPECT_EQ(app.m_pIntroVideo, nullptr);
    EXPECT_EQ(app.m_pIntroMusic, nullptr);
    EXPECT_EQ(app.m_musicSelect, 0);

    game.Frames(2, 10);
    ASSERT_FALSE(app.m_menuActive);
    EXPECT_FALSE(app.m_resultActive);
    EXPECT_TRUE(app.m_matchLoaded);
    ASSERT_EQ(app.m_match.players.size(), 2u);
    PLAYER* human = app.Human();
    ASSERT_NE(human, nullptr);
    const MAP_POINT centre = human->AveragePosition();
    const VECTOR3 expected = app.m_match.terrain.TileToWorld(centre.x, centre.y);
    EXPECT_EQ(app.m_camera.target.x, expected.x);
    EXPECT_EQ(app.m_camera.target.z, expected.z);
    EXPECT_EQ(app.m_camera.distance, 50.0f);

    // The match runs a while: money grows on game time, twice the real time.
    const float before = human->resources;
    game.Frames(10, 50);
    EXPECT_NEAR(human->resources - before, 0.75f * 2.0f * 0.5f, 1e-4f);
    EXPECT_FALSE(app.m_resultActive);

    // The human side's farmer dies: the match ends in that frame, lost, and the result stays 5 s.
    human->objects[0]->TakeDamage(100000, nullptr);
    game.Frame(10);
    EXPECT_TRUE(app.m_resultActive);
    EXPECT_FLOAT_EQ(app.m_resultTimer, RESULT_SECONDS);
    EXPECT_STREQ(app.ResultText(), RESULT_LOST_TEXT);
    game.Frames(49, 100);
    EXPECT_TRUE(app.m_resultActive);
    EXPECT_FALSE(app.m_menuActive);
    ASSERT_EQ(app.m_match.players.size(), 2u) << "the sides stay while the text is shown";
    game.Frames(2, 100);
    EXPECT_TRUE(app.m_menuActive);
    EXPECT_FALSE(app.m_matchLoaded);
    EXPECT_TRUE(app.m_match.players.empty());
    EXPECT_TRUE(effectList.empty());
    EXPECT_EQ(app.Human(), nullptr);
    EXPECT_EQ(app.m_humanControl, nullptr);
    game.Frame(10);
    EXPECT_TRUE(app.m_menuActive) << "the menu waits for its next click";
    EXPECT_FALSE(app.m_quitPosted);
}

TEST_F(Application, TheLastSideStandingWins)
{
    playerCountSetting = 2;
    GAME game(StartClick());
    ASSERT_NO_FATAL_FAILURE(game.ToMatch());
    PLAYER& enemy = *game.app.m_match.players[1];
    for (const auto& object : enemy.objects)
        object->TakeDamage(100000, nullptr);
    game.Frame(10);
    EXPECT_TRUE(game.app.m_resultActive);
    EXPECT_STREQ(game.app.ResultText(), RESULT_WON_TEXT);
}

TEST_F(Application, EscapeQuitsOutsideAMatchAndInAMatchOpensItsMenu)
{
    struct CASE
    {
        const char* state;
        uint32_t escapeAt; // script time the key goes down
        bool toMatch;      // click start first
        bool killHuman;    // end the match first
        bool quits;
    };
    for (const CASE& c : {CASE{"intro", 0, false, false, true}, CASE{"menu", 60010, false, false, true},
                          CASE{"match", 60040, true, false, false}, CASE{"result", 60040, true, true, true}})
    {
        SCOPED_TRACE(c.state);
        std::vector<INPUT_EVENT> script = c.toMatch ? StartClick() : std::vector<INPUT_EVENT>{};
        // A tap shorter than a frame: the press is held for the frame that takes it.
        script.push_back(INPUT_EVENT::Key(c.escapeAt, KEY_ESCAPE, true));
        script.push_back(INPUT_EVENT::Key(c.escapeAt + 2, KEY_ESCAPE, false));
        script.push_back(INPUT_EVENT::Key(c.escapeAt, KEY_0 + 1, true)); // group 1, in the same frame
        GAME game(script);
        if (c.escapeAt > 0) game.Frame(60000);
        if (c.toMatch)
        {
            game.Frames(2, 10);
            ASSERT_NE(game.app.Human(), nullptr);
            if (c.killHuman) game.app.Human()->objects[0]->TakeDamage(100000, nullptr);
            game.Frame(10);
            EXPECT_EQ(game.app.m_resultActive, c.killHuman);
            EXPECT_FALSE(game.app.m_quitPosted);
        }
        MAPOBJECT* farmer = game.app.Human() ? game.app.Human()->objects[0].get() : nullptr;
        if (farmer) farmer->controlGroup = 1, farmer->selected = false;
        int32_t posted = -1;
        game.app.postQuit = [&posted](int32_t code) { posted = code; };
        game.Frame(10);
        EXPECT_EQ(game.app.m_quitPosted, c.quits);
        EXPECT_EQ(posted, c.quits ? 0 : -1);
        EXPECT_EQ(game.app.m_matchMenuOpen, !c.quits);
        if (farmer)
        {
            EXPECT_TRUE(farmer->selected) << "the digit keys are still handled in the frame of Escape";
        }
    }
}

TEST_F(Application, TheMenuQuitItemQuits)
{
    GAME game({MoveTo(60000, 700, 365), INPUT_EVENT::Button(60005, 0, true)});
    game.Frame(60000);
    game.Frame(10);
    EXPECT_TRUE(game.app.m_quitPosted);
    EXPECT_TRUE(game.app.m_menuActive);
}

TEST_F(Application, HeldDigitKeysActEvery300Milliseconds)
{
    // Digit 1 held for a second from 60100, while every frame the test takes the selection away again;
    // once with the tick count far from its wrap, once with it wrapping at 60500, in the middle.
    for (uint32_t tickAtStart : {1000u, uint32_t(0x100000000ull - 60500)})
    {
        SCOPED_TRACE(tickAtStart);
        std::vector<INPUT_EVENT> script = StartClick();
        script.push_back(INPUT_EVENT::Key(60100, KEY_0 + 1, true));
        script.push_back(INPUT_EVENT::Key(61100, KEY_0 + 1, false));
        GAME game(script, tickAtStart);
        ASSERT_NO_FATAL_FAILURE(game.ToMatch());
        MAPOBJECT& farmer = *game.app.Human()->objects[0];
        farmer.controlGroup = 1;
        game.Frames(6, 10); // to 60080
        int32_t actions = 0;
        for (int32_t frame = 0; frame < 120; ++frame)
        {
            farmer.selected = false;
            game.Frame(10);
            if (farmer.selected) ++actions;
        }
        EXPECT_EQ(actions, 4); // at 60100, 60400, 60700 and 61000
    }
}

TEST_F(Application, DigitKeysSelectAndControlDigitAssignsTheSelection)
{
    // Control+3 with the farmer selected, then 3 alone after it was let go, then Control+3 with nothing.
    std::vector<INPUT_EVENT> script = StartClick();
    script.push_back(INPUT_EVENT::Key(60100, KEY_CONTROL, true));
    script.push_back(INPUT_EVENT::Key(60100, KEY_0 + 3, true));
    script.push_back(INPUT_EVENT::Key(60150, KEY_0 + 3, false));
    script.push_back(INPUT_EVENT::Key(60150, KEY_CONTROL, false));
    script.push_back(INPUT_EVENT::Key(60500, KEY_0 + 3, true));
    script.push_back(INPUT_EVENT::Key(60550, KEY_0 + 3, false));
    script.push_back(INPUT_EVENT::Key(60900, KEY_CONTROL, true));
    script.push_back(INPUT_EVENT::Key(60900, KEY_0 + 3, true));
    script.push_back(INPUT_EVENT::Key(60950, KEY_0 + 3, false));
    GAME game(script);
    ASSERT_NO_FATAL_FAILURE(game.ToMatch());
    MAPOBJECT& farmer = *game.app.Human()->objects[0];
    farmer.selected = true;
    game.Frames(10, 10); // to 60120
    EXPECT_EQ(farmer.controlGroup, 3);
    EXPECT_TRUE(farmer.selected);
    farmer.selected = false;
    game.Frames(40, 10); // to 60520
    EXPECT_TRUE(farmer.selected);
    EXPECT_EQ(farmer.controlGroup, 3);
    farmer.selected = false;
    game.Frames(40, 10); // to 60920
    EXPECT_EQ(farmer.controlGroup, -1);
    EXPECT_FALSE(farmer.selected);
}

TEST_F(Application, WithoutAnyOfItsFilesTheGameStillReachesTheMenuAndPlays)
{
    SCRATCH_FOLDER scratch;
    std::filesystem::current_path(scratch.Path(""));
    {
        playerCountSetting = 2;
        GAME game(
            {MoveTo(10, 700, 165), INPUT_EVENT::Button(15, 0, true), INPUT_EVENT::Button(25, 0, false)});
        game.Frame(1);
        EXPECT_TRUE(game.app.m_menuActive) << "a missing film ends the intro at the first update";
        game.Frames(3, 10);
        ASSERT_FALSE(game.app.m_menuActive);
        ASSERT_NE(game.app.Human(), nullptr);
        game.Frames(20, 50);
        EXPECT_FALSE(game.app.m_resultActive);
        EXPECT_GT(game.app.Human()->resources, 0.0f);
    }
    std::filesystem::current_path(VARDEK_BIN_DIR);
}

TEST(FRAME_STEP, MillisecondsBetweenReadingsAcrossTheClocksWrap)
{
    struct CASE
    {
        uint32_t now, previous;
        float seconds;
    };
    for (const CASE& c : {CASE{1016, 1000, 0.016f}, CASE{1000, 1000, 0.0f}, CASE{5, 0xFFFFFFFBu, 0.01f},
                          CASE{90000, 0, 90.0f}})
        EXPECT_FLOAT_EQ(ElapsedSeconds(c.now, c.previous), c.seconds) << c.now << " after " << c.previous;
}
