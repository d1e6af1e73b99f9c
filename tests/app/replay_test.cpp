// Recorded matches played again: a scripted human side gives orders of every kind (some naming dead,
// foreign or never-made objects) against computer sides, the match is recorded as the game records it,
// and the replay, played on a new match (in this process with the other way of scoring path neighbours,
// and by vardek-sim), must meet every recorded state hash. A save keeps its match and view; damaged
// replays and saves are refused with their reason.
#include "app/replay.h"
#include "app/saved_game.h"
#include "app/state_hash.h"
#include "match_world.h"
#include "objects/building.h"
#include "terrain/path_scoring.h"
#include "tests/platform/scratch_folder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

namespace
{
// The human side's orders, drawn from a generator of its own: the match's shared one is the match's.
class SCRIPTED_HUMAN
{
  public:
    // The script depends on this seed and on the match it watches. Drawing here leaves the match's
    // shared generator untouched, so a replay that gets the recorded orders without running the
    // script still meets the same random numbers.
    explicit SCRIPTED_HUMAN(uint32_t seed) : draw(seed) {}

    // About one order a game second, of a kind drawn in turn; a quarter name something that is not the
    // human side's to order or is no longer there.
    void Orders(const MATCH& match, std::vector<COMMAND>& out)
    {
        // Called before each frame's update. The next order falls 0.5 to 1.5 game seconds after
        // this one, since the draw of 0 to 100 adds up to a full second to the half.
        if (match.gameTime < nextOrder) return;
        nextOrder = match.gameTime + 0.5 + Uniform(0, 100) / 100.0;
        const PLAYER& human = *match.Human();
        // The human side is side 0, so the enemy is drawn from index 1 up: with four sides the
        // draw is 0 to 2 and the enemy 1 to 3. At least two sides are needed, or the range would
        // be empty.
        const PLAYER& enemy = *match.players[1 + Uniform(0, int32_t(match.players.size()) - 2)];
        const bool stray = Uniform(0, 3) == 0;
        COMMAND c;
        c.side = human.team;
        c.kind = COMMAND_KIND(Uniform(0, int32_t(COMMAND_KIND::TRAIN))); // a person's kinds
        // A random object of the side, living or dead, as nothing here looks at the dead flag. A
        // side with no objects gives serial 999, because drawing from an empty list is not
        // allowed.
        auto any = [&](const PLAYER& side) -> OBJECT_ID {
            return side.objects.empty() ? OBJECT_ID{side.team, 999} : side.objects[Pick(side.objects)]->id;
        };
        switch (c.kind)
        {
        case COMMAND_KIND::MOVE:
        case COMMAND_KIND::ATTACK:
            // Farmers mostly left to their building.
            for (const auto& object : human.objects)
                if (!object->isBuilding && (object->type != FARMER || Uniform(0, 5) == 0) &&
                    Uniform(0, 2) > 0)
                    c.units.push_back(object->id);
            // A stray order keeps its proper units and gains one bad entry, so the match has to
            // drop that entry and still carry out the rest in the same way when replayed.
            if (stray) c.units.push_back(Uniform(0, 1) ? any(enemy) : OBJECT_ID{human.team, 5000});
            // One order in eight aims at an object of the human side itself: a quarter are stray,
            // and half of those take this branch.
            c.object = stray && Uniform(0, 1) ? any(human) : any(enemy);
            c.tile = Near(human.homeTile, 20);
            if (Uniform(0, 9) == 0) c.tile = {Uniform(0, MATCH_MAP_SIZE - 1), Uniform(0, MATCH_MAP_SIZE - 1)};
            break;
        case COMMAND_KIND::BUILD:
            c.object = stray ? any(enemy) : any(human);
            // Types 0 to 2 are drawn before the site, as whether a site fits depends on the type.
            c.type = Uniform(0, 2);
            // A site the building fits on, mostly.
            for (int tries = 0; tries < 20; ++tries)
            {
                // After 20 misses the last tile drawn stays in the order, so now and then a
                // building is ordered where it does not fit.
                c.tile = Near(human.homeTile, 12);
                if (CanPlaceBuilding(c.type, c.tile.x, c.tile.y, human.terrain)) break;
            }
            break;
        case COMMAND_KIND::TRAIN:
            c.object = stray ? any(enemy) : AnyBuilding(human);
            // The lookup is by serial alone among the human side's objects, so an enemy's id may
            // find nothing or an unrelated object. That does no harm: a stray order has its type
            // drawn afresh below. With no building yet, the order goes out with its default type.
            if (const MAPOBJECT* o = human.FindObject(c.object.serial)) c.type = o->type;
            if (stray) c.type = Uniform(0, 2);
            break;
        case COMMAND_KIND::HAND_OVER:
            break;
        }
        // An order goes out even when no unit was picked for it, so empty unit lists are recorded
        // and replayed too.
        out.push_back(std::move(c));
    }

  private:
    OBJECT_ID AnyBuilding(const PLAYER& side)
    {
        std::vector<OBJECT_ID> buildings;
        for (const auto& object : side.objects)
            if (object->isBuilding) buildings.push_back(object->id);
        return buildings.empty() ? OBJECT_ID{side.team, 999} : buildings[Pick(buildings)];
    }
    int32_t Uniform(int32_t low, int32_t high)
    {
        // The standard fixes the sequence of mt19937 but not how a distribution maps it, so
        // another standard library may give another script for the same seed. Each call needs low
        // no greater than high.
        return std::uniform_int_distribution<int32_t>(low, high)(draw);
    }
    // The list must not be empty: a size of 0 would ask for a number from 0 to -1.
    template <class LIST> size_t Pick(const LIST& list)
    {
        return size_t(Uniform(0, int32_t(list.size()) - 1));
    }
    MAP_POINT Near(MAP_POINT centre, int32_t reach)
    {
        // Braces evaluate their parts from left to right, so x is drawn before y under every
        // compiler. As arguments of a plain function call the two draws could change places. The
        // result is not clamped to the map.
        return {centre.x + Uniform(-reach, reach), centre.y + Uniform(-reach, reach)};
    }
    std::mt19937 draw;
    double nextOrder = 1;
};

// Where a replay of sides sides keeps their difficulties: after the magic, the format, the program's
// version, the seed, the setup and the kinds.
size_t DifficultiesAt(size_t sides)
{
    // The 2 is the length field before the version's text, which therefore starts at byte 14. With
    // a version of five characters and two sides the sum is 39, one byte for each side's
    // difficulty following from there.
    return 8 + 4 + 2 + std::strlen(PROGRAM_VERSION) + 4 + 3 * 4 + 1 + 1 + sides;
}

struct RECORDED
{
    std::string path;
    double gameSeconds = 0;
    uint64_t frames = 0;
    int32_t trained = 0, laid = 0; // the human side's units trained and buildings laid
};

// The scoring of path neighbours and the difficulty are program-wide. The destructor puts them
// back even when a failed ASSERT leaves a test early, so the next test starts from the usual
// values.
class Replay : public MATCH_WORLD
{
  protected:
    ~Replay() override
    {
        SetPathScoring(FastestPathScoring());
        difficultySetting = NORMAL;
    }

    // A match of sides on seed's map, its human side scripted, recorded into the scratch folder for up
    // to seconds of game time, with frames of uneven length as the game's are.
    RECORDED Record(uint32_t seed, int32_t sides, double seconds)
    {
        RECORDED recorded;
        recorded.path = scratch.Path("seed" + std::to_string(seed) + ".replay");
        // The last member is the all-computer flag: false makes side 0 the human one, which the
        // script needs.
        const MATCH_SETUP setup{sides, 30, 2, false};
        MATCH match(device.get());
        // The seed must be set directly before New, which draws the map from the shared generator.
        // The replay can rebuild the same match only from the seed written in the header.
        SRand(seed);
        match.New(setup);
        REPLAY_WRITER writer;
        std::string error;
        // Checked with EXPECT here and below because ASSERT returns without a value, which a
        // function returning RECORDED cannot do.
        EXPECT_TRUE(writer.Open(recorded.path, HeaderOf(match, seed, setup), error)) << error;
        SCRIPTED_HUMAN human(seed * 7 + 1);
        std::mt19937 frameTimes(seed);
        bool over = false;
        while (!over && match.gameTime < seconds)
        {
            // Orders go into the match's own list before the update, so the frame recorded next is
            // the one that received them.
            human.Orders(match, match.commands);
            // About one frame in fifty is a hitch of 250 ms, the others last 10 to 39 ms. At two
            // game seconds to a real one, a hitch is half a game second.
            const uint32_t ms = frameTimes() % 50 == 0 ? 250 : 10 + frameTimes() % 30;
            // The update and the writer must get this same float: a value rounded differently for
            // the file would make the replay drift from the match.
            const float elapsed = float(ms) * 0.001f;
            over = match.Update(elapsed);
            // Written after the update, so a hash taken here describes the state the frame led to.
            // The frame that ends the match is written too.
            EXPECT_TRUE(writer.Frame(elapsed, match, error)) << error;
            ++recorded.frames;
        }
        EXPECT_TRUE(writer.Close(match, error)) << error;
        recorded.gameSeconds = match.gameTime;
        const PLAYER& side = *match.players[0];
        // The farmer each side starts with is counted in unitsAdded, so one is taken off to leave
        // the units trained.
        recorded.trained = side.unitsAdded - 1, recorded.laid = side.buildingsAdded;
        // Effects outlive the match in a program-wide list; left there, they would carry over into
        // the replay's match.
        ClearEffects(effectList);
        return recorded;
    }

    SCRATCH_FOLDER scratch;
};

struct RUN
{
    int exitCode = -1;
    std::string out, err;
};
// Runs the simulator through the shell and collects both its streams from files in the scratch
// folder, which each run overwrites. Paths are put in single quotes, so spaces are allowed but a
// single quote is not.
RUN RunSim(const std::string& arguments, const SCRATCH_FOLDER& scratch)
{
    const std::string command = "'" VARDEK_BIN_DIR "/vardek-sim' " + arguments + " >'" + scratch.Path("out") +
                                "' 2>'" + scratch.Path("err") + "'";
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> out = SCRATCH_FOLDER::Read(scratch.Path("out"));
    const std::vector<uint8_t> err = SCRATCH_FOLDER::Read(scratch.Path("err"));
    // A process ended by a signal has no exit code and gives -1, which matches neither the 0 nor
    // the 1 the tests expect.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {out.begin(), out.end()}, {err.begin(), err.end()}};
}

// The unpacked contents of a gzip file. A file that cannot be opened gives an empty list, and a
// read error ends the list at what came before it, so callers check the size or compare the bytes.
std::vector<uint8_t> Inflate(const std::string& path)
{
    std::vector<uint8_t> bytes;
    gzFile file = gzopen(path.c_str(), "rb");
    uint8_t chunk[65536];
    int got = 0;
    while (file && (got = gzread(file, chunk, sizeof chunk)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    if (file) gzclose(file);
    return bytes;
}

// ASSERT leaves only this helper: the calling test is marked failed but carries on.
void Deflate(const std::string& path, const std::vector<uint8_t>& bytes)
{
    gzFile file = gzopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(gzwrite(file, bytes.data(), unsigned(bytes.size())), int(bytes.size()));
    gzclose(file);
}
} // namespace

TEST_F(Replay, RecordedMatchesOfAScriptedHumanPlayAgainToEveryHash)
{
    struct CASE
    {
        uint32_t seed;
        int32_t sides;
        double seconds;
    };
    const CASE cases[] = {{7, 2, 600}, {11, 4, 240}, {23, 3, 240}};
    for (const CASE& c : cases)
    {
        // Set again for each case, since the previous one ended with the other scoring.
        SetPathScoring(FastestPathScoring());
        const RECORDED recorded = Record(c.seed, c.sides, c.seconds);
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        EXPECT_GT(recorded.trained, 0) << "the script's orders never trained a unit";
        EXPECT_GT(recorded.laid, 0) << "the script's orders never laid a building";
        EXPECT_GE(recorded.gameSeconds, c.seconds) << "the match ended early";

        REPLAY replay;
        std::string error;
        ASSERT_TRUE(ReadReplay(recorded.path, replay, error)) << error;
        EXPECT_EQ(replay.frames.size(), recorded.frames);
        EXPECT_GE(replay.hashes.size(), size_t(recorded.gameSeconds / REPLAY_HASH_PERIOD));
        // The other scoring of path neighbours, where this processor has both.
        SetPathScoring(PATH_SCORING::ONE_AT_A_TIME);
        MATCH match(device.get());
        std::vector<float> heard; // the load's progress bar follows these
        const REPLAY_CHECK check = CheckReplay(replay, match, [&](float f) { heard.push_back(f); });
        ClearEffects(effectList);
        EXPECT_FALSE(check.differs) << "at game time " << check.expected.gameTime;
        ASSERT_FALSE(heard.empty());
        // Looks for a neighbouring pair whose first value is not below its second: 0.2 followed by
        // 0.2 fails as surely as 0.3 followed by 0.2.
        EXPECT_TRUE(std::adjacent_find(heard.begin(), heard.end(), std::greater_equal<float>()) ==
                    heard.end())
            << "the progress went back or stood";
        EXPECT_LE(heard.back(), 1.0f);
        // The last report must come within 300 frames of the end: for a replay of 10000 frames,
        // above 0.97.
        EXPECT_GT(heard.back(), 1.0f - 300.0f / float(replay.frames.size())) << "the progress stopped short";
        EXPECT_EQ(check.hashesChecked, int64_t(replay.hashes.size()));
        EXPECT_EQ(check.frames, recorded.frames);
        // Exact equality is meant: the same frame lengths added in the same order give the same
        // double.
        EXPECT_EQ(check.gameSeconds, recorded.gameSeconds);

        const RUN run = RunSim("--replay '" + recorded.path + "'", scratch);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("\"hashesChecked\": " + std::to_string(replay.hashes.size())),
                  std::string::npos)
            << run.out.substr(0, 200);
        EXPECT_NE(run.out.find("\"firstDifference\": null"), std::string::npos);
    }
}

TEST_F(Replay, AReplayThatPlaysDifferentlyNamesTheFirstGameTimeThatDiffers)
{
    const RECORDED recorded = Record(5, 2, 60);
    REPLAY replay;
    std::string error;
    ASSERT_TRUE(ReadReplay(recorded.path, replay, error)) << error;
    ASSERT_GE(replay.hashes.size(), 3u);
    // Flipping the lowest bit is the smallest change a float can have, about 2 billionths of a
    // second for a 20 ms frame. In the middle of the replay it leaves the early hashes matching,
    // so the first difference must come after the first hash.
    replay.frames[replay.frames.size() / 2].elapsedBits ^= 1; // one frame a hair longer
    MATCH match(device.get());
    const REPLAY_CHECK check = CheckReplay(replay, match);
    ClearEffects(effectList);
    ASSERT_TRUE(check.differs);
    EXPECT_GT(check.expected.gameTime, replay.hashes[0].gameTime);
    EXPECT_NE(check.expected.hash, check.found.hash);
}

// A player who changed the difficulty since the match was played still sees the match that was played,
// and a file made before the difficulty was kept plays at normal, as every such match then did.
TEST_F(Replay, AReplayPlaysAtTheDifficultyItWasRecordedAt)
{
    difficultySetting = HARD;
    const RECORDED recorded = Record(5, 3, 120);
    // Put back before the replay, so that only the difficulties kept in the file can make it play
    // as recorded.
    difficultySetting = NORMAL;
    REPLAY replay;
    std::string error;
    ASSERT_TRUE(ReadReplay(recorded.path, replay, error)) << error;
    // The human side is recorded at normal whatever the setting; only the computer sides take it.
    EXPECT_EQ(replay.header.difficulties, (std::vector<int32_t>{NORMAL, HARD, HARD}));
    MATCH match(device.get());
    REPLAY_CHECK check = CheckReplay(replay, match);
    ClearEffects(effectList);
    EXPECT_FALSE(check.differs) << "at game time " << check.expected.gameTime;
    // The counter-check: with the hard sides turned to normal the hashes must part, or the match
    // above would prove nothing about difficulty.
    replay.header.difficulties = {NORMAL, NORMAL, NORMAL};
    check = CheckReplay(replay, match);
    ClearEffects(effectList);
    EXPECT_TRUE(check.differs) << "the hard sides' match was the normal sides' too: the test shows nothing";

    const RECORDED normal = Record(6, 2, 30);
    std::vector<uint8_t> body = Inflate(normal.path);
    // Turns a current file into one of format 1: the low byte of the version at offset 8 becomes
    // 1, and the two difficulty bytes, one for each side, are cut out. It was recorded at normal,
    // so it must still replay to every hash.
    body[8] = 1;
    body.erase(body.begin() + std::ptrdiff_t(DifficultiesAt(2)),
               body.begin() + std::ptrdiff_t(DifficultiesAt(2) + 2));
    const std::string formatOne = scratch.Path("format-one.replay");
    Deflate(formatOne, body);
    ASSERT_TRUE(ReadReplay(formatOne, replay, error)) << error;
    EXPECT_EQ(replay.header.difficulties, (std::vector<int32_t>{NORMAL, NORMAL}));
    check = CheckReplay(replay, match);
    ClearEffects(effectList);
    EXPECT_FALSE(check.differs) << "at game time " << check.expected.gameTime;
}

TEST_F(Replay, DamagedFilesAreRefusedWithTheirReason)
{
    const RECORDED recorded = Record(3, 2, 30);
    const std::vector<uint8_t> packed = SCRATCH_FOLDER::Read(recorded.path);
    const std::vector<uint8_t> body = Inflate(recorded.path);
    ASSERT_GT(body.size(), 100u);
    // Overwrites bytes in place without changing the length, so all later offsets stay valid. The
    // version case therefore relies on the program's version having five characters, as 9.9.9 has.
    auto patched = [&](size_t at, const std::string& text)
    {
        std::vector<uint8_t> bytes = body;
        std::copy(text.begin(), text.end(), bytes.begin() + std::ptrdiff_t(at));
        return bytes;
    };
    struct CASE
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool compress; // the bytes are the stream's contents
        const char* reason;
    };
    std::vector<uint8_t> flipped = packed;
    for (size_t i = packed.size() / 2; i < packed.size() / 2 + 8; ++i)
        flipped[i] ^= 0x5A;
    std::vector<uint8_t> badTag = body;
    badTag[body.size() - 25] = 'X'; // the end record's tag
    // The end record takes the last 25 bytes. Cutting all of them leaves whole records without an
    // end, cutting 7 leaves a record begun but not finished, and each has its own reason. The
    // format text is given its length because a plain literal would stop at its first zero byte.
    const std::vector<CASE> cases = {
        {"half",
         {packed.begin(), packed.begin() + std::ptrdiff_t(packed.size() / 2)},
         false,
         "cut short inside its compressed data"},
        {"unclosed", {body.begin(), body.end() - 25}, true, "cut short after "},
        {"inside-a-record", {body.begin(), body.end() - 7}, true, "cut short inside a record at byte "},
        {"flipped", flipped, false, "damaged compressed data"},
        {"bad-record", badTag, true, "damaged record at byte "},
        {"format", patched(8, std::string("\x03\0\0\0", 4)), true,
         "replay format version 3, this program reads 1 to 2"},
        {"difficulty", patched(DifficultiesAt(2) + 1, "\x03"), true, "damaged header"},
        {"version", patched(14, "9.9.9"), true, "recorded by version 9.9.9, this is "},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, false, "not a replay"},
        {"empty", {}, false, "not a replay"},
        {"header", {body.begin(), body.begin() + 20}, true, "damaged header"},
    };
    for (const CASE& c : cases)
    {
        const std::string path = scratch.Path(std::string(c.name) + ".replay");
        if (c.compress)
            Deflate(path, c.bytes);
        else
            scratch.Write(std::string(c.name) + ".replay", c.bytes);
        REPLAY replay;
        std::string error;
        EXPECT_FALSE(ReadReplay(path, replay, error)) << c.name;
        // A search backwards from position 0 can match only at the start, so this asks whether the
        // message begins with the path and the reason; what follows, such as a byte offset, is
        // left open.
        EXPECT_EQ(error.rfind(path + ": " + c.reason, 0), 0u) << c.name << ": " << error;
        const RUN run = RunSim("--replay '" + path + "'", scratch);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        // The simulator must print the very message the reader gave in this process, and nothing
        // on its standard output.
        EXPECT_EQ(run.err, "vardek-sim: " + error + "\n") << c.name;
        EXPECT_EQ(run.out, "") << c.name;
    }
    REPLAY replay;
    std::string error;
    EXPECT_FALSE(ReadReplay(scratch.Path("missing.replay"), replay, error));
    EXPECT_EQ(error, scratch.Path("missing.replay") + ": No such file or directory");
}

TEST_F(Replay, AWriteThatFailsEndsTheRecordingWithItsReason)
{
    // A full disk: the first flush, at the first hash, fails.
    MATCH match(device.get());
    SRand(2);
    match.New(MATCH_SETUP{2, 30, 2, true});
    REPLAY_WRITER writer;
    std::string error;
    // Opening this device succeeds and every write to it fails for lack of space, so the error can
    // only show once buffered data is flushed. The header's setup is left at its defaults, as the
    // file is never read back.
    ASSERT_TRUE(writer.Open("/dev/full", HeaderOf(match, 2, {}), error)) << error;
    bool written = true;
    // The limit of 30 game seconds ends the loop even if no write ever fails; the checks below
    // then report it.
    while (written && match.gameTime < 30)
    {
        match.Update(0.016f);
        written = writer.Frame(0.016f, match, error);
    }
    ClearEffects(effectList);
    EXPECT_FALSE(written);
    // A failed write also closes the writer, so the recording is over without a call to Close.
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
    EXPECT_LT(match.gameTime, 11.0);
}

TEST_F(Replay, ASaveKeepsItsMatchAndViewAndDamagedSavesAreRefusedWithTheirReason)
{
    const RECORDED recorded = Record(8, 2, 30);
    const std::vector<uint8_t> body = Inflate(recorded.path);
    SAVED_VIEW view;
    view.yaw = 1.25f, view.pitch = 0.75f, view.distance = 42, view.fov = 0.6f, view.target = {10, 2, -30};
    view.selected = {{0, 1}, {0, 4}};
    view.groups = {{{0, 1}, 3}, {{0, 2}, 0}};
    // The two orders fill different fields, one its units and tile, the other its object and type,
    // so a field lost in the file shows in the comparison.
    view.pending = {COMMAND{COMMAND_KIND::MOVE, 0, {{0, 1}}, {}, 0, {40, 41}},
                    COMMAND{COMMAND_KIND::TRAIN, 0, {}, {0, 2}, FARMER, {}}};
    view.musicSelect = 1, view.musicVolume[0] = 0.25f, view.musicVolume[1] = 0.75f;
    const std::string path = scratch.Path("saves/last.save");
    std::string error;
    ASSERT_TRUE(WriteSavedGame(path, body, view, error)) << error;
    SAVED_GAME saved;
    ASSERT_TRUE(ReadSavedGame(path, saved, error)) << error;
    EXPECT_EQ(saved.replayBytes, body);
    EXPECT_EQ(saved.replay.frames.size(), recorded.frames);
    EXPECT_EQ(saved.view.target.z, -30.0f);
    EXPECT_EQ(saved.view.selected, view.selected);
    EXPECT_EQ(saved.view.groups, view.groups);
    EXPECT_EQ(saved.view.pending, view.pending);
    EXPECT_EQ(saved.view.musicVolume[1], 0.75f);

    // A save that cannot be written leaves the last one whole.
    std::filesystem::create_directories(path + ".part");
    // A folder now stands where the new save's temporary file would go, so the write fails before
    // the old file is replaced. The empty contents passed here could not be read as a save, so the
    // read below succeeds only if the old one is still there.
    EXPECT_FALSE(WriteSavedGame(path, {}, {}, error));
    EXPECT_EQ(error.rfind("cannot write " + path + ": ", 0), 0u) << error;
    EXPECT_TRUE(ReadSavedGame(path, saved, error)) << error;
    std::filesystem::remove_all(path + ".part");

    const std::vector<uint8_t> packed = SCRATCH_FOLDER::Read(path);
    const std::vector<uint8_t> inside = Inflate(path);
    // Unpacked, a save is 16 bytes of its own header, with the format at byte 8, then the whole
    // replay, then the interface record. Each copy damages one of these parts; a single byte too
    // many after the interface record is enough to have it refused.
    std::vector<uint8_t> format = inside, badView = inside, badMatch = inside;
    format[8] = 2;
    badView.push_back(0);
    badMatch[16 + body.size() - REPLAY_END_BYTES] = 'X'; // the end record's tag
    struct CASE
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool compress;
        const char* reason;
    };
    // Cutting at 40 bytes leaves the header and 24 bytes of the match, while cutting the last 3
    // leaves the match whole and damages only the interface record. A replay given as a save is
    // turned away as a different kind of file.
    const std::vector<CASE> cases = {
        {"half",
         {packed.begin(), packed.begin() + std::ptrdiff_t(packed.size() / 2)},
         false,
         "cut short inside its compressed data"},
        {"replay", body, true, "not a saved game"},
        {"text", {'s', 'a', 'v', 'e'}, false, "not a saved game"},
        {"format", format, true, "saved game format version 2, this program reads 1"},
        {"view", badView, true, "damaged interface record"},
        {"cut-view", {inside.begin(), inside.end() - 3}, true, "damaged interface record"},
        {"match", badMatch, true, "damaged record at byte "},
        {"cut-match", {inside.begin(), inside.begin() + 40}, true, "cut short inside its match"},
    };
    for (const CASE& c : cases)
    {
        const std::string file = scratch.Path(std::string(c.name) + ".save");
        if (c.compress)
            Deflate(file, c.bytes);
        else
            scratch.Write(std::string(c.name) + ".save", c.bytes);
        EXPECT_FALSE(ReadSavedGame(file, saved, error)) << c.name;
        EXPECT_EQ(error.rfind(file + ": " + c.reason, 0), 0u) << c.name << ": " << error;
    }
}
