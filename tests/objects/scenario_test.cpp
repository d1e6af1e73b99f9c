// Small matches on a flat 40 × 40 map with the real unit and building meshes: frames run as the game runs
// them (effects on real time, the sides on twice that), and each scenario checks where it ends. Nothing is
// drawn, so these also show that what the animation decides (sinking, removal) happens unseen.
#include "flat_map.h"
#include "object_meshes.h"

#include "mesh/skinned_mesh.h"
#include "platform/headless/headless_device.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace
{
DEVICE* SharedDevice()
{
    static std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    return device.get();
}

class Scenario : public FLAT_MAP
{
  protected:
    Scenario() : FLAT_MAP(40, SharedDevice()) {}

    static void SetUpTestSuite() { LoadObjectMeshes(SharedDevice(), VARDEK_BIN_DIR); }
    static void TearDownTestSuite() { ReleaseObjectMeshes(); }

    // One frame: the effect list on real time, then each side on game time, which gives its objects
    // their decision turns; a side left out of thinking never reaches its next turn.
    void Frame()
    {
        constexpr float elapsed = 0.025f;
        UpdateEffects(effectList, elapsed);
        for (PLAYER* side : {&red, &blue})
        {
            if (std::find(thinking.begin(), thinking.end(), side) == thinking.end()) side->thinkTimer = 1e9f;
            side->Update(2 * elapsed);
        }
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
    void Run(float seconds)
    {
        RunUntil(seconds, [] { return false; });
    }
    static bool Inside(const TILE_RECT& r, MAP_POINT p)
    {
        return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
    }
    // Every living unit holds its own tile, and nothing else holds a unit that is not there.
    void ExpectOccupancy()
    {
        for (PLAYER* side : {&red, &blue})
            for (const auto& object : side->objects)
            {
                if (!object->isBuilding && !object->dead)
                {
                    EXPECT_EQ(OccupantOf(object->tile.x, object->tile.y), object.get()) << object->name;
                }
            }
        for (const MAP_TILE& t : terrain.tiles)
        {
            if (t.occupant && !t.occupant->isBuilding)
            {
                EXPECT_EQ(t.occupant->tile, (MAP_POINT{t.x, t.y}));
            }
        }
    }

    std::vector<PLAYER*> thinking{&red, &blue};
};
} // namespace

TEST_F(Scenario, TwoUnitsMeetingHeadOnGetPastEachOther)
{
    UNIT& farmer = Unit(red, FARMER, 5, 10);
    UNIT& soldier = Unit(red, SOLDIER, 15, 10);
    farmer.MoveTo(15, 10, false, true, UNIT::Moving);
    soldier.MoveTo(5, 10, false, true, UNIT::Moving);
    EXPECT_TRUE(RunUntil(60,
                         [&] {
                             return farmer.tile == MAP_POINT{15, 10} && soldier.tile == MAP_POINT{5, 10};
                         }));
    Run(2);
    EXPECT_EQ(farmer.state, UNIT::Idle);
    EXPECT_EQ(soldier.state, UNIT::Idle);
    EXPECT_FALSE(farmer.moving);
    ExpectOccupancy();
}

// A road one tile wide along row 10 with a farmer standing on it: nothing walks past him. Each walker
// that reaches him must give up and stand, not stay on the move asking for paths every frame while the
// one behind waits on it as on a walker.
TEST_F(Scenario, WalkersStoppedOnARoadByAStandingUnitStandAndGoIdle)
{
    for (int32_t x = 2; x <= 30; ++x)
        for (int32_t y : {9, 11})
            terrain.GetTile(x, y)->walkable = 0;
    const TILE_RECT walls{1, 8, 31, 12};
    terrain.Relink(&walls);
    Unit(red, FARMER, 16, 10);
    UNIT& first = Unit(red, SOLDIER, 8, 10);
    UNIT& second = Unit(red, SOLDIER, 6, 10);
    for (UNIT* walker : {&first, &second})
        walker->MoveTo(25, 10, false, true, UNIT::Moving);
    EXPECT_TRUE(RunUntil(60, [&] { return first.state == UNIT::Idle && second.state == UNIT::Idle; }))
        << "the first walker is " << (first.moving ? "still moving" : "standing") << " on (" << first.tile.x
        << ", " << first.tile.y << ") in state " << first.state << ", the second in state " << second.state;
    EXPECT_EQ(first.tile, (MAP_POINT{15, 10}));
    EXPECT_EQ(second.tile, (MAP_POINT{14, 10}));
    Run(10); // they stay put
    EXPECT_FALSE(first.moving);
    EXPECT_FALSE(second.moving);
    EXPECT_EQ(first.tile, (MAP_POINT{15, 10}));
    ExpectOccupancy();
}

TEST_F(Scenario, ASoldierChasesAndKillsAFarmerGrowsAndTheUnseenBodySinksAndIsRemoved)
{
    UNIT& soldier = Unit(red, SOLDIER, 5, 5);
    UNIT& farmer = Unit(blue, FARMER, 14, 8);
    OBJECT_REF victim = farmer.Ref();
    soldier.Attack(&farmer);
    EXPECT_EQ(soldier.state, UNIT::Chasing);
    ASSERT_TRUE(RunUntil(120, [&] { return farmer.dead; }));
    EXPECT_EQ(soldier.maxHitPoints, 200);
    EXPECT_EQ(soldier.damage, 32);
    EXPECT_GT(soldier.hitPoints, 100);
    EXPECT_EQ(OccupantOf(farmer.tile.x, farmer.tile.y), nullptr);
    EXPECT_LE(TileDistance(soldier.tile, farmer.tile.x, farmer.tile.y), 1.5f);

    // The death plays and the body sinks three units without ever being drawn, then its side deletes it
    // and the soldier, whose target it was, goes idle.
    EXPECT_TRUE(RunUntil(200, [&] { return blue.objects.empty(); }));
    EXPECT_TRUE(victim.expired());
    Run(1);
    EXPECT_EQ(soldier.state, UNIT::Idle);
    ExpectOccupancy();
}

TEST_F(Scenario, AMagicianKillsASoldierWithFireballsFromFourTilesAway)
{
    thinking = {&red}; // the soldier stands and takes it
    UNIT& magician = Unit(red, MAGICIAN, 5, 10);
    UNIT& soldier = Unit(blue, SOLDIER, 9, 10);
    magician.Attack(&soldier);
    EXPECT_EQ(magician.state, UNIT::Attacking);
    int fireballs = 0, hits = 0, hitPoints = soldier.hitPoints;
    ASSERT_TRUE(RunUntil(300,
                         [&]
                         {
                             for (const auto& effect : effectList)
                                 fireballs +=
                                     dynamic_cast<EFFECT_FIREBALL*>(effect.get()) && effect->age == 0.0f;
                             if (soldier.hitPoints != hitPoints)
                             {
                                 EXPECT_EQ(hitPoints - soldier.hitPoints, std::min(8, hitPoints));
                                 hitPoints = soldier.hitPoints;
                                 ++hits;
                             }
                             return soldier.dead;
                         }));
    EXPECT_EQ(magician.tile, (MAP_POINT{5, 10}));
    EXPECT_EQ(hits, 23); // ceil(180 / 8), each ball dealing its damage once
    EXPECT_GE(fireballs, 23);
    EXPECT_LE(fireballs, 24); // the next may be on its way already; it fades out
    EXPECT_EQ(magician.attackRange, 7);
    EXPECT_EQ(magician.damage, 13);
    EXPECT_TRUE(RunUntil(10, [] { return effectList.empty(); }));
}

TEST_F(Scenario, AFarmerLaysATownhallWaitsInsideComesOutAndTheTownhallTrainsAFarmer)
{
    UNIT& farmer = Unit(red, FARMER, 5, 5);
    red.resources = 25;
    farmer.Build(TOWNHALL, 10, 10);
    ASSERT_TRUE(RunUntil(30, [&] { return red.objects.size() == 1 && red.objects[0]->isBuilding; }));
    auto& townhall = static_cast<BUILDING&>(*red.objects[0]);
    EXPECT_LT(red.resources, 5.0f); // paid 25, and what grew on the way
    EXPECT_EQ(townhall.target.lock().get(), &farmer);
    EXPECT_LT(townhall.progress, 1.0f);
    const TILE_RECT footprint = townhall.GetArea(0);
    EXPECT_TRUE(Inside(footprint, farmer.tile));

    ASSERT_TRUE(RunUntil(21, [&] { return red.objects.size() == 2; }));
    EXPECT_EQ(townhall.progress, 1.0f);
    EXPECT_EQ(red.objects[1].get(), &farmer);
    EXPECT_TRUE(townhall.target.expired());
    EXPECT_FALSE(Inside(footprint, farmer.tile));
    for (int32_t y = footprint.top; y <= footprint.bottom; ++y)
        for (int32_t x = footprint.left; x <= footprint.right; ++x)
            EXPECT_EQ(OccupantOf(x, y), &townhall) << x << ", " << y;

    red.resources = 7;
    townhall.Train(FARMER);
    ASSERT_TRUE(townhall.training);
    ASSERT_TRUE(RunUntil(16, [&] { return red.objects.size() == 3; }));
    MAPOBJECT& trained = *red.objects[2];
    EXPECT_EQ(trained.name, "Farmer");
    // It is already on its first step, which began on the tile it was made on.
    auto& walker = static_cast<UNIT&>(trained);
    EXPECT_TRUE(walker.moving);
    MAP_POINT spawn{int32_t(walker.stepFrom.x), int32_t(-walker.stepFrom.z)};
    Run(5);
    EXPECT_FALSE(walker.moving);
    EXPECT_EQ(walker.worldPos.x, float(walker.tile.x));
    EXPECT_FALSE(trained.tile == spawn);
    EXPECT_FALSE(Inside(footprint, trained.tile));
    ExpectOccupancy();
}

TEST_F(Scenario, AFarmerInsideABuildingDestroyedBeforeItIsFinishedIsFreedWithIt)
{
    UNIT& farmer = Unit(red, FARMER, 9, 9);
    red.resources = 30;
    farmer.Build(TOWER, 10, 10);
    OBJECT_REF builder = farmer.Ref();
    ASSERT_TRUE(RunUntil(10, [&] { return red.objects.size() == 1 && red.objects[0]->isBuilding; }));
    EXPECT_FALSE(builder.expired());
    red.objects[0]->TakeDamage(750, nullptr);
    EXPECT_TRUE(builder.expired());
    EXPECT_TRUE(RunUntil(12, [&] { return red.objects.empty(); }));
    EXPECT_TRUE(terrain.GetTile(11, 11)->walkable);
}

TEST_F(Scenario, ABuildingBurnsAtThreeThresholdsSinksAndIsRemovedWhileAFireballStillFliesAtIt)
{
    UNIT& soldier = Unit(red, SOLDIER, 19, 19);
    BUILDING& barracks = Building(blue, BARRACKS, 20, 20);
    const float ground = barracks.worldPos.y;
    for (auto [to, fires] : {std::pair{330, 1u}, {200, 2u}, {100, 3u}})
    {
        barracks.TakeDamage(barracks.hitPoints - to, &soldier);
        EXPECT_EQ(barracks.fires.size(), fires);
    }
    Run(5);
    for (const auto& fire : barracks.fires)
        EXPECT_GT(fire->transform.scale.x, 1.0f); // grown while burning

    // A slow ball is on its way when the last blow falls; the ruin is deleted before it arrives.
    UNIT& magician = Unit(red, MAGICIAN, 5, 35);
    effectList.push_back(std::make_unique<EFFECT_FIREBALL>(SharedDevice(), &magician.launchPoint,
                                                           barracks.Ref(), magician.Ref()));
    static_cast<EFFECT_FIREBALL&>(*effectList.back()).speed = 0.5f;
    barracks.TakeDamage(100, &soldier);
    EXPECT_TRUE(barracks.dead);
    EXPECT_EQ(soldier.maxHitPoints, 220); // grown by a building kill
    for (int32_t y = 20; y <= 24; ++y)
        for (int32_t x = 20; x <= 22; ++x)
        {
            EXPECT_TRUE(terrain.GetTile(x, y)->walkable);
            EXPECT_EQ(OccupantOf(x, y), nullptr);
        }
    for (const auto& fire : barracks.fires)
        EXPECT_TRUE(fire->extinguishing);
    Run(9.9f);
    EXPECT_EQ(blue.objects.size(), 1u);
    EXPECT_LT(barracks.worldPos.y, ground - 9.0f);
    EXPECT_TRUE(RunUntil(1, [&] { return blue.objects.empty(); }));
    EXPECT_TRUE(RunUntil(5, [] { return effectList.empty(); }));
}

TEST_F(Scenario, UnitsStandingWhereABuildingIsLaidMoveOffAtTheirNextUpdate)
{
    UNIT& centre = Unit(red, FARMER, 12, 11);
    UNIT& corner = Unit(blue, SOLDIER, 10, 10);
    UNIT& body = Unit(blue, FARMER, 14, 12);
    body.TakeDamage(100, nullptr);
    BUILDING& townhall = Building(red, TOWNHALL, 10, 10);
    const TILE_RECT footprint = townhall.GetArea(0);
    EXPECT_EQ(OccupantOf(12, 11), &townhall);
    Frame();
    for (UNIT* unit : {&centre, &corner, &body})
    {
        EXPECT_FALSE(Inside(footprint, unit->tile)) << unit->name;
        EXPECT_TRUE(terrain.GetTile(unit->tile.x, unit->tile.y)->walkable);
        EXPECT_EQ(unit->worldPos.x, float(unit->tile.x));
    }
    EXPECT_EQ(OccupantOf(centre.tile.x, centre.tile.y), &centre);
    EXPECT_EQ(OccupantOf(corner.tile.x, corner.tile.y), &corner);
    EXPECT_EQ(OccupantOf(body.tile.x, body.tile.y), nullptr); // a dead unit holds no tile
    for (int32_t y = footprint.top; y <= footprint.bottom; ++y)
        for (int32_t x = footprint.left; x <= footprint.right; ++x)
            EXPECT_EQ(OccupantOf(x, y), &townhall) << x << ", " << y;
}

TEST_F(Scenario, TheAnimationAdvancesInUpdateAndDrawingOnlyPoses)
{
    UNIT& soldier = Unit(red, SOLDIER, 5, 5);
    ASSERT_NE(soldier.animController, nullptr);
    soldier.visible = true;
    soldier.Update(0.5f);
    soldier.Update(0.5f);
    double time = soldier.animController->GetTime();
    EXPECT_NEAR(time, 0.8 * 0.5 * 0.8, 1e-6); // the first update's share (0.8 · dt · speed)
    soldier.Render();
    soldier.Render();
    EXPECT_EQ(soldier.animController->GetTime(), time);
    soldier.Update(0.5f);
    EXPECT_GT(soldier.animController->GetTime(), time);
}
