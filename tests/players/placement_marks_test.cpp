// The marks under a placement preview on a plain with one of each thing in the way: every tile the placement
// test asks about is marked, blocked exactly where that thing is, and the building is allowed exactly when
// no mark is blocked.
#include "plain.h"
#include "players/placement_marks.h"
#include "players/player.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
std::vector<MAP_POINT> Blocked(const std::vector<TILE_MARK>& marks)
{
    std::vector<MAP_POINT> blocked;
    for (const TILE_MARK& mark : marks)
        if (mark.blocked) blocked.push_back(mark.tile);
    return blocked;
}
} // namespace

TEST(PlacementMarks, TheFootprintAndItsBorderAreMarkedBlockedWhereSomethingIsInTheWay)
{
    struct CASE
    {
        const char* what;
        MAP_POINT origin;               // of a barracks: footprint 3 × 5 tiles, marks 7 × 9
        std::vector<MAP_POINT> blocked; // expected, row by row
    };
    TERRAIN terrain;
    MakePlain(terrain, 40, 40);
    terrain.GetTile(10, 10)->walkable = 0; // a tree or rock
    terrain.GetTile(20, 10)->cost = 0.7f;  // a steep slope
    terrain.GetTile(20, 10)->walkable = 0;
    terrain.GetTile(30, 10)->groundType = 1; // raised stony ground, walkable
    const TILE_RECT changed{9, 9, 31, 11};
    terrain.Relink(&changed);
    PLAYER side(0, {1, 0, 0, 1}, &terrain, nullptr);
    side.AddObject(TOWNHALL, 10, 30, true, true); // covers (10 … 14, 30 … 32)
    side.AddObject(SOLDIER, 25, 25, false, false);
    const CASE cases[] = {
        {"open grass", {5, 20}, {}},
        {"a tree under the footprint", {9, 8}, {{10, 10}}},
        {"a tree in the border", {12, 9}, {{10, 10}}},
        {"a tree just beyond the border", {13, 9}, {}},
        {"a slope", {18, 6}, {{20, 10}}},
        {"raised ground", {29, 9}, {{30, 10}}},
        {"the townhall's corner", {15, 33}, {{13, 31}, {14, 31}, {13, 32}, {14, 32}}},
        {"a soldier under the footprint", {24, 23}, {}},
        {"the map's edge",
         {1, 1},
         {{-1, -1},
          {0, -1},
          {1, -1},
          {2, -1},
          {3, -1},
          {4, -1},
          {5, -1},
          {-1, 0},
          {-1, 1},
          {-1, 2},
          {-1, 3},
          {-1, 4},
          {-1, 5},
          {-1, 6},
          {-1, 7}}},
    };
    for (const CASE& c : cases)
    {
        std::vector<TILE_MARK> marks = PlacementMarks(BARRACKS, c.origin.x, c.origin.y, terrain);
        EXPECT_EQ(marks.size(), 7u * 9u) << c.what;
        EXPECT_EQ(marks.front().tile, (MAP_POINT{c.origin.x - 2, c.origin.y - 2})) << c.what;
        EXPECT_EQ(marks.back().tile, (MAP_POINT{c.origin.x + 4, c.origin.y + 6})) << c.what;
        // The edge's expected tiles are written down its sides; the marks come row by row.
        std::vector<MAP_POINT> blocked = Blocked(marks), expected = c.blocked;
        auto byRow = [](MAP_POINT a, MAP_POINT b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
        std::sort(expected.begin(), expected.end(), byRow);
        EXPECT_EQ(blocked, expected) << c.what;
        EXPECT_EQ(CanPlaceBuilding(BARRACKS, c.origin.x, c.origin.y, &terrain), blocked.empty()) << c.what;
    }
    // Across the whole map and every type, allowed exactly when nothing is marked blocked.
    for (int32_t type : {TOWNHALL, BARRACKS, TOWER})
        for (int32_t y = -2; y < 42; y += 3)
            for (int32_t x = -2; x < 42; x += 3)
                EXPECT_EQ(CanPlaceBuilding(type, x, y, &terrain),
                          Blocked(PlacementMarks(type, x, y, terrain)).empty())
                    << type << " at " << x << ", " << y;
}
