// The map objects' figures: facing, footprints, enemy scans, free tiles, prices, the sight disc, growth on
// kills, healing, target choice, fires, training and placement. No meshes are loaded here.
#include "flat_map.h"

#include "platform/headless/headless_device.h"

#include <numbers>

namespace
{
// The fixture tests put units and buildings on a flat map, set their fields directly, call one
// method and compare the exact figures it leaves behind. GoogleTest builds a fresh fixture for
// each of them, but within a test the objects of earlier cases stay on the map. Loops over a table
// therefore shift x after each case, so that leftovers do not block tiles or get picked as
// targets. The price and sight disc tests need no map; the latter works on resource globals that
// it loads and releases itself.
constexpr float pi = std::numbers::pi_v<float>;

using Objects = FLAT_MAP;

// Edges are inclusive: a tower on 40 … 42 is three tiles wide, and a single tile has left equal to
// right.
struct RECT_CASE
{
    int32_t left, top, right, bottom;
};
void ExpectRect(const TILE_RECT& r, RECT_CASE e)
{
    EXPECT_EQ(r.left, e.left);
    EXPECT_EQ(r.top, e.top);
    EXPECT_EQ(r.right, e.right);
    EXPECT_EQ(r.bottom, e.bottom);
}
} // namespace

// Yaw 0 looks toward +y and grows toward -x, so (-1, 0) gives pi / 2 and (1, 0) gives -pi / 2.
TEST_F(Objects, FacingYawTurnsTowardEachOfTheEightNeighboursAndKeepsItsYawForTheSameTile)
{
    UNIT& unit = Unit(red, FARMER, 3, 3);
    // The start yaw is not zero, so that the {0, 0} case can tell a kept yaw from one reset to 0.
    unit.rotation = {0, 1.25f, 0};
    struct CASE
    {
        int32_t dx, dy;
        float yaw;
    } cases[] = {{0, 1, 0},    {-1, 1, pi / 4},      {-1, 0, pi / 2}, {-1, -1, 3 * pi / 4},
                 {0, -1, pi},  {1, -1, -3 * pi / 4}, {1, 0, -pi / 2}, {1, 1, -pi / 4},
                 {0, 0, 1.25f}};
    for (const CASE& c : cases)
    {
        VECTOR3 r = unit.FacingYaw({3, 3}, {3 + c.dx, 3 + c.dy});
        EXPECT_FLOAT_EQ(r.y, c.yaw) << c.dx << ", " << c.dy;
        EXPECT_EQ(r.x, 0.0f);
        EXPECT_EQ(r.z, 0.0f);
    }
    EXPECT_FLOAT_EQ(unit.FacingYaw({3, 3}, {5, 1}).y, -3 * pi / 4); // the sign decides, not the distance
}

TEST_F(Objects, GetAreaGrowsTheFootprintAndClampsItToTheMapOnlyWithATerrain)
{
    UNIT& corner = Unit(red, FARMER, 2, 3);
    UNIT& far = Unit(red, FARMER, 148, 149);
    BUILDING& townhall = Building(red, TOWNHALL, 10, 20);
    BUILDING loose(TOWER, 0, true, 0, 0, nullptr, nullptr, false, nullptr);
    // Grown by 5, tile (2, 3) would start at (-3, -2), which is clamped to 0. On the far side 148
    // + 5 = 153 is cut to 149, the last tile of the map.
    ExpectRect(corner.GetArea(5), {0, 0, 7, 8});
    ExpectRect(far.GetArea(5), {143, 144, 149, 149});
    // A negative growth counts as none; it must not turn the rectangle inside out.
    ExpectRect(corner.GetArea(-3), {2, 3, 2, 3});
    ExpectRect(townhall.GetArea(0), {10, 20, 14, 22});
    ExpectRect(townhall.GetArea(1), {9, 19, 15, 23});
    // With no terrain there is no map size to clamp to, so the negative edges stay.
    ExpectRect(loose.GetArea(2), {-2, -2, 4, 4});
}

TEST_F(Objects, FindEnemiesInRangeTakesLivingEnemiesWithinTheRadiusOrTheWholeRectangleOfABuilding)
{
    UNIT& scout = Unit(red, SOLDIER, 20, 20);
    UNIT& diagonal = Unit(blue, FARMER, 23, 24); // 5 tiles away
    Unit(red, FARMER, 21, 20);                   // a friend
    UNIT& body = Unit(blue, FARMER, 19, 20);
    // The body lies right beside the scout, so it would turn up in the result if dead units were
    // not skipped. The null attacker means nobody is credited with the kill.
    body.TakeDamage(body.hitPoints, nullptr);
    // The offset (3, 4) is exactly 5 tiles long, so the radius itself is still in range; with 4
    // the same unit drops out.
    EXPECT_EQ(scout.FindEnemiesInRange(5), std::vector<MAPOBJECT*>{&diagonal});
    EXPECT_TRUE(scout.FindEnemiesInRange(4).empty());

    // From a tower on 40 … 42: an enemy in the corner of the grown rectangle, beyond the radius.
    BUILDING& tower = Building(red, TOWER, 40, 40);
    UNIT& cornered = Unit(blue, SOLDIER, 45, 45);
    // Grown by 3, the footprint covers 37 … 45 on both axes. The soldier is 3 tiles off on each
    // axis, about 4.2 in a straight line, so a circle would miss it.
    EXPECT_EQ(tower.FindEnemiesInRange(3), std::vector<MAPOBJECT*>{&cornered});

    // A building in range shows once for each of its tiles within the radius: (60, 61 … 63) and (61, 62).
    BUILDING& barracks = Building(blue, BARRACKS, 60, 60);
    UNIT& raider = Unit(red, SOLDIER, 59, 62);
    // The comparison expects four copies of the same pointer. Tile (61, 61) is not counted: its
    // offset (2, -1) has the squared length 5, above 2 · 2 = 4. Callers must cope with duplicates
    // in the list.
    EXPECT_EQ(raider.FindEnemiesInRange(2), std::vector<MAPOBJECT*>(4, &barracks));
}

TEST_F(Objects, FindFreeTileAroundTakesTheNearestEmptyTileOfTheRingOrNone)
{
    UNIT& centre = Unit(red, FARMER, 10, 10);
    EXPECT_EQ(centre.FindFreeTileAround(20, 10), (MAP_POINT{11, 10}));
    EXPECT_EQ(centre.FindFreeTileAround(0, 0), (MAP_POINT{9, 9}));
    // Seven of the eight neighbours get filled. The one left free, index 6, is the tile (10, 11),
    // so the answer must be the same for whichever reference point follows.
    for (int k = 0; k < 8; ++k)
        if (k != 6) Unit(blue, FARMER, 10 + NEIGHBOUR_DX[k], 10 + NEIGHBOUR_DY[k]);
    for (MAP_POINT reference : {MAP_POINT{0, 0}, MAP_POINT{20, 20}, MAP_POINT{10, 9}})
        EXPECT_EQ(centre.FindFreeTileAround(reference.x, reference.y), (MAP_POINT{10, 11}));
    Unit(blue, FARMER, 10, 11);
    // (-1, -1) is the answer for "no free tile", so it has to be checked before it is used as a
    // map position.
    EXPECT_EQ(centre.FindFreeTileAround(10, 10), (MAP_POINT{-1, -1}));

    // Without a terrain both searches come back with their empty answers instead of reading tiles.
    BUILDING loose(TOWER, 0, true, 5, 5, nullptr, nullptr, false, nullptr);
    EXPECT_EQ(loose.FindFreeTileAround(5, 5), (MAP_POINT{-1, -1}));
    EXPECT_TRUE(loose.FindEnemiesInRange(10).empty());
}

// Units and buildings are both numbered from 0, so the flag decides which price applies: type 0
// costs 25 as a building and 7 as a unit. Numbers outside the tables, such as -1, fall back to
// 100.
TEST(MapObjectTables, GetCostPricesEveryUnitAndBuildingAndAHundredForAnythingElse)
{
    struct CASE
    {
        int32_t type;
        bool building;
        float cost;
    } cases[] = {{0, true, 25},  {1, true, 20},  {2, true, 30},   {3, true, 100},  {0, false, 7},
                 {1, false, 12}, {2, false, 15}, {3, false, 100}, {-1, false, 100}};
    for (const CASE& c : cases)
        EXPECT_EQ(GetCost(c.type, c.building), c.cost) << c.type << (c.building ? " building" : " unit");
}

TEST(MapObjectTables, SightDiscIsARadialGradientOnATwoTriangleSquare)
{
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    LoadMapObjectResources(device.get());
    ASSERT_NE(sightDiscTexture, nullptr);
    EXPECT_EQ(sightDiscTexture->Format(), FORMAT::L8);
    LOCKED_RECT locked;
    ASSERT_TRUE(sightDiscTexture->LockRect(0, locked, LOCK_READONLY));
    // Rows are pitch bytes apart, which may be more than the width; L8 has one byte per texel.
    auto texel = [&](int x, int y) { return static_cast<const uint8_t*>(locked.bits)[y * locked.pitch + x]; };
    struct CASE
    {
        // The disc is centred on (32, 32). Halfway out, 16 texels away, it is still 165, where a
        // straight fall from 255 would give 127, and 4 texels away it is still at the full 255.
        // Corners lie beyond the radius and are held at 0.
        int x, y, value;
    } cases[] = {{32, 32, 255}, {0, 32, 0},  {16, 32, 165}, {32, 16, 165},
                 {0, 0, 0},     {63, 63, 0}, {28, 32, 255}};
    for (const CASE& c : cases)
        EXPECT_EQ(texel(c.x, c.y), c.value) << c.x << ", " << c.y;
    sightDiscTexture->UnlockRect(0);

    ASSERT_NE(sightDiscMesh, nullptr);
    EXPECT_EQ(sightDiscMesh->FaceCount(), 2u);
    EXPECT_EQ(sightDiscMesh->VertexCount(), 4u);
    EXPECT_EQ(sightDiscMaterial.diffuse.a, 1.0f);
    EXPECT_NE(selectionMarker, nullptr);
    // Releasing must also null the globals, since drawing afterwards relies on that to notice that
    // there is nothing to draw.
    ReleaseMapObjectResources();
    EXPECT_EQ(sightDiscTexture, nullptr);
    EXPECT_EQ(sightDiscMesh, nullptr);
    auto nothing = std::make_shared<UNIT>(FARMER, 0, 0, 0, nullptr, nullptr, device.get());
    nothing->DrawSightDisc(); // without the resources it draws nothing and does not fail
}

// The row with factor 0 shows the magician's starting figures. Factor 1.5 on a soldier kill adds 3
// · 1.5 = 4.5 to the range, cut to 4, so 4 becomes 8; damage gains 5 · 1.5 = 7.5, cut to 7, so 8
// becomes 15. Sight and speed are floats and keep the fraction: 10 + 4.5 = 14.5. A destroyed
// building earns the magician more than a killed soldier does.
TEST_F(Objects, AKillGrowsTheKillerByTheGrowthTableTimesTheSidesGrowthFactor)
{
    struct CASE
    {
        float growth;
        int32_t killer;
        bool building;
        int32_t range, maxHitPoints, damage;
        float sight, speed;
    } cases[] = {
        {1.0f, MAGICIAN, false, 7, 104, 13, 13, 1.4f},     {0.0f, MAGICIAN, false, 4, 100, 8, 10, 1.1f},
        {1.5f, MAGICIAN, false, 8, 106, 15, 14.5f, 1.55f}, {1.0f, FARMER, false, 1, 105, 10, 10, 1.2f},
        {1.0f, SOLDIER, false, 1, 200, 32, 12, 1.3f},      {1.5f, SOLDIER, true, 1, 240, 42, 20, 2.0f},
        {1.0f, MAGICIAN, true, 9, 108, 18, 15, 1.6f},      {0.5f, FARMER, true, 1, 105, 10, 10, 1.1f},
    };
    int32_t x = 10;
    for (const CASE& c : cases)
    {
        red.growthFactor = c.growth;
        UNIT& killer = Unit(red, c.killer, x, 10);
        // The casts give both branches the same type, which the conditional operator needs to
        // yield a reference to the base.
        MAPOBJECT& victim = c.building ? static_cast<MAPOBJECT&>(Building(blue, TOWER, x, 20))
                                       : static_cast<MAPOBJECT&>(Unit(blue, SOLDIER, x, 12));
        int32_t hitPoints = killer.hitPoints;
        victim.TakeDamage(victim.hitPoints - 1, &killer);
        EXPECT_EQ(victim.hitPoints, 1);
        victim.TakeDamage(1, &killer);
        victim.TakeDamage(50, &killer); // already dead: nothing more is awarded
        EXPECT_TRUE(victim.dead);
        EXPECT_EQ(killer.attackRange, c.range) << x;
        EXPECT_EQ(killer.maxHitPoints, c.maxHitPoints) << x;
        EXPECT_EQ(killer.damage, c.damage) << x;
        EXPECT_FLOAT_EQ(killer.sight, c.sight) << x;
        EXPECT_FLOAT_EQ(killer.speed, c.speed) << x;
        // A kill raises the maximum, not the current hit points, so growing does not heal.
        EXPECT_EQ(killer.hitPoints, hitPoints);
        x += 6;
    }
}

TEST_F(Objects, ADeadUnitLetsItsTileGoAndCountsItsSightDownMarkingTheFogAtEachWholeTile)
{
    UNIT& farmer = Unit(red, FARMER, 10, 10);
    farmer.TakeDamage(100, nullptr);
    // The tile is free at the moment of death, although the dead unit goes on being updated below.
    EXPECT_EQ(OccupantOf(10, 10), nullptr);
    int marks = 0;
    for (int frame = 0; frame < 80; ++frame)
    {
        // The flag is cleared before each update; left set, it would be counted again in each
        // later frame.
        terrain.fogDirty = 0;
        farmer.Update(0.1f);
        marks += terrain.fogDirty;
    }
    // 80 frames of 0.1 s make 8 s, longer than the countdown lasts, so this also checks that sight
    // stops at 0 and does not go negative.
    EXPECT_EQ(farmer.sight, 0.0f);
    EXPECT_EQ(marks, 7);
}

// Both limits are strict: 40 mana is too little and 60 of 100 hit points is too healthy. A heal
// costs 40 mana and gives up to 50 hit points, capped at the maximum: 20 becomes 70, but 59
// becomes 100.
TEST_F(Objects, AMagicianHealsTheWeakestFriendBelowSixtyPercentWithMoreThanFortyMana)
{
    struct CASE
    {
        float mana;
        int32_t hitPoints; // of the wounded farmer, of 100
        int32_t healedTo;
        float manaAfter;
    } cases[] = {{40.0f, 50, 50, 40.0f},
                 {40.5f, 50, 100, 0.5f},
                 {45.0f, 60, 60, 45.0f},
                 {45.0f, 59, 100, 5.0f},
                 {45.0f, 20, 70, 5.0f}};
    int32_t x = 10;
    for (const CASE& c : cases)
    {
        UNIT& magician = Unit(red, MAGICIAN, x, 10);
        UNIT& wounded = Unit(red, FARMER, x + 2, 10);
        // The enemy is weaker than any of the wounded farmers, so a search that ignored sides
        // would choose it.
        UNIT& enemy = Unit(blue, FARMER, x + 1, 12);
        enemy.hitPoints = 10;
        magician.mana = c.mana;
        wounded.hitPoints = c.hitPoints;
        size_t effects = effectList.size();
        magician.TryHeal();
        EXPECT_EQ(wounded.hitPoints, c.healedTo) << c.mana << " " << c.hitPoints;
        EXPECT_FLOAT_EQ(magician.mana, c.manaAfter);
        bool healed = c.healedTo != c.hitPoints;
        EXPECT_EQ(effectList.size(), effects + (healed ? 1 : 0));
        EXPECT_FLOAT_EQ(magician.waitTimer, healed ? 3.0f : 0.0f);
        EXPECT_FLOAT_EQ(wounded.waitTimer, healed ? 5.0f : 0.0f);
        EXPECT_EQ(enemy.hitPoints, 10);
        // The first case leaves its farmer at 50. Twenty tiles keep it away from later magicians,
        // or the fourth would find it weaker than its own farmer at 59.
        x += 20;
    }
    UNIT& soldier = Unit(red, SOLDIER, 130, 130); // only magicians heal
    Unit(red, FARMER, 131, 130).hitPoints = 10;
    soldier.mana = 50;
    soldier.TryHeal();
    EXPECT_EQ(OccupantOf(131, 130)->hitPoints, 10);
}

TEST_F(Objects, ChooseTargetPrefersANearWeakEnemyAtThirtyHitPointsATile)
{
    UNIT& soldier = Unit(red, SOLDIER, 20, 20);
    UNIT& near = Unit(blue, SOLDIER, 21, 20); // 1 · 30 + 100 = 130
    near.hitPoints = 100;
    UNIT& weak = Unit(blue, FARMER, 25, 20); // 5 · 30 + 10 = 160
    weak.hitPoints = 10;
    EXPECT_EQ(soldier.ChooseTarget({&near, &weak}), &near);
    // The order of the list must not matter, and null entries, as in the call further down, are
    // skipped.
    EXPECT_EQ(soldier.ChooseTarget({&weak, &near}), &near);
    weak.hitPoints = 1; // 151 … still worse
    EXPECT_EQ(soldier.ChooseTarget({&weak, nullptr, &near}), &near);
    // Dead, the neighbour would score 1 · 30 + 0 = 30 and beat the farmer's 151, so the dead have
    // to be left out before scoring.
    near.TakeDamage(near.hitPoints, nullptr);
    EXPECT_EQ(soldier.ChooseTarget({&near, &weak}), &weak);
    EXPECT_EQ(soldier.ChooseTarget({}), nullptr);
}

TEST_F(Objects, AttackStrikesAtOnceInReachAndChasesOtherwise)
{
    UNIT& soldier = Unit(red, SOLDIER, 5, 5);
    // A diagonal neighbour is within a soldier's reach of 1, because reach counts the larger of
    // the two axis distances.
    UNIT& close = Unit(blue, FARMER, 6, 6);
    soldier.Attack(&close);
    EXPECT_EQ(soldier.state, UNIT::Attacking);
    EXPECT_FLOAT_EQ(soldier.rotation.y, -pi / 4);

    UNIT& other = Unit(red, SOLDIER, 5, 30);
    UNIT& away = Unit(blue, FARMER, 8, 31);
    other.Attack(&away);
    EXPECT_EQ(other.state, UNIT::Chasing);
    EXPECT_TRUE(other.moving);
    EXPECT_EQ(other.destination, (MAP_POINT{7, 30})); // the free tile beside it nearest to the soldier

    // A magician reaches a townhall's 5 × 3 footprint from 4 tiles beyond any edge.
    BUILDING& townhall = Building(blue, TOWNHALL, 50, 50);
    // The footprint covers 50 … 54 by 50 … 52. The gaps are 50 - 46, 58 - 54 and 56 - 52, each 4,
    // and the last position is 4 away on both axes, which still counts as 4.
    for (MAP_POINT from : {MAP_POINT{46, 51}, MAP_POINT{58, 48}, MAP_POINT{52, 56}, MAP_POINT{46, 46}})
    {
        UNIT& magician = Unit(red, MAGICIAN, from.x, from.y);
        magician.Attack(&townhall);
        EXPECT_EQ(magician.state, UNIT::Attacking) << from.x << ", " << from.y;
    }
    UNIT& short_ = Unit(red, MAGICIAN, 45, 51);
    short_.Attack(&townhall);
    EXPECT_EQ(short_.state, UNIT::Chasing);
}

TEST_F(Objects, AUnitOrderedToItsOwnTilePausesAndGoesIdle)
{
    UNIT& farmer = Unit(red, FARMER, 7, 7);
    farmer.MoveTo(7, 7, false, true, UNIT::Moving);
    EXPECT_FALSE(farmer.moving);
    EXPECT_FLOAT_EQ(farmer.waitTimer, 0.1f);
    // Think runs without an Update in between, so the pause has not counted down when the unit is
    // expected to be idle.
    farmer.Think(false);
    EXPECT_EQ(farmer.state, UNIT::Idle);
}

TEST_F(Objects, BuildingsCatchFireBelowThreeQuartersHalfAndAQuarterOfTheirHitPoints)
{
    struct CASE
    {
        int32_t type;
        std::vector<int32_t> hitPointsAfterEachBlow;
        // The counts are running totals: fires already lit stay. One blow that crosses several
        // thresholds lights all of them, as the tower's single blow does, and the townhall's fatal
        // blow still adds its last two.
        std::vector<size_t> firesAfterEachBlow;
    } cases[] = {
        {BARRACKS, {330, 200, 100}, {1, 2, 3}}, // thresholds 337, 225, 112
        {BARRACKS, {338, 337, 336}, {0, 0, 1}},
        {TOWER, {100}, {3}},
        {TOWNHALL, {450, 449, 0}, {0, 1, 3}}, // thresholds 450, 300, 150
    };
    int32_t x = 10;
    for (const CASE& c : cases)
    {
        BUILDING& building = Building(blue, c.type, x, 10);
        for (size_t i = 0; i < c.hitPointsAfterEachBlow.size(); ++i)
        {
            // The damage is worked out from the current hit points so that each blow lands exactly
            // on the listed value. A fire needs less than the threshold: 337 lights none, 336
            // lights one.
            building.TakeDamage(building.hitPoints - c.hitPointsAfterEachBlow[i], nullptr);
            EXPECT_EQ(building.fires.size(), c.firesAfterEachBlow[i]) << building.name << " blow " << i;
        }
        for (size_t i = 0; i < building.fires.size(); ++i)
            EXPECT_EQ(building.fires[i]->targetSize, building.fireSizes[i]);
        x += 10;
    }
    // Index 2 is the tower because buildings join the side in the order of the cases; adding a
    // case ahead of it shifts this index.
    const VECTOR3 tower = static_cast<BUILDING&>(*blue.objects[2]).worldPos;
    EXPECT_EQ(static_cast<BUILDING&>(*blue.objects[2]).firePoints[2], tower + VECTOR3(0, 5, 0));
}

TEST_F(Objects, TrainingNeedsTheFullCostAndTakesItsTime)
{
    BUILDING& barracks = Building(red, BARRACKS, 10, 10);
    red.resources = 11.5f;
    barracks.Train(SOLDIER);
    EXPECT_FALSE(barracks.training);
    // Exactly the price is enough, and the whole of it is taken when training starts.
    red.resources = 12;
    barracks.Train(SOLDIER);
    EXPECT_TRUE(barracks.training);
    EXPECT_EQ(red.resources, 0.0f);
    EXPECT_EQ(barracks.trainTime, 20.0f);
    EXPECT_EQ(TrainingTime(FARMER), 15.0f);
    EXPECT_EQ(TrainingTime(MAGICIAN), 30.0f);
}

TEST_F(Objects, CanPlaceBuildingNeedsTheFootprintGrownByTwoOnFlatWalkableGround)
{
    EXPECT_FALSE(CanPlaceBuilding(TOWER, 0, 0, &terrain));
    // A tower covers 3 × 3 tiles, so at (2, 2) the grown area is 0 … 6 on both axes and just fits;
    // at (0, 0) it would begin at -2.
    EXPECT_TRUE(CanPlaceBuilding(TOWER, 2, 2, &terrain));
    EXPECT_FALSE(CanPlaceBuilding(TOWER, 2, 2, nullptr));
    Unit(blue, SOLDIER, 3, 3); // units in the way do not count
    EXPECT_TRUE(CanPlaceBuilding(TOWER, 2, 2, &terrain));
    // Tile (6, 6) is the far corner of that area, outside the tower's own 2 … 4, so the margin is
    // checked as strictly as the footprint.
    terrain.GetTile(6, 6)->groundType = 1;
    EXPECT_FALSE(CanPlaceBuilding(TOWER, 2, 2, &terrain));
    EXPECT_FALSE(CanPlaceBuilding(TOWER, 3, 2, &terrain)); // 6, 6 is still in its area
    Building(red, TOWNHALL, 20, 20);
    EXPECT_FALSE(CanPlaceBuilding(TOWER, 26, 20, &terrain)); // x 24 … 30 reaches the townhall's 24
    EXPECT_TRUE(CanPlaceBuilding(TOWER, 27, 20, &terrain));
    // x runs from 144 to 148 + 2 = 150, one past the last tile, 149.
    EXPECT_FALSE(CanPlaceBuilding(BARRACKS, 146, 20, &terrain)); // 3 × 5, grown by two, leaves the map
}

TEST_F(Objects, ADestroyedBuildingIsRemovableTenSecondsAfterItsDeath)
{
    BUILDING& townhall = Building(blue, TOWNHALL, 10, 10);
    townhall.TakeDamage(600, nullptr);
    // The footprint opens up at the moment of destruction, long before the object itself may be
    // removed.
    EXPECT_TRUE(terrain.GetTile(12, 11)->walkable);
    EXPECT_EQ(OccupantOf(12, 11), nullptr);
    // Steps of 0.5 add up to 10 without rounding error, so the strict limit can be tested right at
    // its edge.
    for (int frame = 0; frame < 20; ++frame)
        townhall.Update(0.5f);
    EXPECT_FALSE(townhall.IsRemovable()); // 10 s, not past it yet
    townhall.Update(0.01f);
    EXPECT_TRUE(townhall.IsRemovable());
    EXPECT_EQ(townhall.sight, 0.0f);
}

TEST_F(Objects, ABlockedStepWaitsForAFasterWalkerGoesAroundAStandingOneOrStopsNextToItsGoal)
{
    // A soldier at the end of its step on path[0], walking east along row y.
    auto walker = [&](int32_t y, int32_t length)
    {
        UNIT& unit = Unit(red, SOLDIER, 10, y);
        // The path starts with the tile the unit stands on, so path[1] is the step that turns out
        // to be blocked.
        for (int32_t x = 10; x < 10 + length; ++x)
            unit.path.push_back({x, y});
        unit.destination = unit.path.back();
        unit.moving = true;
        unit.stepProgress = 1;
        unit.state = UNIT::Moving;
        return &unit;
    };

    UNIT* slow = walker(10, 6);
    UNIT& fast = Unit(blue, FARMER, 11, 10); // walking too, and faster than the soldier
    fast.moving = true;
    EXPECT_TRUE(slow->ResolveBlockedStep(11, 10));
    // The wait is checked as a range, from 0.1 up to but not including 0.3, so the test does not
    // depend on one exact value. The path is dropped while the unit keeps its tile.
    EXPECT_GE(slow->waitTimer, 0.1f);
    EXPECT_LT(slow->waitTimer, 0.3f);
    EXPECT_TRUE(slow->path.empty());
    EXPECT_EQ(slow->tile, (MAP_POINT{10, 10}));

    UNIT* blocked = walker(30, 6);
    Unit(blue, FARMER, 11, 30); // standing in the way
    EXPECT_TRUE(blocked->ResolveBlockedStep(11, 30));
    EXPECT_EQ(blocked->waitTimer, 0.0f);
    EXPECT_EQ(blocked->destination, (MAP_POINT{15, 30})); // a detour to the next free path tile, goal kept
    EXPECT_EQ(blocked->path.front(), (MAP_POINT{10, 30}));
    // The detour ends at (12, 30), the first free path tile behind the obstacle, while destination
    // stays at (15, 30); the rest of the way has to be found from there.
    EXPECT_EQ(blocked->path.back(), (MAP_POINT{12, 30}));
    EXPECT_EQ(std::count(blocked->path.begin(), blocked->path.end(), MAP_POINT{11, 30}), 0);

    UNIT* arriving = walker(50, 2); // the goal (11, 50) is held and is one tile away
    Unit(blue, SOLDIER, 11, 50);
    // With its goal occupied and only one tile away, the unit gives up the last step and counts as
    // arrived, rather than waiting or circling.
    EXPECT_TRUE(arriving->ResolveBlockedStep(11, 50));
    EXPECT_FALSE(arriving->moving);
    EXPECT_EQ(arriving->state, UNIT::Idle);
    EXPECT_EQ(arriving->tile, (MAP_POINT{10, 50}));
}
