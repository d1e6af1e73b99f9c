// Commands carried out on two sides of a plain: each kind acts on the objects it names, and one that
// names what is gone, dead, foreign or off the map, or asks for what the panel would not offer, is dropped
// without touching anything.
#include "plain.h"
#include "sides.h"
#include "players/command.h"
#include "players/player.h"

#include <gtest/gtest.h>

namespace
{
// Red (side 0, the one giving commands) with a farmer, a soldier, a dead soldier and a finished townhall;
// blue with a soldier. Serial numbers follow creation: red 1 … 4, blue 1.
struct WORLD
{
    WORLD()
    {
        MakePlain(terrain, 40, 40);
        red.resources = 50;
        farmer = static_cast<UNIT*>(red.AddObject(FARMER, 5, 5, false, false));
        soldier = static_cast<UNIT*>(red.AddObject(SOLDIER, 6, 5, false, false));
        red.AddObject(SOLDIER, 7, 5, false, false)->TakeDamage(1000, nullptr);
        townhall = static_cast<BUILDING*>(red.AddObject(TOWNHALL, 20, 20, true, true));
        enemy = static_cast<UNIT*>(blue.AddObject(SOLDIER, 30, 5, false, false));
    }
    TERRAIN terrain; // before the sides, so their objects go first
    std::vector<std::unique_ptr<PLAYER>> sides = MakeSides(terrain, 2);
    PLAYER& red = *sides[0];
    PLAYER& blue = *sides[1];
    UNIT* farmer = nullptr;
    UNIT* soldier = nullptr;
    BUILDING* townhall = nullptr;
    UNIT* enemy = nullptr;
};

constexpr OBJECT_ID FARMER_ID{0, 1}, SOLDIER_ID{0, 2}, DEAD_ID{0, 3}, TOWNHALL_ID{0, 4}, ENEMY_ID{1, 1};

COMMAND Move(std::vector<OBJECT_ID> units, MAP_POINT tile, int32_t side = 0)
{
    return {COMMAND_KIND::MOVE, side, std::move(units), {}, 0, tile};
}
COMMAND Attack(std::vector<OBJECT_ID> units, OBJECT_ID target)
{
    return {COMMAND_KIND::ATTACK, 0, std::move(units), target, 0, {}};
}
COMMAND Build(OBJECT_ID farmer, int32_t type, MAP_POINT tile)
{
    return {COMMAND_KIND::BUILD, 0, {}, farmer, type, tile};
}
COMMAND Train(OBJECT_ID building, int32_t type)
{
    return {COMMAND_KIND::TRAIN, 0, {}, building, type, {}};
}
} // namespace

TEST(Command, EachKindActsOnTheObjectsItNames)
{
    {
        WORLD w;
        EXPECT_TRUE(ApplyCommand(Move({SOLDIER_ID, FARMER_ID}, {15, 30}), w.sides));
        for (UNIT* unit : {w.soldier, w.farmer})
        {
            EXPECT_EQ(unit->state, UNIT::Moving);
            EXPECT_EQ(unit->destination, (MAP_POINT{15, 30}));
        }
    }
    {
        WORLD w;
        // The dead soldier among them is left out; the others go.
        EXPECT_TRUE(ApplyCommand(Attack({DEAD_ID, SOLDIER_ID}, ENEMY_ID), w.sides));
        EXPECT_EQ(w.soldier->target.lock().get(), w.enemy);
        EXPECT_EQ(w.farmer->state, UNIT::Idle);
    }
    {
        WORLD w;
        EXPECT_TRUE(ApplyCommand(Build(FARMER_ID, BARRACKS, {10, 12}), w.sides));
        EXPECT_EQ(w.farmer->state, UNIT::GoingToBuild);
        EXPECT_EQ(w.farmer->buildSite, (MAP_POINT{10, 12}));
    }
    {
        WORLD w;
        EXPECT_TRUE(ApplyCommand(Train(TOWNHALL_ID, FARMER), w.sides));
        EXPECT_TRUE(w.townhall->training);
        // The trained farmer is named by the next serial number of its side.
        for (int frame = 0; frame < 400 && w.townhall->training; ++frame)
            w.red.Update(0.05f);
        MAPOBJECT* trained = w.red.FindObject(5);
        ASSERT_NE(trained, nullptr);
        EXPECT_EQ(trained->type, FARMER);
        EXPECT_EQ(trained->id, (OBJECT_ID{0, 5}));
    }
}

TEST(Command, OneNamingWhatIsGoneDeadForeignOrNotAllowedIsDropped)
{
    struct CASE
    {
        const char* what;
        COMMAND command;
    };
    const CASE cases[] = {
        {"move of a dead unit", Move({DEAD_ID}, {15, 30})},
        {"move of the enemy's unit", Move({ENEMY_ID}, {15, 30})},
        {"move of a serial never given", Move({{0, 99}}, {15, 30})},
        {"move of serial 0", Move({{0, 0}}, {15, 30})},
        {"move of a building", Move({TOWNHALL_ID}, {15, 30})},
        {"move off the map", Move({SOLDIER_ID}, {40, 3})},
        {"move given by a side that is not there", Move({SOLDIER_ID}, {15, 30}, 2)},
        {"move given for another side", Move({ENEMY_ID}, {15, 30}, -1)},
        {"attack on an own unit", Attack({SOLDIER_ID}, FARMER_ID)},
        {"attack on a target that is gone", Attack({SOLDIER_ID}, {1, 7})},
        {"attack by nobody", Attack({}, ENEMY_ID)},
        {"build by a soldier", Build(SOLDIER_ID, TOWNHALL, {10, 12})},
        {"build by the enemy's unit", Build(ENEMY_ID, TOWNHALL, {10, 12})},
        {"build of no building type", Build(FARMER_ID, 3, {10, 12})},
        {"build on the townhall", Build(FARMER_ID, TOWNHALL, {19, 19})},
        {"build off the map", Build(FARMER_ID, TOWNHALL, {-3, 12})},
        {"train another building's unit", Train(TOWNHALL_ID, SOLDIER)},
        {"train by a unit", Train(FARMER_ID, FARMER)},
        {"train by a building of the enemy", Train({1, 1}, SOLDIER)},
    };
    for (const CASE& c : cases)
    {
        WORLD w;
        EXPECT_FALSE(ApplyCommand(c.command, w.sides)) << c.what;
        for (UNIT* unit : {w.farmer, w.soldier, w.enemy})
            EXPECT_EQ(unit->state, UNIT::Idle) << c.what << ": " << unit->name;
        EXPECT_FALSE(w.townhall->training) << c.what;
        EXPECT_EQ(w.red.resources, 50.0f) << c.what;
    }
    // Training asks what the panel asks: money strictly above the price, room under the limit, an idle
    // finished building.
    {
        WORLD w;
        w.red.resources = GetCost(FARMER, false);
        EXPECT_FALSE(ApplyCommand(Train(TOWNHALL_ID, FARMER), w.sides)) << "money equal to the price";
        w.red.resources = 50;
        w.red.unitLimit = 2;
        EXPECT_FALSE(ApplyCommand(Train(TOWNHALL_ID, FARMER), w.sides)) << "two living units of two";
        w.red.unitLimit = 30;
        EXPECT_TRUE(ApplyCommand(Train(TOWNHALL_ID, FARMER), w.sides));
        EXPECT_FALSE(ApplyCommand(Train(TOWNHALL_ID, FARMER), w.sides)) << "already training";
    }
}
