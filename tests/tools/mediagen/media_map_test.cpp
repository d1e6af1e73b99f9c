// The mask picture makes maps the game can be played on: generated through the terrain code with it, every
// start tile has flat grass nearby with room for each of the three buildings (the computer player's site
// search), the four bases reach each other through the passes, and snowy heights stand between them.
#include "media_folder.h"

#include "platform/headless/headless_device.h"
#include "platform/random.h"
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{

class MEDIA_MAP_TEST : public MEDIA_TEST
{
};

// Can a building of sizeX × sizeY tiles beyond its origin stand at (x, y): its footprint grown by two
// tiles on every side all walkable grass inside the map.
bool CanPlace(const TERRAIN& terrain, int x, int y, int sizeX, int sizeY)
{
    for (int j = y - 2; j <= y + sizeY + 2; ++j)
        for (int i = x - 2; i <= x + sizeX + 2; ++i)
        {
            const MAP_TILE* tile = terrain.IsInside(i, j) ? terrain.GetTile(i, j) : nullptr;
            if (!tile || tile->groundType != 0 || !tile->walkable) return false;
        }
    return true;
}

// The site search's square rings of radius 0 … 29 around the start.
bool HasSite(const TERRAIN& terrain, int cx, int cy, int sizeX, int sizeY)
{
    for (int r = 0; r < 30; ++r)
        for (int j = cy - r; j <= cy + r; ++j)
            for (int i = cx - r; i <= cx + r; ++i)
                if ((std::abs(i - cx) == r || std::abs(j - cy) == r) && CanPlace(terrain, i, j, sizeX, sizeY))
                    return true;
    return false;
}

// Connected-area label of the walkable tile nearest to (x, y).
int Region(const TERRAIN& terrain, int x, int y)
{
    for (int r = 0; r < 4; ++r)
        for (int j = y - r; j <= y + r; ++j)
            for (int i = x - r; i <= x + r; ++i)
                if (const MAP_TILE* tile = terrain.IsInside(i, j) ? terrain.GetTile(i, j) : nullptr;
                    tile && tile->walkable)
                    return tile->region;
    return -1;
}

TEST_F(MEDIA_MAP_TEST, StartsHaveBuildingSitesAndReachEachOtherPastSnowyHeights)
{
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    size_t snow = 0, blocked = 0, tiles = 0;
    for (uint32_t seed : {11u, 4242u, 1u, 5u})
    {
        TERRAIN terrain;
        SRand(seed);
        terrain.Init(device.get(), 150, 150);
        ASSERT_EQ(terrain.tiles.size(), 150u * 150u);
        const int starts[4][2] = {{30, 30}, {120, 30}, {30, 120}, {120, 120}};
        const int sizes[3][2] = {{4, 2}, {2, 4}, {2, 2}}; // townhall, barracks, tower
        for (const auto& s : starts)
        {
            for (const auto& size : sizes)
                EXPECT_TRUE(HasSite(terrain, s[0], s[1], size[0], size[1]))
                    << "seed " << seed << ", start " << s[0] << ", " << s[1] << ", size " << size[0] << " × "
                    << size[1];
            // a tree may stand on the start tile itself; the side starts on the nearest free one
            EXPECT_EQ(Region(terrain, s[0], s[1]), Region(terrain, starts[0][0], starts[0][1]))
                << "seed " << seed << ": start " << s[0] << ", " << s[1] << " is cut off";
        }
        for (const MAP_TILE& t : terrain.tiles)
        {
            snow += t.groundType == 2;
            blocked += !t.walkable;
        }
        tiles += terrain.tiles.size();
    }
    // how much snow a map gets depends on its noise; over a few maps the heights carry a fair share
    EXPECT_GT(snow, tiles / 50);
    EXPECT_LT(blocked, tiles / 2);
}

const int starts[4][2] = {{30, 30}, {120, 30}, {30, 120}, {120, 120}};

// What a map built from one seed offers the four sides.
struct MAP_SHAPE
{
    float blockedShare = 0;   // unwalkable tiles over all tiles
    bool flatBases = true;    // every start has its 17 × 17 square of grass at height 0
    bool connected = true;    // every start reaches every other over walkable tiles
    bool hillsBetween = true; // the way between any two starts crosses a hill or rock
};

// The tiles between starts a and b: the band as wide as a base (eight tiles either side) along the
// straight way, without the bases' own squares.
std::vector<int> Way(const int a[2], const int b[2])
{
    std::vector<int> way;
    const float dx = float(b[0] - a[0]), dy = float(b[1] - a[1]);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x)
        {
            float t = std::clamp(((x - a[0]) * dx + (y - a[1]) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            bool inBase =
                std::any_of(std::begin(starts), std::end(starts),
                            [&](const int* s) { return std::abs(x - s[0]) <= 8 && std::abs(y - s[1]) <= 8; });
            if (std::hypot(x - a[0] - t * dx, y - a[1] - t * dy) <= 8.0f && !inBase)
                way.push_back(x + y * 150);
        }
    return way;
}

MAP_SHAPE ShapeOf(const TERRAIN& terrain, const std::vector<std::vector<int>>& ways)
{
    MAP_SHAPE shape;
    size_t blocked = 0;
    for (const MAP_TILE& tile : terrain.tiles)
        blocked += !tile.walkable;
    shape.blockedShare = float(blocked) / float(terrain.tiles.size());
    for (const auto& s : starts)
    {
        for (int y = s[1] - 8; y <= s[1] + 8; ++y)
            for (int x = s[0] - 8; x <= s[0] + 8; ++x)
                shape.flatBases &=
                    terrain.GetTile(x, y)->groundType == 0 && terrain.GetTile(x, y)->height == 0;
        shape.connected &= Region(terrain, s[0], s[1]) == Region(terrain, starts[0][0], starts[0][1]);
    }
    // Hill or rock is raised ground or ground too steep to walk; a tree blocks its tile but is neither.
    // A marching side does not keep to the exact line, so the whole band counts, and a hill means a
    // few tiles of it, not one bump.
    std::vector<uint8_t> tree(terrain.tiles.size(), 0);
    for (const TERRAIN_OBJECT& object : terrain.terrainObjects)
        tree[object.x + object.y * 150] |= object.meshIndex == 0;
    for (const std::vector<int>& way : ways)
    {
        int rough = 0;
        for (int i : way)
            rough += terrain.tiles[i].groundType != 0 || (!terrain.tiles[i].walkable && !tree[i]);
        shape.hillsBetween &= rough >= 20;
    }
    return shape;
}

// Over many seeds: the bases always stay flat and joined (the roads of the mask see to that), and most
// maps put hills or rock between every two bases with a playable share of impassable ground. Not all
// of them can: the mask can only lower the noise, so a band the noise leaves flat, as over most of seed
// 45, stays flat under any mask; even an all-white mask gives only 70 of these seeds a hill in all six
// bands. Only the ground of each map is generated, as a match draws it, without meshes and pictures.
TEST_F(MEDIA_MAP_TEST, OverManySeedsBasesStayFlatAndJoinedWithHillsBetweenThem)
{
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    std::vector<uint8_t> levels;
    ASSERT_TRUE(LoadLevels(*device, "Media/heightmaps/hm.jpg", 150, 150, levels));
    HEIGHTMAP mask(150, 150, 2.0f);
    mask.LoadFromLevels(levels.data(), 150);
    auto ground = [&](TERRAIN& terrain, uint32_t seed)
    {
        terrain.columns = terrain.rows = 150;
        terrain.tiles.assign(150 * 150, MAP_TILE{});
        SRand(seed);
        terrain.GenerateGround(mask);
    };
    {
        TERRAIN match, alone;
        SRand(1);
        match.Init(device.get(), 150, 150);
        ground(alone, 1);
        ASSERT_EQ(alone.heightmap->heights, match.heightmap->heights); // the very map of a match
    }
    std::vector<std::vector<int>> ways;
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            ways.push_back(Way(starts[a], starts[b]));
    int shaped = 0;
    for (uint32_t seed = 1; seed <= 100; ++seed)
    {
        TERRAIN terrain;
        ground(terrain, seed);
        const MAP_SHAPE shape = ShapeOf(terrain, ways);
        EXPECT_TRUE(shape.flatBases) << "seed " << seed;
        EXPECT_TRUE(shape.connected) << "seed " << seed;
        shaped += shape.hillsBetween && shape.blockedShare >= 0.08f && shape.blockedShare <= 0.30f;
    }
    EXPECT_GE(shaped, 59);
}

} // namespace
