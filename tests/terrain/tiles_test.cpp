#include "plain.h"
#include "reference.h"

#include "platform/random.h"

#include <gtest/gtest.h>

TEST(BuildTiles, GroundTypeFollowsTheHeightThresholds)
{
    const struct
    {
        float height;
        int32_t ground;
    } cases[] = {{0.0f, 0}, {0.29f, 0}, {0.3f, 1}, {6.99f, 1}, {7.0f, 2}, {20.0f, 2}};
    for (const auto& c : cases)
    {
        TERRAIN terrain;
        terrain.columns = terrain.rows = 1;
        terrain.heightmap = std::make_unique<HEIGHTMAP>(1, 1, 20.0f);
        terrain.heightmap->heights[0] = c.height;
        terrain.tiles.assign(1, MAP_TILE{});
        terrain.BuildTiles();
        EXPECT_EQ(terrain.tiles[0].groundType, c.ground) << c.height;
        EXPECT_EQ(terrain.tiles[0].cost, 0.1f); // a lone tile has no neighbours to be steep against
    }
}

TEST(BuildTiles, CostIsTheMeanSquaredRiseOverTheNeighboursInsideTheMap)
{
    TERRAIN terrain;
    MakePlain(terrain, 4, 4);
    terrain.heightmap = std::make_unique<HEIGHTMAP>(4, 4, 20.0f);
    terrain.heightmap->heights[0] = 0.6f; // corner (0, 0): three neighbours
    terrain.BuildTiles();
    EXPECT_FLOAT_EQ(terrain.GetTile(0, 0)->cost, 0.36f + 0.1f);     // 3 × 0.36 / 3
    EXPECT_FLOAT_EQ(terrain.GetTile(1, 0)->cost, 0.36f / 5 + 0.1f); // edge: 5 neighbours
    EXPECT_FLOAT_EQ(terrain.GetTile(1, 1)->cost, 0.36f / 8 + 0.1f); // inside: 8
    EXPECT_EQ(terrain.GetTile(0, 0)->walkable, 1);
    terrain.heightmap->heights[0] = 1.0f;
    terrain.BuildTiles();
    EXPECT_EQ(terrain.GetTile(0, 0)->cost, 1.0f);
    EXPECT_EQ(terrain.GetTile(0, 0)->walkable, 0);
}

TEST(BuildTiles, DiagonalLinksIgnoreTheTilesBesideThemAndAnIsolatedTileIsItsOwnRegion)
{
    TERRAIN terrain;
    MakePlain(terrain, 7, 7);
    // Block the eight tiles around (4, 4), and the two orthogonal tiles beside the diagonal (0, 0)-(1, 1).
    for (int k = 0; k < 8; ++k)
        terrain.GetTile(4 + NEIGHBOUR_DX[k], 4 + NEIGHBOUR_DY[k])->walkable = 0;
    terrain.GetTile(0, 1)->walkable = 0;
    terrain.GetTile(1, 0)->walkable = 0;
    TILE_RECT all{0, 0, 6, 6};
    terrain.Relink(&all);
    EXPECT_EQ(terrain.GetTile(0, 0)->neighbours[7], terrain.GetTile(1, 1));
    EXPECT_EQ(terrain.GetTile(0, 0)->region, 0);
    EXPECT_EQ(terrain.GetTile(1, 1)->region, 0);
    EXPECT_EQ(terrain.GetTile(4, 4)->region, 4 + 4 * 7);
    for (MAP_TILE* n : terrain.GetTile(4, 4)->neighbours)
        EXPECT_EQ(n, nullptr);
    EXPECT_EQ(terrain.GetTile(6, 6)->region, 0);
}

TEST(Relink, ABuildingAcrossTheMapSplitsTheRegionAndNothingPointsIntoIt)
{
    TERRAIN terrain;
    MAPOBJECT* building = StandIn(0);
    MakePlain(terrain, 12, 8);
    ASSERT_EQ(terrain.GetTile(0, 0)->region, terrain.GetTile(11, 7)->region);
    // A footprint three columns wide from the top row to the bottom row.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 5; x <= 7; ++x)
        {
            terrain.GetTile(x, y)->walkable = 0;
            terrain.GetTile(x, y)->occupant = building;
        }
    TILE_RECT grown{4, 0, 8, 7}; // footprint grown by one, clamped to the map
    terrain.Relink(&grown);
    EXPECT_NE(terrain.GetTile(0, 0)->region, terrain.GetTile(11, 7)->region);
    EXPECT_EQ(terrain.GetTile(0, 0)->region, 0);
    EXPECT_EQ(terrain.GetTile(11, 7)->region, 8);
    for (const MAP_TILE& tile : terrain.tiles)
    {
        if (!tile.walkable) continue;
        for (const MAP_TILE* n : tile.neighbours)
        {
            if (n)
            {
                EXPECT_TRUE(n->walkable) << tile.x << "," << tile.y;
            }
        }
    }
    EXPECT_TRUE(terrain.FindPath(0, 0, 11, 7, false, nullptr).empty());

    // Taking the building down joins the two halves again.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 5; x <= 7; ++x)
        {
            terrain.GetTile(x, y)->walkable = 1;
            terrain.GetTile(x, y)->occupant = nullptr;
        }
    terrain.Relink(&grown);
    EXPECT_EQ(terrain.GetTile(11, 7)->region, 0);
}

// The flood fill against the literal sweeps, on maps where labels travel differently: generated hills, one
// corridor winding through the whole map, and links left one-way by relinking only a changed tile.
TEST(ComputeRegions, GivesTheLabelsOfSweepsUntilNothingChanges)
{
    auto labels = [](const TERRAIN& terrain)
    {
        std::vector<int32_t> regions;
        for (const MAP_TILE& tile : terrain.tiles)
            regions.push_back(tile.region);
        return regions;
    };
    for (uint32_t seed : {11u, 12u, 13u})
    {
        TERRAIN terrain;
        GenerateTestMap(terrain, seed, 48, 48, 4);
        EXPECT_EQ(labels(terrain), ReferenceRegions(terrain)) << "seed " << seed;
    }

    TERRAIN winding;
    MakePlain(winding, 40, 40);
    for (int32_t y = 1; y < 40; y += 2)
        for (int32_t x = 0; x < 40; ++x)
            winding.GetTile(x, y)->walkable = x == (y % 4 == 1 ? 39 : 0);
    TILE_RECT all{0, 0, 39, 39};
    winding.Relink(&all);
    EXPECT_EQ(winding.GetTile(0, 38)->region, 0); // the far end of the corridor
    EXPECT_EQ(labels(winding), ReferenceRegions(winding));

    // A tile reopened with only itself relinked walks into the area around it, but nothing walks back:
    // the corner keeps its own label and the area takes the next smallest; the middle tile takes the area's.
    TERRAIN oneWay;
    MakePlain(oneWay, 6, 6);
    for (MAP_POINT p : {MAP_POINT{0, 0}, MAP_POINT{3, 3}})
    {
        oneWay.GetTile(p.x, p.y)->walkable = 0;
        TILE_RECT grown{p.x - 1, p.y - 1, p.x + 1, p.y + 1};
        oneWay.Relink(&grown);
        oneWay.GetTile(p.x, p.y)->walkable = 1;
        TILE_RECT only{p.x, p.y, p.x, p.y};
        oneWay.Relink(&only);
    }
    EXPECT_EQ(oneWay.GetTile(0, 0)->region, 0);
    EXPECT_EQ(oneWay.GetTile(3, 3)->region, 1);
    EXPECT_EQ(oneWay.GetTile(5, 5)->region, 1);
    EXPECT_EQ(labels(oneWay), ReferenceRegions(oneWay));
}

TEST(TileLookups, OutsideTheMapGiveNullAndTheOrigin)
{
    TERRAIN terrain;
    EXPECT_EQ(terrain.GetTile(0, 0), nullptr); // no grid yet
    MakePlain(terrain, 6, 4);
    EXPECT_EQ(terrain.GetTile(6, 0), nullptr);
    EXPECT_EQ(terrain.GetTile(0, 4), nullptr);
    EXPECT_EQ(terrain.TileToWorld(-1, 0), (VECTOR3{0, 0, 0}));
    terrain.GetTile(5, 3)->height = 2.5f;
    EXPECT_EQ(terrain.TileToWorld(5, 3), (VECTOR3{5, 2.5f, -3}));
    EXPECT_EQ(TERRAIN::ManhattanDistance(1, 7, 4, 3), 7.0f);
}

TEST(FindFreeTile, PrefersTheTileItselfThenTheNearestRingTileInCandidateOrder)
{
    TERRAIN terrain;
    MakePlain(terrain, 10, 10);
    EXPECT_EQ(terrain.FindFreeTile(5, 5, 0, 0), (MAP_POINT{5, 5}));

    terrain.GetTile(5, 5)->occupant = StandIn(0);
    // Ring 0 is the tile itself; in ring 1, (5, 4) is nearest to (5, 0).
    EXPECT_EQ(terrain.FindFreeTile(5, 5, 5, 0), (MAP_POINT{5, 4}));
    // (4, 4) and (4, 6) are equally far from (0, 5); the left column comes first, row by row.
    EXPECT_EQ(terrain.FindFreeTile(5, 5, 0, 5), (MAP_POINT{4, 5}));
    terrain.GetTile(4, 5)->occupant = StandIn(1);
    EXPECT_EQ(terrain.FindFreeTile(5, 5, 0, 5), (MAP_POINT{4, 4}));

    // Rings 1 and 2 full or outside the map: the tile itself comes back.
    for (int32_t y = 3; y <= 7; ++y)
        for (int32_t x = 3; x <= 7; ++x)
            terrain.GetTile(x, y)->occupant = StandIn(2);
    EXPECT_EQ(terrain.FindFreeTile(5, 5, 0, 0), (MAP_POINT{5, 5}));
    terrain.GetTile(7, 7)->occupant = nullptr;
    terrain.GetTile(7, 7)->walkable = 0; // free of units but not walkable
    EXPECT_EQ(terrain.FindFreeTile(5, 5, 0, 0), (MAP_POINT{5, 5}));
}

TEST(CanReach, FollowsFreeTilesNearbyAndLeavesFarGoalsToThePathSearch)
{
    TERRAIN terrain;
    MakePlain(terrain, 20, 20);
    SIGHTED unit{{2, 2}, 0};
    const MAPOBJECT* self = reinterpret_cast<const MAPOBJECT*>(&unit);
    EXPECT_TRUE(terrain.CanReachFrom(self, 2, 2, 5, 4));
    EXPECT_FALSE(terrain.CanReachFrom(nullptr, 2, 2, 5, 4));
    EXPECT_FALSE(terrain.CanReachFrom(self, 2, 2, 20, 4));

    // Ring the goal (8, 8) with other units: no way in from nearby.
    for (int k = 0; k < 8; ++k)
        terrain.GetTile(8 + NEIGHBOUR_DX[k], 8 + NEIGHBOUR_DY[k])->occupant = StandIn(1);
    EXPECT_FALSE(terrain.CanReachFrom(self, 5, 5, 8, 8));
    // A goal held by another unit passes the mark on to nobody, even to a unit right beside it; one held
    // by the unit itself does.
    terrain.GetTile(12, 12)->occupant = StandIn(2);
    EXPECT_FALSE(terrain.CanReachFrom(self, 11, 12, 12, 12));
    terrain.GetTile(12, 12)->occupant = const_cast<MAPOBJECT*>(self);
    EXPECT_TRUE(terrain.CanReachFrom(self, 11, 12, 12, 12));
    // A goal nine or more steps away is not tested at all.
    EXPECT_TRUE(terrain.CanReachFrom(self, 0, 0, 8, 8));
}

// On generated hillsides crowded with units, near goals of every shape of box, the unit's own tile
// among them, and units standing on their goals: the same answers as sweeping the box.
TEST(CanReach, GivesTheSweptAnswerOnCrowdedMaps)
{
    const int32_t size = 40;
    int reached = 0, refused = 0;
    for (uint32_t seed : {21u, 22u, 23u})
    {
        TERRAIN terrain;
        GenerateTestMap(terrain, seed, size, size, 5);
        SRand(seed);
        for (int u = 0; u < 500; ++u)
        {
            MAP_TILE* tile = terrain.GetTile(Rand() % size, Rand() % size);
            if (tile->walkable) tile->occupant = StandIn(u % 8);
        }
        for (int q = 0; q < 4000; ++q)
        {
            int32_t ux = Rand() % size, uy = Rand() % size;
            int32_t gx = ux + Rand() % 9 - 4, gy = uy + Rand() % 9 - 4;
            const MAPOBJECT* unit = StandIn(q % 8);
            bool expected = ReferenceCanReach(terrain, unit, ux, uy, gx, gy);
            ASSERT_EQ(terrain.CanReachFrom(unit, ux, uy, gx, gy), expected)
                << "seed " << seed << ": (" << ux << ", " << uy << ") to (" << gx << ", " << gy << ")";
            (expected ? reached : refused) += terrain.IsInside(gx, gy);
        }
    }
    EXPECT_GT(reached, 1000);
    EXPECT_GT(refused, 1000);
}

namespace
{
// The occupied tiles of a row span, as the scans for objects see them: the tiles named in column order.
std::vector<int32_t> OccupiedColumns(const TERRAIN& terrain, int32_t y, int32_t left, int32_t right)
{
    std::vector<int32_t> columns;
    terrain.ForEachOccupied(y, left, right, [&](const MAP_TILE& tile) { columns.push_back(tile.x); });
    return columns;
}
} // namespace

// A 150-tile row spans three words of bits: spans that start, end and cross at the word edges, tiles
// claimed and released, and occupants written by hand, which count once the grid is built again.
TEST(ForEachOccupied, NamesTheOccupiedTilesOfASpanInColumnOrderAcrossWordEdges)
{
    TERRAIN terrain;
    MakePlain(terrain, 150, 3);
    for (int32_t x : {0, 63, 64, 127, 128, 149})
        terrain.SetOccupant(*terrain.GetTile(x, 1), StandIn(x % 8));
    terrain.SetOccupant(*terrain.GetTile(70, 0), StandIn(1));
    struct CASE
    {
        int32_t left, right;
        std::vector<int32_t> columns;
    } cases[] = {{0, 149, {0, 63, 64, 127, 128, 149}},
                 {0, 0, {0}},
                 {1, 62, {}},
                 {63, 64, {63, 64}},
                 {64, 127, {64, 127}},
                 {65, 126, {}},
                 {127, 128, {127, 128}},
                 {129, 149, {149}},
                 {149, 149, {149}},
                 {5, 4, {}}};
    for (const CASE& c : cases)
        EXPECT_EQ(OccupiedColumns(terrain, 1, c.left, c.right), c.columns) << c.left << " … " << c.right;
    EXPECT_EQ(OccupiedColumns(terrain, 0, 0, 149), std::vector<int32_t>{70});
    EXPECT_TRUE(OccupiedColumns(terrain, 2, 0, 149).empty());

    terrain.SetOccupant(*terrain.GetTile(64, 1), nullptr);
    terrain.SetOccupant(*terrain.GetTile(149, 1), nullptr);
    EXPECT_EQ(OccupiedColumns(terrain, 1, 0, 149), (std::vector<int32_t>{0, 63, 127, 128}));

    terrain.GetTile(5, 2)->occupant = StandIn(3);
    EXPECT_TRUE(OccupiedColumns(terrain, 2, 0, 149).empty());
    terrain.BuildTiles();
    EXPECT_EQ(OccupiedColumns(terrain, 2, 0, 149), std::vector<int32_t>{5});
    EXPECT_EQ(OccupiedColumns(terrain, 1, 0, 149), (std::vector<int32_t>{0, 63, 127, 128}));
}
