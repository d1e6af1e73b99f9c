// Path searches on match maps. Their steep hillsides are where a straight step can beat the diagonal one
// that first reached an expanded tile, and where taking that better parent can close a parent chain into
// a loop: the walk back from the goal would never reach the start and the unit would be sent nowhere.
#include "match_map.h"
#include "reference.h"

#include "platform/headless/headless_device.h"

#include <algorithm>
#include <map>
#include <string>

namespace
{
using PATH = std::vector<MAP_POINT>;

// The path steps from the start to linked neighbours, one tile at a time, and ends on the goal.
bool WalksFromStartToGoal(TERRAIN& terrain, MAP_POINT start, const PATH& path, MAP_POINT goal)
{
    if (path.empty() || path.back() != goal) return false;
    MAP_POINT at = start;
    for (const MAP_POINT& next : path)
    {
        const MAP_TILE* from = terrain.GetTile(at.x, at.y);
        const MAP_TILE* to = terrain.GetTile(next.x, next.y);
        if (!to || std::find(std::begin(from->neighbours), std::end(from->neighbours), to) ==
                       std::end(from->neighbours))
            return false;
        at = next;
    }
    return true;
}

// Every tile the literal search reached leads back to the start along its parents without a loop.
bool ParentsLeadToStart(TERRAIN& terrain, MAP_POINT startPoint)
{
    const MAP_TILE* start = terrain.GetTile(startPoint.x, startPoint.y);
    enum : uint8_t
    {
        UNKNOWN,
        ON_WALK,
        LEADS_HOME
    };
    std::vector<uint8_t> state(terrain.tiles.size(), UNKNOWN);
    std::vector<const MAP_TILE*> walk;
    for (const MAP_TILE& tile : terrain.tiles)
    {
        if (!tile.closed && !tile.inOpen) continue;
        walk.clear();
        const MAP_TILE* t = &tile;
        while (t != start && state[t - terrain.tiles.data()] == UNKNOWN)
        {
            state[t - terrain.tiles.data()] = ON_WALK;
            walk.push_back(t);
            t = t->parent;
            if (!t) return false;
        }
        if (t != start && state[t - terrain.tiles.data()] == ON_WALK) return false; // a loop
        for (const MAP_TILE* w : walk)
            state[w - terrain.tiles.data()] = LEADS_HOME;
    }
    return true;
}

class PATH_MATCH_TEST : public MATCH_MAP_TEST
{
  protected:
    // The match map of a seed, built once for the whole program.
    TERRAIN& Map(uint32_t seed)
    {
        static std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
        static std::map<uint32_t, std::unique_ptr<TERRAIN>> maps;
        std::unique_ptr<TERRAIN>& terrain = maps[seed];
        if (!terrain)
        {
            terrain = std::make_unique<TERRAIN>();
            BuildMatchMap(*terrain, *device, seed);
        }
        return *terrain;
    }
};
} // namespace

// Short queries over walkable hillsides of one region where taking every better parent on a closed tile
// makes a parent chain loop, so the walk back from the goal never ends on the start: three tiles apart
// with an eight-step way round (seed 4242) and six tiles along a row (seed 7).
TEST_F(PATH_MATCH_TEST, StepsOverSteepGroundReachTheGoal)
{
    const struct
    {
        uint32_t seed;
        MAP_POINT start, goal;
    } cases[] = {{4242, {50, 61}, {48, 58}}, {7, {40, 51}, {46, 51}}};
    for (const auto& c : cases)
    {
        TERRAIN& terrain = Map(c.seed);
        const PATH path = terrain.FindPath(c.start.x, c.start.y, c.goal.x, c.goal.y, false, nullptr);
        EXPECT_TRUE(WalksFromStartToGoal(terrain, c.start, path, c.goal)) << "seed " << c.seed;
        EXPECT_EQ(path, ReferenceFindPath(terrain, c.start.x, c.start.y, c.goal.x, c.goal.y, false, nullptr))
            << "seed " << c.seed;
        EXPECT_TRUE(ParentsLeadToStart(terrain, c.start)) << "seed " << c.seed;
    }
}

// Between tiles of one region a path always exists; over a thousand queries a map, mostly short ones
// across hillsides, it must come back, the same from both searches and each neighbour scoring, with no
// parent chain looping.
TEST_F(PATH_MATCH_TEST, EveryQueryInsideARegionGetsItsPathAndNoParentChainLoops)
{
    for (uint32_t seed : {1u, 7u, 4242u})
    {
        TERRAIN& terrain = Map(seed);
        SRand(seed);
        for (int q = 0; q < 1000;)
        {
            const int32_t span = q % 4 == 0 ? 150 : 9;
            const MAP_POINT start{Rand() % 150, Rand() % 150};
            const MAP_POINT goal{start.x + Rand() % (2 * span + 1) - span,
                                 start.y + Rand() % (2 * span + 1) - span};
            const MAP_TILE* a = terrain.GetTile(start.x, start.y);
            const MAP_TILE* b = terrain.GetTile(goal.x, goal.y);
            if (!a || !b || !a->walkable || !b->walkable || a->region != b->region || start == goal) continue;
            ++q;
            const PATH expected =
                ReferenceFindPath(terrain, start.x, start.y, goal.x, goal.y, false, nullptr);
            const std::string query = "seed " + std::to_string(seed) + ": (" + std::to_string(start.x) +
                                      ", " + std::to_string(start.y) + ") to (" + std::to_string(goal.x) +
                                      ", " + std::to_string(goal.y) + ")";
            ASSERT_TRUE(ParentsLeadToStart(terrain, start)) << query;
            for (PATH_SCORING scoring : RunnableScorings())
            {
                SetPathScoring(scoring);
                const PATH path = terrain.FindPath(start.x, start.y, goal.x, goal.y, false, nullptr);
                ASSERT_TRUE(WalksFromStartToGoal(terrain, start, path, goal))
                    << query << " scoring " << static_cast<int>(scoring);
                ASSERT_EQ(path, expected) << query << " scoring " << static_cast<int>(scoring);
            }
        }
    }
}
