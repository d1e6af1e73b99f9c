// The game on the headless device, driven by scripted input as a player would drive it: the four states
// and their ways out, the result screen's text and its wait for the player, the digit keys of the control
// groups, and a run without any of the game's files.
#include "app/state_hash.h"
#include "effects/effect.h"
#include "game_script.h"
#include "tests/platform/scratch_folder.h"

#include <algorithm>
#include <filesystem>

TEST_F(Application, IntroThenMenuThenMatchThenResultThenMenuAgain)
{
    playerCountSetting = 2;
    std::vector<INPUT_EVENT> script = StartClick();
    script.push_back(INPUT_EVENT::Key(70000, KEY_RETURN, true));
    script.push_back(INPUT_EVENT::Key(70050, KEY_RETURN, false));
    GAME game(script);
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
    EXPECT_EQ(app.m_camera.distance, DEFAULT_CAMERA_DISTANCE);

    // The match runs a while: money grows on game time, twice the real time.
    const float before = human->resources;
    game.Frames(10, 50);
    EXPECT_NEAR(human->resources - before, 0.75f * 2.0f * 0.5f, 1e-4f);
    EXPECT_FALSE(app.m_resultActive);

    // The human side's farmer dies: the match ends in that frame, lost, and the result stays until a key
    // (Return, scripted at 70 s) however long it is looked at.
    human->objects[0]->TakeDamage(100000, nullptr);
    game.Frame(10);
    EXPECT_TRUE(app.m_resultActive);
    EXPECT_STREQ(app.ResultText(), RESULT_LOST_TEXT);
    EXPECT_FALSE(app.m_result.won);
    game.Frames(90, 100);
    EXPECT_TRUE(app.m_resultActive);
    EXPECT_FALSE(app.m_menuActive);
    ASSERT_EQ(app.m_match.players.size(), 2u) << "the sides stay while the result is shown";
    game.Frames(6, 100);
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

TEST_F(Application, AGivenSeedGivesTheSameMatchAndTheResultScreenShowsIt)
{
    uint64_t hashes[2] = {};
    for (uint64_t& hash : hashes)
    {
        GAME game({});
        game.app.m_nextSeed = 7;
        game.app.StartMatch();
        EXPECT_FALSE(game.app.m_introActive || game.app.m_menuActive);
        ASSERT_NE(game.app.Human(), nullptr);
        game.Frames(100, 20);
        hash = StateHash(game.app.m_match);
        EXPECT_EQ(game.app.m_seed, 7u);
        EXPECT_EQ(game.app.SeedText(), std::string(RESULT_SEED_LABEL) + "7");
        // The seed is the first match's: the next one draws its own.
        game.app.StartMatch();
        EXPECT_FALSE(game.app.m_nextSeed.has_value());
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

TEST_F(Application, EveryMatchIsRecordedWholeAndAFolderThatCannotBeWrittenLeavesTheMatchPlaying)
{
    SCRATCH_FOLDER scratch;
    GAME game({});
    game.app.m_replayFolder = scratch.Path("replays");
    game.app.m_nextSeed = 12;
    game.app.StartMatch();
    ASSERT_TRUE(game.app.m_replay.IsOpen());
    game.Frames(400, 30);
    game.app.Human()->objects[0]->TakeDamage(100000, nullptr);
    game.Frame(30);
    ASSERT_TRUE(game.app.m_resultActive);
    EXPECT_FALSE(game.app.m_replay.IsOpen()) << "closed with the match";
    REPLAY replay;
    std::string error;
    ASSERT_TRUE(ReadReplay(game.app.m_replay.Path(), replay, error)) << error;
    EXPECT_EQ(replay.header.seed, 12u);
    EXPECT_EQ(replay.frames.size(), 401u);
    EXPECT_EQ(replay.hashes.back().hash, StateHash(game.app.m_match));

    // The next match goes to a folder that cannot be made: it plays unrecorded.
    game.app.m_replayFolder = "/proc/vardek-replays";
    game.app.StartMatch();
    EXPECT_FALSE(game.app.m_replay.IsOpen());
    const float before = game.app.Human()->resources;
    game.Frames(10, 30);
    EXPECT_GT(game.app.Human()->resources, before);
}

// A match of seed 9 played for a fixed run of frames of uneven length, with the human side's farmer sent
// off now and then as clicks would send it; before the frames listed, the game saves and loads again.
uint64_t PlayWithSavesAndLoads(const std::vector<int>& reloads, const std::string& folder)
{
    GAME game({});
    APPLICATION& app = game.app;
    app.m_replayFolder = folder + "/replays";
    app.m_savePath = folder + "/last.save";
    app.m_nextSeed = 9;
    app.StartMatch();
    app.Human()->objects[0]->selected = true;
    for (int frame = 0; frame < 1500; ++frame)
    {
        if (std::find(reloads.begin(), reloads.end(), frame) != reloads.end())
        {
            EXPECT_TRUE(app.SaveGame()) << frame;
            const VECTOR3 target = app.m_camera.target;
            EXPECT_TRUE(app.LoadGame()) << frame;
            EXPECT_EQ(app.m_camera.target.x, target.x) << frame;
            EXPECT_TRUE(app.Human()->objects[0]->selected) << frame;
        }
        game.Frame(frame % 7 == 0 ? 33 : 16);
        // As a click in this frame's render would: carried out in the next frame.
        if (frame % 200 == 0 && app.m_humanControl)
        {
            COMMAND walk{COMMAND_KIND::MOVE, 0, {{0, 1}}, {}, 0, {25 + frame / 100, 28}};
            app.m_humanControl->commands.push_back(walk);
        }
    }
    EXPECT_FALSE(app.m_resultActive);
    return StateHash(app.m_match);
}

TEST_F(Application, AMatchSavedAndLoadedGoesOnAsIfNeverSaved)
{
    SCRATCH_FOLDER scratch;
    const uint64_t unsaved = PlayWithSavesAndLoads({}, scratch.Path("a"));
    // Saved and loaded at the start, well into the match, and twice with an order not yet carried out.
    EXPECT_EQ(PlayWithSavesAndLoads({0, 201, 901, 1401}, scratch.Path("b")), unsaved);

    // The recording after the last load holds the whole match: it plays again to its end.
    size_t files = 0, longest = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path("b/replays")))
    {
        REPLAY replay;
        std::string error;
        EXPECT_TRUE(ReadReplay(entry.path().string(), replay, error)) << error;
        longest = std::max(longest, replay.frames.size());
        ++files;
    }
    EXPECT_EQ(files, 5u) << "one for the match and one for each load";
    EXPECT_EQ(longest, 1500u);
}

TEST_F(Application, F5SavesOnceAPressAndF9LoadsTheSave)
{
    SCRATCH_FOLDER scratch;
    // F5 held from 1.0 s to 1.5 s, again from 3.0 s to 3.2 s; F9 from 4.0 s.
    GAME game({INPUT_EVENT::Key(1000, KEY_F5, true), INPUT_EVENT::Key(1500, KEY_F5, false),
               INPUT_EVENT::Key(3000, KEY_F5, true), INPUT_EVENT::Key(3200, KEY_F5, false),
               INPUT_EVENT::Key(4000, KEY_F9, true), INPUT_EVENT::Key(4200, KEY_F9, false)});
    APPLICATION& app = game.app;
    app.m_replayFolder = scratch.Path("replays");
    app.m_savePath = scratch.Path("last.save");
    app.m_nextSeed = 3;
    app.StartMatch();
    game.Frames(55, 20); // into the first press
    EXPECT_TRUE(std::filesystem::exists(app.m_savePath));
    std::filesystem::remove(app.m_savePath);
    game.Frames(45, 20); // still held: no second save
    EXPECT_FALSE(std::filesystem::exists(app.m_savePath));
    game.Frames(60, 20); // the second press, seen by the 150th frame before it plays
    ASSERT_TRUE(std::filesystem::exists(app.m_savePath));
    const double saved = 149 * 0.04;
    game.Frames(35, 20);
    EXPECT_GT(app.m_match.gameTime, saved + 1.0);
    game.Frames(5, 20); // F9 in the last: the match is back where it was saved, and one frame on
    EXPECT_NEAR(app.m_match.gameTime, saved + 0.04, 0.001);
}

TEST_F(Application, APlaybackShowsTheRecordedMatchAtTheChosenSpeedAndMeetsItsHashes)
{
    SCRATCH_FOLDER scratch;
    std::string file;
    uint64_t recordedHash = 0;
    {
        GAME game({});
        game.app.m_replayFolder = scratch.Path("replays");
        game.app.m_nextSeed = 6;
        game.app.StartMatch();
        game.app.m_humanControl->commands.push_back({COMMAND_KIND::MOVE, 0, {{0, 1}}, {}, 0, {36, 36}});
        for (int frame = 0; frame < 700; ++frame)
            game.Frame(frame % 5 ? 16 : 31);
        recordedHash = StateHash(game.app.m_match);
        file = game.app.m_replay.Path();
    } // the recording closes with the game
    // Digit 0 pauses from 1 s; digit 6 plays the rest as fast as it goes from 3 s.
    GAME game({INPUT_EVENT::Key(1000, KEY_0, true), INPUT_EVENT::Key(1100, KEY_0, false),
               INPUT_EVENT::Key(3000, KEY_0 + 6, true), INPUT_EVENT::Key(3100, KEY_0 + 6, false)});
    APPLICATION& app = game.app;
    std::string error;
    EXPECT_FALSE(app.StartPlayback(scratch.Path("none.replay"), error));
    EXPECT_EQ(error, scratch.Path("none.replay") + ": No such file or directory");
    ASSERT_TRUE(app.StartPlayback(file, error)) << error;
    EXPECT_FALSE(app.m_introActive || app.m_menuActive);
    EXPECT_EQ(app.m_humanControl, nullptr) << "no orders are taken";
    game.Frames(45, 20); // 0.9 s at 1×: the recorded frames of 0.9 s of real time
    EXPECT_NEAR(app.m_match.gameTime, 1.8, 0.07);
    game.Frames(10, 20);
    const double paused = app.m_match.gameTime;
    game.Frames(50, 20);
    EXPECT_EQ(app.m_match.gameTime, paused);
    game.Frames(60, 20);
    EXPECT_EQ(app.m_playback.nextFrame, app.m_playback.replay.frames.size());
    EXPECT_EQ(StateHash(app.m_match), recordedHash);
}

TEST_F(Application, TheMenuContinuesTheLastSavedMatch)
{
    SCRATCH_FOLDER scratch;
    const std::string save = scratch.Path("last.save");
    uint64_t savedHash = 0;
    {
        GAME game({});
        game.app.m_replayFolder = scratch.Path("replays");
        game.app.m_savePath = save;
        game.app.m_nextSeed = 21;
        game.app.StartMatch();
        game.Frames(120, 20);
        ASSERT_TRUE(game.app.SaveGame());
        savedHash = StateHash(game.app.m_match);
    }
    // A new run: the click on the continue line, once the menu shows, loads the save.
    GAME game(
        {MoveTo(60000, 700, 465), INPUT_EVENT::Button(60005, 0, true), INPUT_EVENT::Button(60015, 0, false)});
    game.app.m_replayFolder = scratch.Path("replays");
    game.app.m_savePath = save;
    game.Frame(60000);
    ASSERT_TRUE(game.app.m_menuActive);
    game.Frame(10);
    ASSERT_FALSE(game.app.m_menuActive);
    ASSERT_NE(game.app.Human(), nullptr);
    EXPECT_EQ(StateHash(game.app.m_match), savedHash);
}

TEST_F(Application, ASaveThatCannotBeReadIsRefusedAndTheMatchGoesOn)
{
    SCRATCH_FOLDER scratch;
    GAME game({});
    game.app.m_savePath = scratch.Write("last.save", {'n', 'o'});
    game.app.m_nextSeed = 4;
    game.app.StartMatch();
    game.Frames(10, 16);
    const uint64_t before = StateHash(game.app.m_match);
    EXPECT_FALSE(game.app.LoadGame());
    EXPECT_EQ(StateHash(game.app.m_match), before);
    EXPECT_FALSE(game.app.SaveGame()) << "not recorded, so nothing to save";
    game.Frames(10, 16);
    EXPECT_FALSE(game.app.m_menuActive);
}

TEST_F(Application, EscapeQuitsOutsideAMatchInAMatchOpensItsMenuAndLeavesAResultForTheMenu)
{
    struct CASE
    {
        const char* state;
        uint32_t escapeAt; // script time the key goes down
        bool toMatch;      // click start first
        bool killHuman;    // end the match first
        bool quits;
        bool toMenu; // the main menu follows
    };
    for (const CASE& c :
         {CASE{"intro", 0, false, false, true, false}, CASE{"menu", 60010, false, false, true, false},
          CASE{"match", 60040, true, false, false, false}, CASE{"result", 60040, true, true, false, true}})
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
        EXPECT_EQ(game.app.m_matchMenuOpen, !c.quits && !c.toMenu);
        if (c.toMenu)
        {
            EXPECT_TRUE(game.app.m_menuActive);
        }
        if (farmer && !c.toMenu)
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
