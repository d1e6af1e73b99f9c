#include "plain.h"
#include "reference.h"

#include "platform/random.h"

#include <gtest/gtest.h>

using PATH = std::vector<MAP_POINT>;

static PATH Diagonal(int32_t from, int32_t to)
{
    PATH path;
    for (int32_t i = from; i <= to; ++i)
        path.push_back({i, i});
    return path;
}

TEST(FindPath, OnAPlainTakesTheKnownShapes)
{
    TERRAIN terrain;
    MakePlain(terrain, 20, 20);
    EXPECT_EQ(terrain.FindPath(0, 0, 5, 5, false, nullptr), Diagonal(1, 5));
    PATH bent = Diagonal(3, 7);
    bent.insert(bent.end(), {{8, 7}, {9, 7}, {10, 7}});
    EXPECT_EQ(terrain.FindPath(2, 2, 10, 7, false, nullptr), bent);
    EXPECT_EQ(terrain.FindPath(4, 4, 5, 4, false, nullptr), (PATH{{5, 4}}));
    EXPECT_EQ(terrain.FindPath(1, 9, 5, 9, false, nullptr), (PATH{{2, 9}, {3, 9}, {4, 9}, {5, 9}}));
}

TEST(FindPath, RefusesWhatItCannotOrNeedNotSearch)
{
    TERRAIN terrain;
    MakePlain(terrain, 20, 20);
    terrain.GetTile(15, 15)->walkable = 0;
    TILE_RECT around{14, 14, 16, 16};
    terrain.Relink(&around);
    const struct
    {
        int32_t sx, sy, gx, gy;
    } cases[] = {
        {3, 3, 3, 3},                   // start = goal
        {-1, 0, 3, 3},                  // outside the map
        {3, 3, 20, 3},  {3, 3, 15, 15}, // goal not walkable
        {15, 15, 3, 3},                 // start not walkable
    };
    for (const auto& c : cases)
        EXPECT_TRUE(terrain.FindPath(c.sx, c.sy, c.gx, c.gy, false, nullptr).empty());

    // Different regions: refused at once, without touching the search fields.
    TERRAIN split;
    MakePlain(split, 9, 5);
    for (int32_t y = 0; y < 5; ++y)
        split.GetTile(4, y)->walkable = 0;
    TILE_RECT wall{3, 0, 5, 4};
    split.Relink(&wall);
    for (MAP_TILE& tile : split.tiles)
        tile.closed = 7;
    EXPECT_TRUE(split.FindPath(0, 0, 8, 0, false, nullptr).empty());
    for (const MAP_TILE& tile : split.tiles)
        EXPECT_EQ(tile.closed, 7);
}

TEST(FindPath, WithAvoidUnitsAnOccupiedGoalIsReplacedByTheFreeRingTileNearestTheStart)
{
    TERRAIN terrain;
    MakePlain(terrain, 20, 20);
    SIGHTED unit{{2, 5}, 0};
    const MAPOBJECT* self = reinterpret_cast<const MAPOBJECT*>(&unit);
    terrain.GetTile(2, 5)->occupant = const_cast<MAPOBJECT*>(self);
    terrain.GetTile(8, 5)->occupant = StandIn(1);
    PATH path = terrain.FindPath(2, 5, 8, 5, true, self);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), (MAP_POINT{7, 5}));
    EXPECT_EQ(path, ReferenceFindPath(terrain, 2, 5, 8, 5, true, self));

    // Without avoidUnits the occupied goal itself is walked to.
    EXPECT_EQ(terrain.FindPath(2, 5, 8, 5, false, self).back(), (MAP_POINT{8, 5}));

    // Both rings full: the goal stays occupied and no path comes back.
    for (int32_t y = 3; y <= 7; ++y)
        for (int32_t x = 6; x <= 10; ++x)
            terrain.GetTile(x, y)->occupant = StandIn(2);
    EXPECT_TRUE(terrain.FindPath(2, 5, 8, 5, true, self).empty());
}

// A unit penned in by others, its goal too far for the local reach test: the search runs out of open
// tiles and gives no path, and what it leaves behind changes no later answer.
TEST(FindPath, APennedUnitRunsOutOfTilesAndLaterSearchesAreUnharmed)
{
    TERRAIN terrain;
    MakePlain(terrain, 30, 30);
    SIGHTED unit{{5, 5}, 0};
    const MAPOBJECT* self = reinterpret_cast<const MAPOBJECT*>(&unit);
    for (int32_t y = 3; y <= 7; ++y)
        for (int32_t x = 3; x <= 7; ++x)
            if (x == 3 || x == 7 || y == 3 || y == 7) terrain.GetTile(x, y)->occupant = StandIn(1);
    const struct
    {
        MAP_POINT start, goal;
        bool avoid;
    } cases[] = {
        {{5, 5}, {25, 25}, true},   // the pen's nine tiles, then nothing
        {{5, 5}, {25, 25}, false},  // over the other units
        {{10, 20}, {25, 20}, true}, // elsewhere
        {{5, 5}, {25, 25}, true},   // penned again, after searches that went further
        {{25, 5}, {10, 12}, true},
    };
    for (const auto& c : cases)
    {
        const PATH path = terrain.FindPath(c.start.x, c.start.y, c.goal.x, c.goal.y, c.avoid, self);
        EXPECT_EQ(path, ReferenceFindPath(terrain, c.start.x, c.start.y, c.goal.x, c.goal.y, c.avoid, self))
            << "(" << c.start.x << ", " << c.start.y << ") avoid " << c.avoid;
        EXPECT_EQ(path.empty(), c.avoid && c.start == (MAP_POINT{5, 5}));
    }
}

TEST(FindPath, AGoalMovedOntoTheStartGivesThatTile)
{
    // The unit is not on the start tile, so the start is the free tile nearest to itself.
    TERRAIN terrain;
    MakePlain(terrain, 10, 10);
    terrain.GetTile(4, 4)->occupant = StandIn(1);
    PATH path = terrain.FindPath(4, 5, 4, 4, true, StandIn(0));
    EXPECT_EQ(path, (PATH{{4, 5}}));
    EXPECT_EQ(path, ReferenceFindPath(terrain, 4, 5, 4, 4, true, StandIn(0)));
}

// Random queries on generated maps with units standing about, fast against literal, with each neighbour
// scoring the processor runs (the eight-at-once one reads past the map's edge rows into margins). The maps
// are 48 × 48 so that the literal search (which resets and scans everything) keeps the whole run to
// seconds under the sanitizers; 4 maps × 2,500 queries, half of them avoiding units.
TEST(FindPath, GivesTheLiteralSearchsAnswersOnRandomQueries)
{
    const int32_t size = 48;
    int found = 0;
    for (uint32_t seed : {11u, 12u, 13u, 14u})
    {
        TERRAIN terrain;
        GenerateTestMap(terrain, seed, size, size, 5);
        SRand(seed * 7);
        for (int u = 0; u < 120; ++u)
        {
            MAP_TILE* tile = terrain.GetTile(Rand() % size, Rand() % size);
            if (tile->walkable) tile->occupant = StandIn(u % 64);
        }
        for (int q = 0; q < 2500; ++q)
        {
            int32_t sx = Rand() % size, sy = Rand() % size, gx = Rand() % size, gy = Rand() % size;
            bool avoid = q % 2 == 1;
            const MAPOBJECT* unit = q % 5 == 0 ? nullptr : StandIn(q % 64);
            PATH expected = ReferenceFindPath(terrain, sx, sy, gx, gy, avoid, unit);
            for (PATH_SCORING scoring : RunnableScorings())
            {
                SetPathScoring(scoring);
                PATH actual = terrain.FindPath(sx, sy, gx, gy, avoid, unit);
                ASSERT_EQ(actual, expected)
                    << "seed " << seed << " query " << q << ": (" << sx << ", " << sy << ") to (" << gx
                    << ", " << gy << ") avoid " << avoid << " scoring " << static_cast<int>(scoring);
            }
            found += !expected.empty();
        }
    }
    EXPECT_GT(found, 1000); // the queries do reach paths, not just early refusals
}

// A search that ignores units is answered from memory while the map's links stay the same; a wall
// raised and taken down again must each change the answer as the literal search does.
TEST(FindPath, AnswersFromMemoryFollowTheMapsLinks)
{
    TERRAIN terrain;
    MakePlain(terrain, 20, 20);
    auto expectLiteral = [&](const char* when)
    {
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(terrain.FindPath(2, 5, 17, 5, false, nullptr),
                      ReferenceFindPath(terrain, 2, 5, 17, 5, false, nullptr))
                << when << ", asked " << round + 1 << " times";
    };
    expectLiteral("open plain");
    for (int32_t y = 0; y <= 15; ++y)
        terrain.GetTile(10, y)->walkable = 0;
    TILE_RECT grown{9, 0, 11, 16};
    terrain.Relink(&grown);
    expectLiteral("wall raised");
    ASSERT_GT(terrain.FindPath(2, 5, 17, 5, false, nullptr).size(), 15u);
    for (int32_t y = 0; y <= 15; ++y)
        terrain.GetTile(10, y)->walkable = 1;
    terrain.Relink(&grown);
    expectLiteral("wall taken down");
    EXPECT_EQ(terrain.FindPath(2, 5, 17, 5, false, nullptr).size(), 15u);
}

// A tile's kept path can gain a step while its score falls. On this slope (2, 2) is first reached by the
// diagonal step from (1, 1), two steps from the start, and expanded; later the straight step from (2, 1),
// three steps from the start, scores lower, since a straight step counts the entered tile's cost once and
// a diagonal one twice. The path must run through the better parent, as the literal search's does.
TEST(FindPath, AnExpandedTileTakesABetterPathWithMoreSteps)
{
    TERRAIN terrain;
    MakePlain(terrain, 5, 3);
    const float costs[3][5] = {
        {0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.35f, 0.1f, 0.45f}, {0.1f, 0.35f, 0.25f, 0.1f, 0.35f}};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            terrain.GetTile(x, y)->cost = costs[y][x];
    TILE_RECT all{0, 0, 4, 2};
    terrain.Relink(&all);
    const PATH expected{{1, 1}, {2, 1}, {2, 2}, {3, 2}, {4, 2}};
    EXPECT_EQ(ReferenceFindPath(terrain, 0, 0, 4, 2, false, nullptr), expected);
    for (PATH_SCORING scoring : RunnableScorings())
    {
        SetPathScoring(scoring);
        EXPECT_EQ(terrain.FindPath(0, 0, 4, 2, false, nullptr), expected) << static_cast<int>(scoring);
    }
}
