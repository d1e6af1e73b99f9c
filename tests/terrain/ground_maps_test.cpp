#include "plain.h"
#include "reference.h"

#include "terrain/ground_maps.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// The caster's light map of terrain, a row at a time as the generator asks for it.
std::vector<uint8_t> CastShadows(const TERRAIN& terrain)
{
    std::vector<uint8_t> light(128 * 128, LIGHT_SUN);
    SHADOW_CASTER caster(terrain);
    for (int32_t c = 0; c < 128; ++c)
        caster.ShadeRow(c, &light[c * 128]);
    return light;
}
} // namespace

TEST(AlphaMap, WeighsTheGroundsAroundEachPixelAndBlendsOnlyAtBorders)
{
    TERRAIN plain;
    MakePlain(plain, 150, 150);
    std::vector<uint8_t> blue;
    for (int i = 0; i < 128 * 128; ++i)
        blue.insert(blue.end(), {255, 0, 0, 0});
    EXPECT_EQ(ComputeAlphaMap(plain), blue);

    TERRAIN hills;
    GenerateTestMap(hills, 21, 150, 150, 15);
    std::vector<uint8_t> bytes = ComputeAlphaMap(hills);
    int blended = 0;
    for (int32_t i = 0; i < 128; ++i)
        for (int32_t j = 0; j < 128; ++j)
        {
            const uint8_t* pixel = &bytes[(i * 128 + j) * 4];
            ASSERT_EQ(pixel[0] + pixel[1] + pixel[2], 255) << j << ", " << i;
            ASSERT_EQ(pixel[3], 0);
            // the grounds of the tiles within two of the pixel's map point
            bool near[3] = {};
            const int32_t x = j * 150 / 128, y = i * 150 / 128;
            for (int32_t dy = -2; dy <= 2; ++dy)
                for (int32_t dx = -2; dx <= 2; ++dx)
                    if (const MAP_TILE* tile = hills.GetTile(x + dx, y + dy)) near[tile->groundType] = true;
            for (int32_t t = 0; t < 3; ++t)
            {
                if (!near[t])
                {
                    EXPECT_EQ(pixel[t], 0) << j << ", " << i << ": ground " << t << " from nowhere";
                }
                if (near[t] && !near[(t + 1) % 3] && !near[(t + 2) % 3])
                {
                    EXPECT_EQ(pixel[t], 255) << j << ", " << i;
                }
            }
            blended += pixel[0] != 255 && pixel[1] != 255 && pixel[2] != 255;
        }
    EXPECT_GT(blended, 100); // the borders fade instead of stepping from one ground to the next
}

TEST(BlurLightMap, SpreadsAnIsolatedShadowToItsFourNeighboursAndKeepsTheBorder)
{
    std::vector<uint8_t> bytes(128 * 128, 255);
    bytes[40 * 128 + 60] = 128;
    bytes[0 * 128 + 5] = 128; // on the border
    BlurLightMap(bytes);
    EXPECT_EQ(bytes[40 * 128 + 60], 229);
    for (int32_t at : {39 * 128 + 60, 41 * 128 + 60, 40 * 128 + 59, 40 * 128 + 61})
        EXPECT_EQ(bytes[at], 229);
    for (int32_t at : {39 * 128 + 59, 41 * 128 + 61})
        EXPECT_EQ(bytes[at], 255);
    EXPECT_EQ(bytes[0 * 128 + 5], 128);
    EXPECT_EQ(bytes[1 * 128 + 5], 229); // an interior pixel reads its border neighbour
}

TEST(LightMap, AFlatMapIsAllSun)
{
    TERRAIN terrain;
    MakePlain(terrain, 150, 150);
    terrain.sunDirection = Vec3Normalize({1.0f, 0.6f, 0.5f});
    terrain.BuildPatches(15);
    terrain.BuildLightMap();
    EXPECT_EQ(terrain.lightBytes, std::vector<uint8_t>(128 * 128, 255));
}

// The ray walk against the literal cast at every patch box and surface: a full-size map, and smaller and
// oblong ones (where a light-map pixel is smaller than a tile, and the two axes scale differently) that
// keep the literal cast affordable under the sanitizers.
TEST(LightMap, CastsTheSameShadowsAsTheLiteralRayTests)
{
    const struct
    {
        uint32_t seed;
        int32_t columns, rows, patches;
    } maps[] = {{31, 150, 150, 15}, {32, 80, 80, 8}, {33, 100, 70, 7}, {34, 60, 60, 6}};
    for (const auto& m : maps)
    {
        TERRAIN terrain;
        GenerateTestMap(terrain, m.seed, m.columns, m.rows, m.patches);
        std::vector<uint8_t> expected = ReferenceShadows(terrain);
        const std::vector<uint8_t> actual = CastShadows(terrain);
        const auto shadowed = std::count(expected.begin(), expected.end(), LIGHT_SHADOW);
        EXPECT_GT(shadowed, 100) << m.seed; // hills do cast shadows here
        ASSERT_EQ(actual, expected) << m.seed;

        for (int k = 0; k < 3; ++k)
            BlurLightMap(expected);
        EXPECT_EQ(terrain.lightBytes, expected) << m.seed;
    }
}

// The walk stops early by the band of lines a ray keeps to over the map, whichever way the sun crosses the
// rows: toward lower or higher rows, along them, steeply across them (bands wider than a row); and a sun
// behind the lower columns, where the walk goes to the end.
TEST(LightMap, CastsTheSameShadowsAsTheLiteralRayTestsUnderOtherSuns)
{
    TERRAIN terrain;
    GenerateTestMap(terrain, 34, 60, 60, 6);
    const VECTOR3 suns[] = {{1.0f, 0.6f, -0.5f},
                            {1.0f, 0.3f, 0.0f},
                            {0.3f, 0.4f, 1.0f},
                            {0.2f, 0.3f, -1.0f},
                            {-1.0f, 0.5f, 0.3f}};
    for (const VECTOR3& sun : suns)
    {
        terrain.sunDirection = Vec3Normalize(sun);
        std::vector<uint8_t> expected = ReferenceShadows(terrain);
        const std::vector<uint8_t> actual = CastShadows(terrain);
        const auto shadowed = std::count(expected.begin(), expected.end(), LIGHT_SHADOW);
        EXPECT_GT(shadowed, 100) << sun.x << ", " << sun.y << ", " << sun.z;
        EXPECT_EQ(actual, expected) << sun.x << ", " << sun.y << ", " << sun.z;
    }
}
