// Orders no ordered unit can carry out: which moves and attacks are refused, that a refused one is not
// given but marked where it pointed, and how long the mark shows.
#include "plain.h"
#include "sides.h"
#include "players/human_control.h"
#include "players/refused_order.h"

#include <gtest/gtest.h>

namespace
{
// Red and blue on a plain split by a wall at column 20, with an island walled in at the lower right.
struct SPLIT_PLAIN
{
    SPLIT_PLAIN()
    {
        MakePlain(terrain, 40, 40);
        for (int32_t y = 0; y < 40; ++y)
            terrain.GetTile(20, y)->walkable = 0;
        for (int32_t i = 30; i <= 36; ++i)
            for (MAP_TILE* t : {terrain.GetTile(30, i), terrain.GetTile(36, i), terrain.GetTile(i, 30),
                                terrain.GetTile(i, 36)})
                t->walkable = 0;
        const TILE_RECT whole{0, 0, 39, 39};
        terrain.Relink(&whole);
        soldier = static_cast<UNIT*>(red.AddObject(SOLDIER, 5, 5, false, false));
        magician = static_cast<UNIT*>(red.AddObject(MAGICIAN, 18, 10, false, false));
        near = static_cast<UNIT*>(blue.AddObject(SOLDIER, 10, 10, false, false));
        across = static_cast<UNIT*>(blue.AddObject(SOLDIER, 22, 10, false, false));
        islander = static_cast<UNIT*>(blue.AddObject(SOLDIER, 33, 33, false, false));
    }
    COMMAND Move(std::vector<const UNIT*> units, MAP_POINT tile) const
    {
        COMMAND c{COMMAND_KIND::MOVE, 0, {}, {}, 0, tile};
        for (const UNIT* u : units)
            c.units.push_back(u->id);
        return c;
    }
    COMMAND Attack(std::vector<const UNIT*> units, const UNIT& target) const
    {
        COMMAND c = Move(units, {});
        c.kind = COMMAND_KIND::ATTACK;
        c.object = target.id;
        return c;
    }

    TERRAIN terrain; // before the sides, so their objects go first
    std::vector<std::unique_ptr<PLAYER>> sides = MakeSides(terrain, 2);
    PLAYER& red = *sides[0];
    PLAYER& blue = *sides[1];
    UNIT *soldier = nullptr, *magician = nullptr, *near = nullptr, *across = nullptr, *islander = nullptr;
};
} // namespace

TEST(RefusedOrders, AnOrderIsRefusedOnlyWhenNoOrderedUnitCanCarryItOut)
{
    SPLIT_PLAIN w;
    struct CASE
    {
        const char* what;
        COMMAND command;
        bool refused;
    };
    const CASE cases[] = {
        {"a move on the units' side", w.Move({w.soldier}, {10, 30}), false},
        {"a move across the wall", w.Move({w.soldier}, {30, 10}), true},
        {"a move onto the wall", w.Move({w.soldier, w.magician}, {20, 15}), true},
        {"a move into the island", w.Move({w.soldier}, {33, 34}), true},
        {"an attack on a unit on their side", w.Attack({w.soldier}, *w.near), false},
        {"an attack across the wall", w.Attack({w.soldier}, *w.across), true},
        {"an attack across the wall, a magician in reach", w.Attack({w.soldier, w.magician}, *w.across),
         false},
        {"an attack on the island", w.Attack({w.soldier, w.magician}, *w.islander), true},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(OrderIsRefused(c.command, w.sides), c.refused) << c.what;
    // The dead do not carry anything out; an attack on a dead target ends at once rather than being refused.
    w.magician->TakeDamage(1000, nullptr);
    EXPECT_TRUE(OrderIsRefused(w.Attack({w.soldier, w.magician}, *w.across), w.sides));
    w.across->TakeDamage(1000, nullptr);
    EXPECT_FALSE(OrderIsRefused(w.Attack({w.soldier}, *w.across), w.sides));
}

TEST(RefusedOrders, TheMarkerShowsAtOnceHoldsThenFadesOut)
{
    REFUSAL_MARKER marker;
    const INTERFACE_CLOCK::time_point t0{};
    using std::chrono::milliseconds;
    EXPECT_EQ(marker.Opacity(t0), 0.0f);
    marker.Show({3, 0, -4}, t0);
    const std::pair<int, float> ages[] = {{0, 1.0f}, {800, 1.0f}, {1000, 0.5f}, {1200, 0.0f}, {5000, 0.0f}};
    for (auto [ms, opacity] : ages)
        EXPECT_NEAR(marker.Opacity(t0 + milliseconds(ms)), opacity, 1e-4f) << ms << " ms";
}
