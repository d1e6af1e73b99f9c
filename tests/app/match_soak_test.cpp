// Whole matches of four computer sides, checked every few game seconds for what must hold at every frame's
// end: living units occupy their tiles, standing buildings hold their footprints, no tile names a dead or
// deleted object, and every group holds only its own side's objects. VARDEK_SOAK_SEEDS (default 3) and
// VARDEK_SOAK_MINUTES (default 30 minutes of game time) lengthen the run. A machine that stalls or races
// gives the same rules frames of 10 s and of 1 ms.
#include "ai/ai_controller.h"
#include "match_world.h"

#include <cstdlib>
#include <unordered_map>

namespace
{
class Soak : public MATCH_WORLD
{
};

int32_t FromEnvironment(const char* name, int32_t fallback)
{
    const char* text = std::getenv(name);
    return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

// Every object of the match by address, with its side; builders waiting inside buildings included.
std::unordered_map<const MAPOBJECT*, int32_t> Census(const MATCH& match)
{
    std::unordered_map<const MAPOBJECT*, int32_t> sides;
    for (const auto& side : match.players)
        for (const auto& object : side->objects)
        {
            sides[object.get()] = side->team;
            if (object->isBuilding)
                if (const auto& inside = static_cast<const BUILDING&>(*object).builderInside)
                    sides[inside.get()] = side->team;
        }
    return sides;
}

// Buildings the sides have laid so far. A building laid over a unit that has had its update in that
// frame takes its tile; the unit moves off at its next update, so the rules are checked at the end of a
// frame that laid none.
int32_t BuildingsLaid(const MATCH& match)
{
    int32_t laid = 0;
    for (const auto& side : match.players)
        laid += side->buildingsAdded;
    return laid;
}

// The first broken rule, or empty.
std::string Check(const MATCH& match)
{
    const TERRAIN& terrain = match.terrain;
    const auto census = Census(match);
    for (const MAP_TILE& tile : terrain.tiles)
    {
        if (!tile.occupant) continue;
        if (!census.contains(tile.occupant))
            return "a deleted occupant on " + std::to_string(tile.x) + ", " + std::to_string(tile.y);
        if (tile.occupant->dead)
            return "a dead occupant on " + std::to_string(tile.x) + ", " + std::to_string(tile.y);
    }
    // The scans for objects find them by the occupied bits, which must name exactly the occupied tiles.
    for (int32_t y = 0; y < terrain.rows; ++y)
    {
        std::vector<int32_t> named, held;
        terrain.ForEachOccupied(y, 0, terrain.columns - 1,
                                [&](const MAP_TILE& tile) { named.push_back(tile.x); });
        for (int32_t x = 0; x < terrain.columns; ++x)
            if (terrain.GetTile(x, y)->occupant) held.push_back(x);
        if (named != held) return "the occupied bits of row " + std::to_string(y) + " name other tiles";
    }
    for (const auto& side : match.players)
        for (const auto& object : side->objects)
        {
            if (object->dead) continue;
            const std::string what = object->name + " of side " + std::to_string(side->team);
            if (!object->isBuilding)
            {
                const MAP_TILE* tile = terrain.GetTile(object->tile.x, object->tile.y);
                if (!tile) return what + " off the map";
                if (tile->occupant != object.get())
                {
                    const auto& u = static_cast<const UNIT&>(*object);
                    return what + " not its tile's occupant: tile " + std::to_string(u.tile.x) + ", " +
                           std::to_string(u.tile.y) + (tile->walkable ? " walkable" : " not walkable") +
                           ", occupant " + (tile->occupant ? tile->occupant->name : "none") + ", state " +
                           std::to_string(u.state) + (u.moving ? " moving" : " standing");
                }
                continue;
            }
            TILE_RECT area = object->GetArea(0);
            for (int32_t y = area.top; y <= area.bottom; ++y)
                for (int32_t x = area.left; x <= area.right; ++x)
                {
                    const MAP_TILE* tile = terrain.GetTile(x, y);
                    if (tile->walkable || tile->occupant != object.get())
                        return what + " not holding its footprint";
                }
        }
    for (const auto& side : match.players)
    {
        const AI_CONTROLLER& ai = *match.controllers[size_t(side->team)];
        std::vector<const AI_GROUP*> groups{&ai.homeGroup};
        for (const auto& group : ai.groups)
            groups.push_back(group.get());
        for (const AI_GROUP* group : groups)
            for (const OBJECT_REF& member : group->members)
            {
                auto object = member.lock();
                if (!object) continue; // deleted by its side: leaves at the group's next update
                auto found = census.find(object.get());
                if (found == census.end()) return "a group member its side no longer holds";
                if (found->second != side->team || object->team != side->team)
                    return "a member of another side";
                if (!object->dead && object->aiGroup != group) return "a member whose group is another";
            }
    }
    return {};
}
} // namespace

TEST_F(Soak, FourComputerSidesKeepTheMapAndTheirGroupsConsistent)
{
    const int32_t seeds = FromEnvironment("VARDEK_SOAK_SEEDS", 3);
    const double seconds = 60.0 * FromEnvironment("VARDEK_SOAK_MINUTES", 30);
    for (int32_t seed = 1; seed <= seeds; ++seed)
    {
        std::unique_ptr<MATCH> match = NewMatch(uint32_t(seed), 4, true);
        double nextCheck = 0;
        bool over = false, deferred = false;
        while (!over && match->gameTime < seconds)
        {
            const int32_t laid = BuildingsLaid(*match);
            over = match->Update(0.016f);
            if (!deferred && match->gameTime < nextCheck && !over) continue;
            deferred = BuildingsLaid(*match) != laid && !over;
            if (deferred) continue;
            nextCheck = match->gameTime + 4;
            std::string broken = Check(*match);
            ASSERT_EQ(broken, "") << "seed " << seed << " at " << match->gameTime << " s";
        }
    }
}

// A stall hands the match one frame of 10 real seconds (20 game seconds) in a single step; a fast machine
// hands it long runs of 1 ms frames. Each pattern repeats through the match, checked at both ends of every
// odd run and every few game seconds between.
TEST_F(Soak, StallsAndOneMillisecondFramesKeepTheRules)
{
    const struct
    {
        const char* name;
        int32_t normalFrames; // 16 ms frames between two odd runs
        int32_t oddFrames;    // frames of the odd length in a run
        float odd;            // real seconds of an odd frame
    } cases[] = {
        {"10 s stalls", 1500, 1, 10.0f},
        {"1 ms runs", 500, 3000, 0.001f},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<MATCH> match = NewMatch(7, 4, true);
        double nextCheck = 0;
        bool over = false, deferred = false;
        for (int32_t frame = 0; !over && match->gameTime < 900; ++frame)
        {
            const int32_t inRun = frame % (c.normalFrames + c.oddFrames);
            const bool odd = inRun >= c.normalFrames;
            const int32_t laid = BuildingsLaid(*match);
            over = match->Update(odd ? c.odd : 0.016f);
            const bool runEnds = inRun == c.normalFrames || inRun == c.normalFrames + c.oddFrames - 1;
            if (!deferred && !runEnds && match->gameTime < nextCheck && !over) continue;
            deferred = BuildingsLaid(*match) != laid && !over;
            if (deferred) continue;
            nextCheck = match->gameTime + 4;
            std::string broken = Check(*match);
            ASSERT_EQ(broken, "") << c.name << " at " << match->gameTime << " s";
        }
    }
}
