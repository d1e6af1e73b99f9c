// The match: the sides of the side table, the frame's order of work and the end of a match.
#include "ai/ai_controller.h"
#include "match_world.h"

namespace
{
class Match : public MATCH_WORLD
{
};

bool Near(MAP_POINT t, MAP_POINT start)
{
    return t.x >= start.x - 5 && t.x <= start.x + 4 && t.y >= start.y - 5 && t.y <= start.y + 4;
}
} // namespace

TEST_F(Match, SidesTakeTheirColoursAndStartsFromTheTable)
{
    std::unique_ptr<MATCH> match = NewMatch(3, 4, false);
    ASSERT_EQ(match->players.size(), 4u);
    const COLOR_VALUE colours[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    const MAP_POINT starts[4] = {{30, 30}, {120, 30}, {30, 120}, {120, 120}};
    for (size_t i = 0; i < 4; ++i)
    {
        const PLAYER& side = *match->players[i];
        EXPECT_EQ(side.team, int32_t(i));
        EXPECT_EQ(side.colour.r, colours[i].r);
        EXPECT_EQ(side.colour.g, colours[i].g);
        EXPECT_EQ(side.colour.b, colours[i].b);
        EXPECT_EQ(side.homeTile, starts[i]);
        EXPECT_EQ(side.kind, i == 0 ? HUMAN_SIDE : COMPUTER_SIDE);
        EXPECT_EQ(match->controllers[i] == nullptr, i == 0);
        ASSERT_EQ(side.objects.size(), 1u);
        EXPECT_TRUE(Near(side.objects[0]->tile, starts[i])) << i;
        EXPECT_EQ(match->terrain.GetTile(side.startTile.x, side.startTile.y)->occupant,
                  side.objects[0].get());
    }
    EXPECT_EQ(match->Human(), match->players[0].get());

    // A new set of two sides leaves no trace of sides 2 and 3; counts out of range are clamped.
    match->CreatePlayers(2);
    ASSERT_EQ(match->players.size(), 2u);
    EXPECT_EQ(match->players[1]->homeTile, (MAP_POINT{120, 30}));
    int32_t occupied = 0;
    for (const MAP_TILE& tile : match->terrain.tiles)
        if (tile.occupant)
        {
            ++occupied;
            EXPECT_LT(tile.occupant->team, 2);
        }
    EXPECT_EQ(occupied, 2);
    match->CreatePlayers(7, true);
    EXPECT_EQ(match->players.size(), 4u);
    EXPECT_EQ(match->Human(), nullptr);
    EXPECT_NE(match->controllers[0], nullptr);
    match->CreatePlayers(1);
    EXPECT_EQ(match->players.size(), 2u);

    // A new match on the same MATCH: a new map with only the new sides' first farmers on it.
    while (match->gameTime < 120)
        match->Update(0.016f);
    match->New(3);
    EXPECT_EQ(match->players.size(), 3u);
    EXPECT_TRUE(effectList.empty());
    occupied = 0;
    for (const MAP_TILE& tile : match->terrain.tiles)
        occupied += tile.occupant ? 1 : 0;
    EXPECT_EQ(occupied, 3);
}

TEST_F(Match, AMatchEndsWhenTheHumanSideIsOutWhateverTheOthersDo)
{
    std::unique_ptr<MATCH> match = NewMatch(4, 3, false);
    EXPECT_FALSE(match->Update(0.016f));
    match->Human()->objects[0]->TakeDamage(1000, nullptr);
    int32_t hooks = 0;
    MATCH_HOOKS counted{[&] { EXPECT_EQ(hooks++, 0); }, [&] { EXPECT_EQ(hooks++, 1); },
                        [&] { EXPECT_EQ(hooks++, 2); }};
    EXPECT_TRUE(match->Update(0.016f, counted)); // the frame still runs to its end
    EXPECT_EQ(hooks, 3);
    EXPECT_TRUE(match->players[1]->IsAlive());
    EXPECT_TRUE(match->players[2]->IsAlive());

    // Without a human side the match runs until fewer than two sides are left.
    std::unique_ptr<MATCH> computers = NewMatch(4, 3, true);
    EXPECT_FALSE(computers->Update(0.016f));
    computers->players[0]->objects[0]->TakeDamage(1000, nullptr);
    EXPECT_FALSE(computers->Update(0.016f));
    computers->players[1]->objects[0]->TakeDamage(1000, nullptr);
    EXPECT_TRUE(computers->Update(0.016f));
}

TEST_F(Match, TheFrameRunsSidesOnGameTimeAndRefreshesVisibilityWhenTheFogChanged)
{
    std::unique_ptr<MATCH> match = NewMatch(5, 2, false);
    match->Update(0.25f);
    EXPECT_FLOAT_EQ(match->players[0]->resources, 0.375f); // 0.5 s of game time
    EXPECT_DOUBLE_EQ(match->gameTime, 0.5);
    // A fresh side's farmer lit its own surroundings; the enemy's stays unseen.
    EXPECT_EQ(match->terrain.fogDirty, 0);
    EXPECT_TRUE(match->players[0]->objects[0]->visible);
    EXPECT_FALSE(match->players[1]->objects[0]->visible);
    match->players[0]->objects[0]->visible = false;
    match->Update(0.001f); // nothing changed what the human side sees: no refresh
    EXPECT_FALSE(match->players[0]->objects[0]->visible);
    match->terrain.fogDirty = 1;
    match->Update(0.001f);
    EXPECT_TRUE(match->players[0]->objects[0]->visible);
}

TEST_F(Match, ComputerSidesBuildTrainAndSendGroupsOut)
{
    // on many maps one side overruns another within the 900 s; on this one all four still stand
    std::unique_ptr<MATCH> match = NewMatch(9, 4, true);
    while (match->gameTime < 900)
        match->Update(0.016f);
    for (const auto& side : match->players)
    {
        int32_t buildings = 0, units = 0;
        for (const auto& o : side->objects)
            (o->isBuilding ? buildings : units) += o->dead ? 0 : 1;
        EXPECT_GE(buildings, 2) << side->team;
        EXPECT_GE(side->unitsAdded, 10) << side->team;
        EXPECT_FALSE(match->controllers[size_t(side->team)]->groups.empty()) << side->team;
        EXPECT_GT(units, 0) << side->team;
    }
}

TEST_F(Match, BuildSitesOnAGeneratedMapAreThoseOfTheLiteralRingSearch)
{
    std::unique_ptr<MATCH> match = NewMatch(6, 2, true);
    TERRAIN& terrain = match->terrain;
    auto literal = [&terrain](int32_t type, int32_t cx, int32_t cy) -> MAP_POINT
    {
        for (int32_t r = 0; r < 30; ++r)
        {
            for (int32_t x = cx - r; x <= cx + r; ++x)
                for (int32_t y : {cy - r, cy + r})
                    if (CanPlaceBuilding(type, x, y, &terrain)) return {x, y};
            for (int32_t y = cy - r; y <= cy + r; ++y)
                for (int32_t x : {cx - r, cx + r})
                    if (CanPlaceBuilding(type, x, y, &terrain)) return {x, y};
        }
        return {-1, -1};
    };
    // Centres over the whole map, hills, snow and edges among them, with a townhall standing in the way.
    match->players[0]->AddObject(TOWNHALL, 70, 70, true, true);
    const AI_CONTROLLER& ai = *match->controllers[0];
    int32_t found = 0;
    for (int32_t cy = 0; cy < 150; cy += 29)
        for (int32_t cx = 0; cx < 150; cx += 37)
            for (int32_t type : {TOWNHALL, BARRACKS, TOWER})
            {
                MAP_POINT site = ai.FindBuildSite(type, cx, cy);
                EXPECT_EQ(site, literal(type, cx, cy)) << type << " around " << cx << ", " << cy;
                found += site.x >= 0 ? 1 : 0;
            }
    EXPECT_GT(found, 0);
}

TEST_F(Match, AnEndedMatchLeavesNoneOfItsResourcesOnTheDevice)
{
    // The first match also makes program-wide resources on first use (they go with MATCH_RESOURCES, which
    // the suite's end checks); every match after it must give back all it made.
    NewMatch(2, 2, true)->Update(0.05f);
    const uint32_t programWide = device->LiveResources();
    std::unique_ptr<MATCH> match = NewMatch(3, 4, true);
    EXPECT_GT(device->LiveResources(), programWide); // the terrain's patches, maps and fog textures
    // Ended in the middle of the fighting, with effects still burning.
    while (match->gameTime < 1200 && (match->gameTime < 240 || effectList.empty()))
        match->Update(0.05f);
    ASSERT_FALSE(effectList.empty());
    match.reset();
    EXPECT_EQ(device->LiveResources(), programWide);
}
