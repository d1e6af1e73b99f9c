#include "plain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

TEST(PatchBound, CutsA150TileSideInto15SharedBorders)
{
    const int32_t expected[] = {0, 9, 19, 29, 39, 49, 59, 69, 79, 89, 99, 109, 119, 129, 139, 149};
    for (int32_t c = 0; c <= 15; ++c)
        EXPECT_EQ(PatchBound(150, c, 15), expected[c]) << c;

    TERRAIN terrain;
    MakePlain(terrain, 150, 150);
    terrain.BuildPatches(15);
    ASSERT_EQ(terrain.patches.size(), 225u);
    const TERRAIN_PATCH& first = *terrain.patches.front();
    const TERRAIN_PATCH& last = *terrain.patches.back();
    EXPECT_EQ(first.x0, 0);
    EXPECT_EQ(first.x1, 9);
    EXPECT_EQ(last.x0, 139);
    EXPECT_EQ(last.x1, 149);
    EXPECT_EQ(terrain.patches[1]->x0, first.x1); // the border line is shared: no seams
    EXPECT_EQ(terrain.patches[15]->y0, first.y1);
    EXPECT_EQ(last.boxMax, (VECTOR3{149, 0, -139}));
    EXPECT_EQ(last.boxMin, (VECTOR3{139, 0, -149}));
}

TEST(VertexNormal, IsUpOnTheBorderAndOnFlatGroundAndLeansAwayFromASlope)
{
    TERRAIN terrain;
    MakePlain(terrain, 6, 6);
    for (MAP_TILE& tile : terrain.tiles)
        tile.height = 0.5f * tile.x; // rising toward +X
    const VECTOR3 up{0, 1, 0};
    for (const auto& p : {MAP_POINT{0, 3}, MAP_POINT{3, 0}, MAP_POINT{5, 3}, MAP_POINT{3, 5}})
        EXPECT_EQ(terrain.VertexNormal(p.x, p.y), up);
    VECTOR3 n = terrain.VertexNormal(2, 2);
    EXPECT_NEAR(n.x, -0.5f / std::sqrt(1.25f), 1e-5f);
    EXPECT_NEAR(n.y, 1.0f / std::sqrt(1.25f), 1e-5f);
    EXPECT_NEAR(n.z, 0.0f, 1e-5f);

    TERRAIN flat;
    MakePlain(flat, 4, 4);
    EXPECT_EQ(flat.VertexNormal(1, 2), up);
}

TEST(GroundRayDistance, MeetsTheSurfaceOfThePatchUnderTheRay)
{
    TERRAIN terrain;
    MakePlain(terrain, 6, 6);
    for (MAP_TILE& tile : terrain.tiles)
        tile.height = static_cast<float>(tile.x + tile.y);
    terrain.BuildPatches(1);
    const TERRAIN_PATCH& patch = *terrain.patches[0];
    // On a plane the height is x + y wherever the ray lands, on a cell, an edge or a corner.
    for (const auto& p :
         {VECTOR2{1.25f, 2.5f}, VECTOR2{3.0f, 1.0f}, VECTOR2{2.5f, 2.5f}, VECTOR2{0.0f, 0.0f}})
        EXPECT_NEAR(10000.0f - GroundRayDistance(terrain, patch, {p.x, 10000.0f, -p.y}), p.x + p.y, 2e-3f);
    EXPECT_EQ(GroundRayDistance(terrain, patch, {7.0f, 10000.0f, -1.0f}), -1.0f);
}

TEST(GroundHeight, IsTheSurfaceUnderThePointInsideThePatchesWithTheirFarEdgesLeftOut)
{
    TERRAIN terrain;
    MakePlain(terrain, 10, 10);
    for (MAP_TILE& tile : terrain.tiles)
        tile.height = static_cast<float>(tile.x + tile.y);
    terrain.BuildPatches(2);
    const struct
    {
        float x, row;
        bool ground;
    } cases[] = {
        {2.5f, 6.25f, true},  {0.0f, 0.0f, true},
        {4.0f, 4.0f, true}, // a cell, the map's corner, a shared edge
        {8.9f, 8.9f, true},   {9.0f, 3.0f, false},
        {3.0f, 9.0f, false}, // the last patches' far edges
        {-0.5f, 2.0f, false}, {20.0f, 2.0f, false},
    };
    for (const auto& c : cases)
    {
        std::optional<float> height = terrain.GroundHeight(c.x, -c.row);
        ASSERT_EQ(height.has_value(), c.ground) << c.x << "," << c.row;
        if (height)
        {
            EXPECT_NEAR(*height, c.x + c.row, 2e-3f) << c.x << "," << c.row;
        }
    }
}

TEST(UpdateFogGrids, MarksTheSightSquareInsideTheMapAndKeepsWhatWasExplored)
{
    TERRAIN terrain;
    MakePlain(terrain, 30, 30);
    terrain.BuildPatches(3);
    terrain.terrainObjects.resize(2);
    terrain.terrainObjects[0].x = 5, terrain.terrainObjects[0].y = 5;
    terrain.terrainObjects[1].x = 20, terrain.terrainObjects[1].y = 20;
    SIGHTED scout{{0, 0}, 7.9f};
    std::vector<const SIGHTED*> objects{nullptr, &scout};
    terrain.UpdateFogGrids(objects);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x)
        {
            uint8_t inside = x <= 7 && y <= 7;
            EXPECT_EQ(terrain.visibleNow[x + y * 30], inside) << x << "," << y;
            EXPECT_EQ(terrain.explored[x + y * 30], inside) << x << "," << y;
        }
    EXPECT_EQ(terrain.patches[0]->visible, 1);
    EXPECT_EQ(terrain.patches[1]->visible, 0);
    EXPECT_EQ(terrain.terrainObjects[0].visible, 1);
    EXPECT_EQ(terrain.terrainObjects[1].visible, 0);

    std::vector<const SIGHTED*> nobody;
    terrain.UpdateFogGrids(nobody);
    EXPECT_EQ(terrain.visibleNow, std::vector<uint8_t>(900, 0));
    EXPECT_EQ(terrain.explored[7 + 7 * 30], 1);
    EXPECT_EQ(terrain.patches[0]->visible, 1);
    EXPECT_EQ(terrain.terrainObjects[0].visible, 1);

    SIGHTED giant{{29, 29}, 1e9f}; // a sight far beyond the map only covers the map
    std::vector<const SIGHTED*> one{&giant};
    terrain.UpdateFogGrids(one);
    EXPECT_EQ(terrain.visibleNow, std::vector<uint8_t>(900, 1));
}

// A sight radius is a float truncated toward zero: below 1 only the object's own tile; −1 or less, NaN
// included, nothing at all; an infinite one the whole map.
TEST(UpdateFogGrids, ATruncatedSightOfAnyFloatSeesASquareOrNothing)
{
    const struct
    {
        float sight;
        int seen;
    } cases[] = {{0.5f, 1},
                 {-0.5f, 1},
                 {-1.0f, 0},
                 {-1e30f, 0},
                 {-std::numeric_limits<float>::infinity(), 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 100}};
    for (const auto& c : cases)
    {
        TERRAIN terrain;
        MakePlain(terrain, 10, 10);
        SIGHTED scout{{4, 6}, c.sight};
        std::vector<const SIGHTED*> objects{&scout};
        terrain.UpdateFogGrids(objects);
        EXPECT_EQ(std::count(terrain.visibleNow.begin(), terrain.visibleNow.end(), 1), c.seen) << c.sight;
        EXPECT_EQ(terrain.visibleNow[4 + 6 * 10], c.seen > 0) << c.sight;
    }
}
