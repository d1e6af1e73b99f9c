// Long move orders on a map with a long detour: walls across a 60 × 60 plain, open at alternate ends, so the
// way from one corner to the other winds for about 850 steps, beyond the path search's 500. Ordered there,
// units walk it in legs and arrive; orders the search answers in one keep its path; a goal no way leads to
// is still refused.
#include "plain.h"
#include "sides.h"
#include "players/command.h"
#include "players/leg_planner.h"
#include "players/player.h"

#include <gtest/gtest.h>

namespace
{
constexpr MAP_POINT START{1, 1}, FAR_CORNER{58, 58};

struct WINDING_MAP
{
    WINDING_MAP()
    {
        MakePlain(terrain, 60, 60);
        // Walls at columns 4, 8, … 56, each open at the bottom or the top in turn.
        for (int32_t wall = 0, x = 4; x < 60; ++wall, x += 4)
            for (int32_t y = 0; y < 60; ++y)
                if (wall % 2 ? y >= 2 : y < 58) terrain.GetTile(x, y)->walkable = 0;
        // A walled-in pocket at the side of the first corridor.
        for (int32_t y = 20; y <= 24; ++y)
            for (int32_t x = 0; x <= 2; ++x)
                if (y == 20 || y == 24 || x == 2) terrain.GetTile(x, y)->walkable = 0;
        const TILE_RECT whole{0, 0, 59, 59};
        terrain.Relink(&whole);
    }
    UNIT& Unit(MAP_POINT at) { return static_cast<UNIT&>(*red.AddObject(SOLDIER, at.x, at.y, false, false)); }
    bool Move(const std::vector<const UNIT*>& units, MAP_POINT goal)
    {
        COMMAND move{COMMAND_KIND::MOVE, 0, {}, {}, 0, goal};
        for (const UNIT* unit : units)
            move.units.push_back(unit->id);
        return ApplyCommand(move, sides);
    }
    // Frames of 50 ms until every unit stands still, at most a game hour.
    void WalkUntilStill(const std::vector<const UNIT*>& units)
    {
        for (int frame = 0; frame < 72000; ++frame)
        {
            red.Update(0.05f);
            if (std::none_of(units.begin(), units.end(),
                             [](const UNIT* u) { return u->moving || u->state == UNIT::Moving; }))
                return;
        }
    }

    TERRAIN terrain; // before the sides, so their objects go first
    std::vector<std::unique_ptr<PLAYER>> sides = MakeSides(terrain, 1);
    PLAYER& red = *sides[0];
};
} // namespace

TEST(LongOrders, AUnitOrderedBeyondTheSearchsReachWalksTheDetourInLegsAndArrives)
{
    WINDING_MAP w;
    ASSERT_TRUE(w.terrain.FindPath(START.x, START.y, FAR_CORNER.x, FAR_CORNER.y, false, nullptr).empty())
        << "the search reaches the far corner in one: the map does not test long orders";
    UNIT& unit = w.Unit(START);
    ASSERT_TRUE(w.Move({&unit}, FAR_CORNER));
    EXPECT_EQ(unit.state, UNIT::Moving);
    EXPECT_FALSE(unit.path.empty());
    ASSERT_GE(unit.legs.size(), 7u); // about 850 steps in legs of 100
    EXPECT_EQ(unit.legs.back(), FAR_CORNER);
    // Every leg is one the search walks, from its start to its end.
    MAP_POINT from = unit.destination;
    for (MAP_POINT end : unit.legs)
    {
        const size_t length = w.terrain.FindPath(from.x, from.y, end.x, end.y, false, nullptr).size();
        EXPECT_GT(length, 0u) << end.x << ", " << end.y;
        EXPECT_LE(length, size_t(2 * LEG_STEPS)) << end.x << ", " << end.y;
        from = end;
    }
    w.WalkUntilStill({&unit});
    EXPECT_EQ(unit.tile, FAR_CORNER);
    EXPECT_TRUE(unit.legs.empty());
    EXPECT_EQ(unit.state, UNIT::Idle);
}

TEST(LongOrders, AGroupSentFarArrivesAroundTheGoalAndTheSamePlanComesEveryTime)
{
    std::vector<std::vector<MAP_POINT>> plans;
    for (int run = 0; run < 2; ++run)
    {
        WINDING_MAP w;
        std::vector<const UNIT*> group;
        for (int32_t i = 0; i < 6; ++i)
            group.push_back(&w.Unit({i % 3, 5 + i / 3}));
        ASSERT_TRUE(w.Move(group, FAR_CORNER));
        for (const UNIT* unit : group)
            ASSERT_FALSE(unit->legs.empty());
        // Ways that meet share their leg ends: the last ones of every unit are the same.
        EXPECT_EQ(group[0]->legs, group[5]->legs);
        plans.push_back(group[0]->legs);
        w.WalkUntilStill(group);
        for (const UNIT* unit : group)
            EXPECT_LE(TileDistance(unit->tile, FAR_CORNER.x, FAR_CORNER.y), 3.0f)
                << unit->tile.x << ", " << unit->tile.y;
    }
    EXPECT_EQ(plans[0], plans[1]);
}

TEST(LongOrders, OrdersTheSearchAnswersInOneKeepItsPathAndAGoalNoWayReachesGetsNoLegs)
{
    struct CASE
    {
        const char* what;
        MAP_POINT goal;
        bool walks; // the unit sets off
    };
    const CASE cases[] = {
        {"down the first corridor", {2, 50}, true},
        {"round the first wall", {6, 50}, true},
        {"into the walled-in pocket", {0, 22}, false},
        {"onto a wall", {4, 30}, false},
        {"its own tile", START, false},
    };
    for (const CASE& c : cases)
    {
        WINDING_MAP w;
        UNIT& unit = w.Unit(START);
        const std::vector<MAP_POINT> direct =
            w.terrain.FindPath(START.x, START.y, c.goal.x, c.goal.y, false, &unit);
        w.Move({&unit}, c.goal);
        EXPECT_TRUE(unit.legs.empty()) << c.what;
        EXPECT_EQ(unit.path, direct) << c.what;
        EXPECT_EQ(unit.moving, c.walks) << c.what;
    }
    // A new order of another kind drops the legs of a long one.
    WINDING_MAP w;
    UNIT& unit = w.Unit(START);
    UNIT& enemy = static_cast<UNIT&>(*w.red.AddObject(SOLDIER, 2, 3, false, false));
    w.Move({&unit}, FAR_CORNER);
    ASSERT_FALSE(unit.legs.empty());
    unit.Attack(&enemy);
    EXPECT_TRUE(unit.legs.empty());
}
