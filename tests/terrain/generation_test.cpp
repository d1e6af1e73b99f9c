/*
 * Checks how a map is generated from a seed: maps are built and compared or scanned tile by tile,
 * one is built by Init without a device, and a single object is added to a plain. SRand and Rand
 * work on one shared sequence, so the order of seeding and drawing decides what comes out, and the
 * tests that do without GenerateTestMap set the seed themselves.
 */
#include "plain.h"
#include "reference.h"

#include "platform/random.h"

#include <gtest/gtest.h>

TEST(Generate, TheSameSeedGivesTheSameMap)
{
    TERRAIN a, b;
    GenerateTestMap(a, 77, 60, 50, 6);
    GenerateTestMap(b, 77, 60, 50, 6);
    EXPECT_EQ(a.heightmap->heights, b.heightmap->heights);
    // The sizes must agree before the loop, which indexes b by the length of a.
    ASSERT_EQ(a.terrainObjects.size(), b.terrainObjects.size());
    for (size_t i = 0; i < a.terrainObjects.size(); ++i)
    {
        EXPECT_EQ(a.terrainObjects[i].x, b.terrainObjects[i].x);
        EXPECT_EQ(a.terrainObjects[i].instance.rotation, b.terrainObjects[i].instance.rotation);
    }
    EXPECT_EQ(a.lightBytes, b.lightBytes);

    // Same size, next seed: without this a generator that ignored its seed would pass the
    // comparisons above.
    TERRAIN c;
    GenerateTestMap(c, 78, 60, 50, 6);
    EXPECT_NE(a.heightmap->heights, c.heightmap->heights);
}

TEST(Generate, HillyMapHasAllThreeGroundsAndObjectsOnlyWhereTheyMayStand)
{
    TERRAIN terrain;
    GenerateTestMap(terrain, 5, 150, 150, 15);
    int grounds[3] = {};
    for (const MAP_TILE& tile : terrain.tiles)
        ++grounds[tile.groundType];
    EXPECT_GT(grounds[0], 0);
    EXPECT_GT(grounds[1], 0);
    EXPECT_GT(grounds[2], 0);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(terrain.terrainObjects.empty());
    for (const TERRAIN_OBJECT& object : terrain.terrainObjects)
    {
        float height = terrain.heightmap->HeightAt(object.x, object.y);
        if (object.meshIndex == 0)
            EXPECT_EQ(height, 0.0f);
        else
            EXPECT_GE(height, 1.0f); // a tile between 0 and 1 never receives an object
        EXPECT_EQ(object.visible, 0);
        // Rows run toward negative z: an object on column 3, row 7 at height 2 stands at (3, 2,
        // -7).
        EXPECT_EQ(object.instance.position, (VECTOR3{float(object.x), height, -float(object.y)}));
        const MAP_TILE* tile = terrain.GetTile(object.x, object.y);
        EXPECT_EQ(tile->walkable, 0);
        EXPECT_EQ(tile->cost, 1.0f);
    }
}

TEST(Generate, WithoutTheMaskTheMapIsAFlatPlainOfTrees)
{
    TERRAIN terrain;
    SRand(3);
    terrain.Init(nullptr, 80, 80); // no device: the mask picture is not loaded
    for (const MAP_TILE& tile : terrain.tiles)
    {
        EXPECT_EQ(tile.height, 0.0f);
        EXPECT_EQ(tile.groundType, 0);
    }
    ASSERT_FALSE(terrain.terrainObjects.empty());
    for (const TERRAIN_OBJECT& object : terrain.terrainObjects)
        EXPECT_EQ(object.meshIndex, 0);
    EXPECT_EQ(terrain.lightBytes, std::vector<uint8_t>(128 * 128, 255));
    EXPECT_EQ(terrain.fogDirty, 1);
}

TEST(AddTerrainObject, DrawsExactlyFiveNumbersForRotationAndScale)
{
    TERRAIN terrain;
    MakePlain(terrain, 4, 4);
    // From seed 99 the generator draws 361, 23235, 20319, 25409, 14190, then 7327: each figure below is the
    // thousandths of one draw (its value modulo 1,000) scaled into its range.
    SRand(99);
    terrain.AddTerrainObject(1, 2, 3);
    // Getting the sixth number here shows that five were taken; one draw more or fewer would shift
    // whatever is drawn afterwards.
    EXPECT_EQ(Rand(), 7327);
    const TERRAIN_OBJECT& object = terrain.terrainObjects.back();
    EXPECT_EQ(object.meshIndex, 1);
    EXPECT_NEAR(object.instance.rotation.x, 0.04693f, 1e-6f); // pitch, 0 … 0.13
    EXPECT_NEAR(object.instance.rotation.y, 0.705f, 1e-6f);   // yaw, 0 … 3
    EXPECT_NEAR(object.instance.rotation.z, 0.04147f, 1e-6f); // roll, 0 … 0.13
    EXPECT_NEAR(object.instance.scale.x, 0.7045f, 1e-6f);     // 0.5 … 1, across
    EXPECT_NEAR(object.instance.scale.y, 0.69f, 1e-6f);       // 0.5 … 1.5, upward
    // The z scale repeats x: both come from the fourth draw, 0.5 + 0.409 × 0.5 = 0.7045, so five
    // draws are enough for six values.
    EXPECT_NEAR(object.instance.scale.z, 0.7045f, 1e-6f);
}
