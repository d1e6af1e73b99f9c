// The side's own work beyond its list: the start tile, decision turns, the marker ring, and what the
// match asks of a side (alive, in combat, visibility, mean position).
#include "plain.h"
#include "platform/random.h"
#include "players/player.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class Turns : public ::testing::Test
{
  protected:
    Turns() { MakePlain(terrain, 40, 40); }
    UNIT& Unit(PLAYER& side, int32_t type, int32_t x, int32_t y)
    {
        return static_cast<UNIT&>(*side.AddObject(type, x, y, false, false));
    }
    TERRAIN terrain;
    PLAYER side{0, {1, 0, 0, 1}, &terrain, nullptr};
};
} // namespace

TEST_F(Turns, TheFirstFarmerStandsOnTheFirstFreeDrawAroundTheStart)
{
    // The tiles of the first draw are blocked: (20 + r1 % 10 − 5, 20 + r2 % 10 − 5).
    SRand(42);
    int32_t x1 = 20 + Rand() % 10 - 5, y1 = 20 + Rand() % 10 - 5;
    int32_t x2 = 20 + Rand() % 10 - 5, y2 = 20 + Rand() % 10 - 5;
    ASSERT_FALSE(x1 == x2 && y1 == y2);
    terrain.GetTile(x1, y1)->walkable = 0;
    SRand(42);
    PLAYER computer(1, COMPUTER_SIDE, {0, 1, 0, 1}, 20, 20, &terrain, nullptr);
    EXPECT_EQ(computer.startTile, (MAP_POINT{x2, y2}));
    ASSERT_EQ(computer.objects.size(), 1u);
    EXPECT_EQ(computer.objects[0]->tile, (MAP_POINT{x2, y2}));
    EXPECT_EQ(computer.objects[0]->type, FARMER);
    EXPECT_EQ(computer.homeTile, (MAP_POINT{20, 20}));
    EXPECT_EQ(computer.resources, 0.0f);

    PLAYER human(0, HUMAN_SIDE, {1, 0, 0, 1}, 10, 10, &terrain, nullptr);
    EXPECT_EQ(human.objects.size(), 1u);
}

TEST_F(Turns, AFullStartAreaTakesTheNearestFreeTileAndNoRoomAtAllNoFarmer)
{
    // Tiles 15 … 24 blocked (the area around (20, 20)); only the ring around it is left.
    for (int32_t y = 15; y < 25; ++y)
        for (int32_t x = 15; x < 25; ++x)
            terrain.GetTile(x, y)->walkable = 0;
    PLAYER ringed(1, COMPUTER_SIDE, {}, 20, 20, &terrain, nullptr);
    ASSERT_EQ(ringed.objects.size(), 1u);
    // Ring 5, its top row: the area reaches only to start + 4, so (25, 15) is free.
    EXPECT_EQ(ringed.startTile, (MAP_POINT{25, 15}));

    TERRAIN rock;
    MakePlain(rock, 40, 40);
    for (MAP_TILE& tile : rock.tiles)
        tile.walkable = 0;
    PLAYER stranded(2, COMPUTER_SIDE, {}, 20, 20, &rock, nullptr);
    EXPECT_TRUE(stranded.objects.empty());
    EXPECT_EQ(stranded.startTile, (MAP_POINT{-1, -1}));
    EXPECT_FALSE(stranded.IsAlive());
    stranded.Update(1.0f);
}

TEST_F(Turns, EachObjectGetsATurnEveryHalfSecondAndABuildingsTurnDoesNothing)
{
    Unit(side, FARMER, 5, 5);
    side.AddObject(TOWER, 20, 20, true, true);
    Unit(side, SOLDIER, 10, 5);
    Unit(side, MAGICIAN, 15, 5);
    std::vector<int32_t> frames, order;
    for (int32_t frame = 1; frame <= 32; ++frame) // 2 s of frames of 1/16 s
    {
        int32_t before = side.thinkIndex;
        side.Update(0.0625f);
        if (side.thinkIndex != before) frames.push_back(frame), order.push_back(side.thinkIndex);
    }
    // The timer starts at 0.5 and restarts at 0.5 / 4 once below 0: the first turn after 9 frames, then
    // one every 3 (a period runs long by the part of a frame it overshoots).
    EXPECT_EQ(frames, (std::vector<int32_t>{9, 12, 15, 18, 21, 24, 27, 30}));
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3, 0, 1, 2, 3, 0}));
    // A long frame still gives one turn.
    int32_t before = side.thinkIndex;
    side.Update(5.0f);
    EXPECT_EQ(side.thinkIndex, (before + 1) % 4);
}

TEST_F(Turns, TheRingTurnsOnceEveryTwentySeconds)
{
    for (int32_t frame = 0; frame < 60; ++frame)
        side.Update(0.5f);
    EXPECT_NEAR(side.ringPhase, 0.5f, 1e-4f);
}

TEST_F(Turns, AliveNeedsALivingBuildingOrFarmer)
{
    struct CASE
    {
        const char* what;
        std::vector<std::pair<int32_t, bool>> objects; // type and building
        int32_t deadIndex;                             // −1 for none
        bool alive;
    };
    const CASE cases[] = {
        {"nothing", {}, -1, false},
        {"an unfinished townhall", {{TOWNHALL, true}}, -1, true},
        {"soldiers and magicians", {{SOLDIER, false}, {MAGICIAN, false}}, -1, false},
        {"a farmer", {{FARMER, false}}, -1, true},
        {"a dead farmer and a soldier", {{FARMER, false}, {SOLDIER, false}}, 0, false},
        {"a destroyed tower and a farmer", {{TOWER, true}, {FARMER, false}}, 0, true},
        {"a destroyed tower and a magician", {{TOWER, true}, {MAGICIAN, false}}, 0, false},
    };
    for (const CASE& c : cases)
    {
        TERRAIN local;
        MakePlain(local, 40, 40);
        PLAYER s(0, {}, &local, nullptr);
        int32_t x = 2;
        for (auto [type, building] : c.objects)
            s.AddObject(type, x, 10, building, false), x += 6;
        if (c.deadIndex >= 0) s.objects[size_t(c.deadIndex)]->TakeDamage(10000, nullptr);
        EXPECT_EQ(s.IsAlive(), c.alive) << c.what;
    }
}

TEST_F(Turns, InCombatNeedsMoreThanThirtyPercentOfTheUnitsFighting)
{
    struct CASE
    {
        int32_t units, chasing, attacking, buildings;
        bool inCombat;
    };
    const CASE cases[] = {
        {10, 0, 3, 0, false}, {10, 0, 4, 0, true}, {10, 2, 2, 5, true},
        {0, 0, 0, 2, false},  {3, 1, 0, 0, true},
    };
    for (const CASE& c : cases)
    {
        TERRAIN local;
        MakePlain(local, 40, 40);
        PLAYER s(0, {}, &local, nullptr);
        for (int32_t i = 0; i < c.buildings; ++i)
            s.AddObject(TOWER, 2 + 4 * i, 30, true, true);
        for (int32_t i = 0; i < c.units; ++i)
        {
            auto& u = static_cast<UNIT&>(*s.AddObject(SOLDIER, 2 + 2 * i, 5, false, false));
            if (i < c.chasing)
                u.state = UNIT::Chasing;
            else if (i < c.chasing + c.attacking)
                u.state = UNIT::Attacking;
        }
        EXPECT_EQ(s.InCombat(), c.inCombat) << c.units << " " << c.chasing << " " << c.attacking;
    }
}

TEST_F(Turns, AveragePositionAndVisibility)
{
    EXPECT_EQ(side.AveragePosition(), (MAP_POINT{0, 0}));
    UNIT& a = Unit(side, SOLDIER, 10, 10);
    Unit(side, FARMER, 13, 11);
    EXPECT_EQ(side.AveragePosition(), (MAP_POINT{11, 10}));

    // A building once any footprint tile was explored; a unit only while its tile is seen now.
    MAPOBJECT& tower = *side.AddObject(TOWER, 30, 30, true, true); // 30 … 32
    terrain.explored[32 + 32 * 40] = 1;
    terrain.visibleNow[13 + 11 * 40] = 1;
    terrain.explored[10 + 10 * 40] = 1;
    side.UpdateVisibility();
    EXPECT_TRUE(tower.visible);
    EXPECT_FALSE(a.visible);
    EXPECT_TRUE(side.objects[1]->visible);
}

TEST_F(Turns, AFarmerEnteringItsBuildingDuringTheUpdatesLeavesAfterThemAndStopsWhereItEntered)
{
    // The farmer walks west into the townhall's footprint (10 … 14 × 8 … 10) and lays it at the end of
    // the step that brought it in, in the middle of the side's updates; those behind it in the list keep
    // counting: the magician's mana and the tower's training grow by every frame's time.
    UNIT& farmer = Unit(side, FARMER, 20, 12);
    UNIT& magician = Unit(side, MAGICIAN, 30, 30);
    auto& tower = static_cast<BUILDING&>(*side.AddObject(TOWER, 30, 20, true, true));
    side.resources = 100;
    tower.Train(MAGICIAN);
    farmer.Build(TOWNHALL, 10, 8);
    auto listed = [&]
    {
        return std::any_of(side.objects.begin(), side.objects.end(),
                           [&](const auto& o) { return o.get() == &farmer; });
    };
    float mana = 0, trained = 0;
    MAP_POINT entered{-1, -1};
    int32_t framesInside = 0;
    for (int32_t frame = 0; frame < 400 && framesInside < 40; ++frame)
    {
        side.thinkTimer = 1e9f; // no decision turns: only a step's end lays the building
        if (listed()) entered = farmer.tile;
        side.Update(0.05f);
        mana += 0.05f, trained += 0.05f;
        ASSERT_FLOAT_EQ(magician.mana, mana) << "frame " << frame;
        ASSERT_FLOAT_EQ(tower.trainElapsed, trained) << "frame " << frame;
        if (listed()) continue;
        ++framesInside;
        EXPECT_EQ(farmer.tile, entered) << "frame " << frame;
        EXPECT_FALSE(farmer.moving);
    }
    ASSERT_EQ(framesInside, 40);
    EXPECT_TRUE(side.objects.back()->isBuilding);
    EXPECT_EQ(side.objects.back()->target.lock().get(), &farmer);
    const TILE_RECT footprint = side.objects.back()->GetArea(0);
    EXPECT_TRUE(entered.x >= footprint.left && entered.x <= footprint.right && entered.y >= footprint.top &&
                entered.y <= footprint.bottom);
    EXPECT_FALSE(entered == (MAP_POINT{10, 8})); // entered on the way, with steps of the path left
}
