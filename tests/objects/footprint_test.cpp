// Who holds the tiles where buildings are laid: a farmer's site asked again when it arrives, footprints
// taken and given back tile by tile. Small worlds on a flat map with no meshes, run in frames of a side's
// game time as a match runs them.
#include "flat_map.h"

#include <algorithm>
#include <functional>

namespace
{
// A fresh flat 40 × 40 map with two empty sides, for tables that need one world per case.
struct WORLD
{
    WORLD() { MakePlain(terrain, 40, 40); }
    void Frame()
    {
        red.Update(0.05f);
        blue.Update(0.05f);
    }
    // Frames until done holds or seconds of game time have passed; whether done held.
    bool RunUntil(float seconds, const std::function<bool()>& done)
    {
        for (int frame = 0; frame < int(seconds / 0.05f); ++frame)
        {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    int32_t Buildings(const PLAYER& side) const
    {
        return int32_t(std::count_if(side.objects.begin(), side.objects.end(),
                                     [](const auto& o) { return o->isBuilding; }));
    }

    TERRAIN terrain; // before the sides, so their objects go first
    PLAYER red{0, {1, 0, 0, 1}, &terrain, nullptr}, blue{1, {0, 0, 1, 1}, &terrain, nullptr};
};

UNIT& Unit(PLAYER& side, int32_t type, int32_t x, int32_t y)
{
    return static_cast<UNIT&>(*side.AddObject(type, x, y, false, false));
}
BUILDING& Building(PLAYER& side, int32_t type, int32_t x, int32_t y, bool finished = true)
{
    return static_cast<BUILDING&>(*side.AddObject(type, x, y, true, finished));
}
// Does object hold every tile of its footprint, none of them walkable?
bool HoldsFootprint(TERRAIN& terrain, const MAPOBJECT& object)
{
    TILE_RECT area = object.GetArea(0);
    for (int32_t y = area.top; y <= area.bottom; ++y)
        for (int32_t x = area.left; x <= area.right; ++x)
            if (terrain.GetTile(x, y)->occupant != &object || terrain.GetTile(x, y)->walkable) return false;
    return true;
}
} // namespace

TEST(Footprints, TwoFarmersSentToOverlappingSitesLayOneBuildingAndTheOtherPaysNothing)
{
    WORLD world;
    // Both sites are free when ordered; the barracks (19 … 21 × 8 … 12) and the townhall (17 … 21 × 12 …
    // 14) would share row 12. The barracks' farmer is two steps from its site, the townhall's far off.
    ASSERT_TRUE(CanPlaceBuilding(BARRACKS, 19, 8, &world.terrain));
    ASSERT_TRUE(CanPlaceBuilding(TOWNHALL, 17, 12, &world.terrain));
    UNIT& a = Unit(world.red, FARMER, 20, 6);
    UNIT& b = Unit(world.blue, FARMER, 32, 13);
    world.red.resources = 20, world.blue.resources = 25;
    a.Build(BARRACKS, 19, 8);
    b.Build(TOWNHALL, 17, 12);
    ASSERT_TRUE(
        world.RunUntil(60, [&] { return a.state != UNIT::GoingToBuild && b.state != UNIT::GoingToBuild; }));
    ASSERT_EQ(world.Buildings(world.red), 1);
    const auto& barracks = static_cast<const BUILDING&>(*world.red.objects[0]);

    EXPECT_EQ(world.Buildings(world.blue), 0);
    EXPECT_EQ(b.state, UNIT::Idle);
    EXPECT_GE(world.blue.resources, 25.0f); // unpaid, and grown since
    // Whatever the townhall's farmer laid goes again; the barracks keeps every tile.
    for (const auto& object : world.blue.objects)
        if (object->isBuilding) object->TakeDamage(100000, nullptr);
    EXPECT_FALSE(world.terrain.GetTile(20, 12)->walkable);
    EXPECT_EQ(world.terrain.GetTile(20, 12)->occupant, &barracks);
    EXPECT_TRUE(HoldsFootprint(world.terrain, barracks));
}

TEST(Footprints, AFarmerLaysItsBuildingOnlyWhereTheSiteCanStillBeLaidWhenItArrives)
{
    // The farmer is sent from (15, 25) to a site that is free when ordered; meanwhile something changes.
    struct CASE
    {
        const char* what;
        int32_t type;
        MAP_POINT site;
        std::function<void(WORLD&)> meanwhile;
        bool laid;
    };
    const CASE cases[] = {
        {"a barracks laid over the townhall's last row",
         TOWNHALL,
         {17, 12},
         [](WORLD& w) { Building(w.blue, BARRACKS, 19, 8, false); },
         false},
        {"a tower one tile beside",
         TOWER,
         {14, 10},
         [](WORLD& w) { Building(w.blue, TOWER, 10, 10); },
         false},
        {"a tower inside the footprint grown by two",
         TOWER,
         {15, 15},
         [](WORLD& w) { Building(w.red, TOWER, 19, 17); },
         false},
        {"a tower two tiles beside",
         TOWER,
         {15, 10},
         [](WORLD& w) { Building(w.blue, TOWER, 10, 10); },
         true},
        {"rock in the footprint",
         TOWER,
         {15, 15},
         [](WORLD& w) { w.terrain.GetTile(16, 16)->walkable = 0; },
         false},
        {"rough ground beside it",
         TOWER,
         {15, 15},
         [](WORLD& w) { w.terrain.GetTile(13, 13)->groundType = 1; },
         false},
        {"another farmer standing on the site",
         TOWER,
         {15, 15},
         [](WORLD& w) { Unit(w.red, FARMER, 16, 16); },
         true},
        {"nothing", TOWNHALL, {17, 12}, [](WORLD&) {}, true},
    };
    for (const CASE& c : cases)
    {
        WORLD world;
        ASSERT_TRUE(CanPlaceBuilding(c.type, c.site.x, c.site.y, &world.terrain)) << c.what;
        UNIT& farmer = Unit(world.red, FARMER, 15, 25);
        world.red.resources = 30;
        farmer.Build(c.type, c.site.x, c.site.y);
        const int32_t before = world.Buildings(world.red) + world.Buildings(world.blue);
        c.meanwhile(world);
        const int32_t others = world.Buildings(world.red) + world.Buildings(world.blue) - before;
        ASSERT_TRUE(world.RunUntil(60, [&] { return farmer.state != UNIT::GoingToBuild; })) << c.what;
        EXPECT_EQ(world.Buildings(world.red) + world.Buildings(world.blue) - others, c.laid ? 1 : 0)
            << c.what;
        if (c.laid) continue;
        EXPECT_EQ(farmer.state, UNIT::Idle) << c.what;
        EXPECT_GE(world.red.resources, 30.0f) << c.what; // nothing paid
        for (PLAYER* side : {&world.red, &world.blue})
            for (const auto& object : side->objects)
                EXPECT_TRUE(!object->isBuilding || HoldsFootprint(world.terrain, *object)) << c.what;
    }
}

TEST(Footprints, ABuildingTakesAndGivesBackOnlyTheTilesThatAreItsOwn)
{
    // Laid straight onto the map, past the placement test: the townhall's row 12 overlaps the barracks.
    WORLD world;
    BUILDING& barracks = Building(world.red, BARRACKS, 19, 8);
    UNIT& soldier = Unit(world.blue, SOLDIER, 17, 13);
    BUILDING& townhall = Building(world.blue, TOWNHALL, 17, 12);
    EXPECT_EQ(world.terrain.GetTile(20, 12)->occupant, &barracks);
    EXPECT_EQ(world.terrain.GetTile(17, 13)->occupant, &townhall); // a unit's tile is taken; it moves off
    EXPECT_TRUE(HoldsFootprint(world.terrain, barracks));
    world.Frame();
    EXPECT_EQ(world.terrain.GetTile(soldier.tile.x, soldier.tile.y)->occupant, &soldier);

    townhall.TakeDamage(100000, nullptr);
    EXPECT_FALSE(world.terrain.GetTile(20, 12)->walkable);
    EXPECT_EQ(world.terrain.GetTile(20, 12)->occupant, &barracks);
    for (MAP_POINT freed : {MAP_POINT{17, 12}, {18, 14}, {21, 13}})
    {
        EXPECT_TRUE(world.terrain.GetTile(freed.x, freed.y)->walkable) << freed.x << ", " << freed.y;
        EXPECT_EQ(world.terrain.GetTile(freed.x, freed.y)->occupant, nullptr) << freed.x << ", " << freed.y;
    }
    EXPECT_EQ(world.terrain.GetTile(soldier.tile.x, soldier.tile.y)->occupant, &soldier);

    barracks.TakeDamage(100000, nullptr);
    EXPECT_TRUE(world.terrain.GetTile(20, 12)->walkable);
    EXPECT_EQ(world.terrain.GetTile(20, 12)->occupant, nullptr);
}

TEST(Footprints, OfTwoFarmersSentToOneSiteTheSecondGivesUpWhenTheFirstHasLaidIt)
{
    WORLD world;
    UNIT& first = Unit(world.red, FARMER, 16, 12);
    UNIT& second = Unit(world.red, FARMER, 30, 30);
    world.red.resources = 60;
    first.Build(TOWER, 15, 15);
    second.Build(TOWER, 15, 15);
    world.RunUntil(120, [] { return false; });
    EXPECT_EQ(world.Buildings(world.red), 1);
    EXPECT_EQ(second.state, UNIT::Idle);
    EXPECT_FALSE(second.moving);
    // It stands where it gave up, and goes nowhere after.
    const MAP_POINT stood = second.tile;
    world.RunUntil(5, [] { return false; });
    EXPECT_EQ(second.tile, stood);
    EXPECT_EQ(world.terrain.GetTile(stood.x, stood.y)->occupant, &second);
}

TEST(Footprints, AUnitTheBuildingLeavesWithoutATileFindsOneAtItsNextUpdateAndStaysThere)
{
    struct CASE
    {
        const char* what;
        std::function<void(WORLD&)> setUp; // ends with the tower laid over (10 … 12 × 10 … 12)
    };
    const CASE cases[] = {
        {"the middle of a crowd that fills the two rings around it",
         [](WORLD& w)
         {
             for (int32_t y = 9; y <= 13; ++y)
                 for (int32_t x = 9; x <= 13; ++x)
                     Unit(w.red, SOLDIER, x, y);
             Building(w.red, TOWER, 10, 10);
         }},
        {"a paused unit",
         [](WORLD& w)
         {
             Unit(w.red, SOLDIER, 11, 11).Pause(5);
             Building(w.red, TOWER, 10, 10);
         }},
        {"a unit whose building went again before it moved off",
         [](WORLD& w)
         {
             Unit(w.red, SOLDIER, 11, 11);
             Building(w.red, TOWER, 10, 10).TakeDamage(100000, nullptr);
         }},
    };
    for (const CASE& c : cases)
    {
        WORLD world;
        c.setUp(world);
        world.Frame();
        for (const auto& object : world.red.objects)
        {
            if (object->isBuilding) continue;
            const MAP_TILE* standing = world.terrain.GetTile(object->tile.x, object->tile.y);
            EXPECT_TRUE(standing->walkable) << c.what;
            EXPECT_EQ(standing->occupant, object.get()) << c.what; // so enemies' searches see it
        }
        // Everyone stands: nothing keeps the fog of war to be recomputed.
        world.terrain.fogDirty = 0;
        world.Frame();
        EXPECT_EQ(world.terrain.fogDirty, 0) << c.what;
    }
}
