// A networked match as the application plays it, on a link of the test's own: the lobby in place of the
// menu and its start button, the match built from the host's start with this game's person on its side,
// the link's frames recorded, no pause, and the way back to the menu with the reason when the link ends.
#include "app/lobby_screen.h"
#include "game_script.h"
#include "tests/platform/scratch_folder.h"

namespace
{
class FAKE_LINK final : public MATCH_LINK
{
  public:
    bool IsHost() const override { return true; }
    bool Lobby(LINK_START& s) override
    {
        if (!started) return false;
        s = start;
        return true;
    }
    std::vector<LINK_PERSON> People() const override { return {{0, "Aiko"}, {1, "Ken"}}; }
    void Start() override { started = true; }
    bool Play(MATCH& match, float elapsed, const MATCH_HOOKS& hooks, REPLAY_WRITER& writer) override
    {
        ++plays;
        match.Update(elapsed, hooks);
        std::string error;
        writer.Frame(elapsed, match, error);
        return ended;
    }
    std::string Notice() const override { return notice; }
    bool Ended() const override { return ended; }
    void Leave() override { left = true; }

    LINK_START start;
    bool started = false, ended = false, left = false;
    int plays = 0;
    std::string notice;
};
} // namespace

TEST_F(Application, ANetworkedMatchStartsFromTheLobbyAndEndsInTheMenuWithTheReason)
{
    SCRATCH_FOLDER scratch;
    // The lobby's start button clicked once the lobby shows.
    GAME game({MoveTo(100, LOBBY_START_RECT.left + 50, LOBBY_START_RECT.top + 10),
               INPUT_EVENT::Button(200, 0, true), INPUT_EVENT::Button(210, 0, false),
               INPUT_EVENT::Key(1000, KEY_PAUSE, true), INPUT_EVENT::Key(1010, KEY_PAUSE, false)});
    APPLICATION& app = game.app;
    app.m_replayFolder = scratch.Path("replays");
    FAKE_LINK link;
    link.start.seed = 31;
    link.start.setup = {3, 50, 1, false, 2};
    link.start.difficulty = 2;
    link.start.side = 1;
    app.ShowLobby(&link);
    EXPECT_FALSE(app.m_introActive);
    EXPECT_TRUE(app.m_menuActive);
    game.Frames(30, 10);
    ASSERT_TRUE(link.started) << "the start button did not start";
    game.Frame(10);
    ASSERT_FALSE(app.m_menuActive);
    ASSERT_EQ(app.m_match.players.size(), 3u);
    EXPECT_EQ(app.m_seed, 31u);
    EXPECT_EQ(difficultySetting, 2);
    EXPECT_EQ(app.Human(), app.m_match.players[1].get()) << "this game's person plays side 1";
    EXPECT_EQ(app.m_match.players[0]->kind, HUMAN_SIDE) << "the other person's side";
    EXPECT_EQ(app.m_match.players[2]->kind, COMPUTER_SIDE);
    EXPECT_EQ(app.m_match.players[1]->unitLimit, 50);
    ASSERT_TRUE(app.m_replay.IsOpen());

    // The link runs the frames; the Pause key holds nothing.
    game.Frames(100, 10);
    EXPECT_FALSE(app.m_paused);
    EXPECT_GE(link.plays, 100);

    // The link ends with a reason: the menu, the reason over it, the replay closed whole.
    link.ended = true, link.notice = "host gone";
    game.Frame(10);
    EXPECT_TRUE(app.m_menuActive);
    EXPECT_EQ(app.m_pLink, nullptr);
    EXPECT_EQ(app.m_linkEnding, "host gone");
    EXPECT_FALSE(link.left) << "a link that ended is not left again";
    REPLAY replay;
    std::string error;
    ASSERT_TRUE(ReadReplay(app.m_replay.Path(), replay, error)) << error;
    EXPECT_EQ(replay.header.setup.sides, 3);
    EXPECT_EQ(replay.header.setup.unitLimit, 50);
    EXPECT_EQ(replay.header.setup.people, 2);
    EXPECT_EQ(replay.frames.size(), size_t(link.plays));
    difficultySetting = 1;
}
