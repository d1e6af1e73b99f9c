// The path search: best-first over the tile links, scored by steps taken, Manhattan distance left and the
// steepness of each tile entered. The open list (path_queue.h) picks the same tile a scan of an
// append-ordered list for the first lowest score would; a tile's record counts as reset until the current
// search first touches it, so no search pays for clearing the map.
#include "terrain/terrain.h"

#include <type_traits>
#include <utility>

// Calls step(std::integral_constant<int, k>{}) for each neighbour slot k of the sequence, in order.
template <class STEP, int... K> static void ForEachSlot(std::integer_sequence<int, K...>, STEP step)
{
    (step(std::integral_constant<int, K>{}), ...);
}

std::vector<MAP_POINT> TERRAIN::FindPath(int32_t startX, int32_t startY, int32_t goalX, int32_t goalY,
                                         bool avoidUnits, const MAPOBJECT* unit)
{
    if (!IsInside(startX, startY) || !IsInside(goalX, goalY)) return {};
    if (startX == goalX && startY == goalY) return {};
    MAP_TILE* start = GetTile(startX, startY);
    MAP_TILE* goal = GetTile(goalX, goalY);
    if (!start || !goal || !start->walkable || !goal->walkable) return {};
    if (start->region != goal->region) return {};

    if (avoidUnits && goal->occupant)
    {
        MAP_POINT free = FindFreeTile(goalX, goalY, startX, startY);
        goalX = free.x, goalY = free.y;
        goal = GetTile(goalX, goalY);
    }
    if (avoidUnits && ManhattanDistance(startX, startY, goalX, goalY) < 10.0f &&
        !CanReachFrom(unit, startX, startY, goalX, goalY))
        return {};

    if (search.TileCount() != tiles.size())
        for (size_t i = 0; i < tiles.size(); ++i)
            CopyForSearch(i);
    search.Reset();
    const int32_t goalIndex = goalX + goalY * columns;
    const int32_t startIndex = startX + startY * columns;
    search.Offer(startIndex, ManhattanDistance(startX, startY, goalX, goalY), 0, -1);

    while (!search.Empty())
    {
        if (avoidUnits && search.Size() > 100) return {};
        const int32_t ci = search.PopMin();
        if (ci == goalIndex)
        {
            std::vector<MAP_POINT> collected; // goal first
            for (int32_t t = goalIndex; t >= 0 && t != startIndex; t = search[t].parent)
            {
                collected.push_back({search[t].x, search[t].y});
                if (collected.size() > 500) return {};
            }
            // A goal moved onto the start tile by FindFreeTile collects nothing; the path is then that tile.
            std::vector<MAP_POINT> path;
            if (!collected.empty()) path.assign(collected.rbegin(), collected.rend() - 1);
            path.push_back({goalX, goalY});
            return path;
        }
        // What the neighbours need of the expanded tile, copied out: offering may add buckets, which moves
        // the records.
        const int32_t steps = search[ci].steps + 1;
        const uint32_t neighbours = search[ci].links;
        // The Manhattan distance left from each neighbour: its column's part plus its row's, indexed by
        // the slot's offset + 1.
        const int32_t towardX = search[ci].x - goalX, towardY = search[ci].y - goalY;
        const int32_t distanceX[3] = {std::abs(towardX - 1), std::abs(towardX), std::abs(towardX + 1)};
        const int32_t distanceY[3] = {std::abs(towardY - 1), std::abs(towardY), std::abs(towardY + 1)};
        // Each slot is its own copy of the code, with its offsets as constants and its own branches, which
        // are predicted apart: the tile behind the walk seldom improves, the one ahead is usually new.
        const auto offerNeighbour = [&](auto slot)
        {
            constexpr int k = decltype(slot)::value;
            if (!(neighbours >> k & 1)) return;
            // Slot k always links the tile at offset k, so the neighbour's place is known without reading it.
            const int32_t ni = ci + NEIGHBOUR_DX[k] + NEIGHBOUR_DY[k] * columns;
            if (avoidUnits && tiles[ni].occupant) return;
            // Steps and distance are whole numbers well inside a float's exact range, so adding them as
            // integers gives the float sum bit for bit. A diagonal step counts the entered tile's cost
            // twice: the Manhattan length of the step.
            const int32_t distance = distanceX[NEIGHBOUR_DX[k] + 1] + distanceY[NEIGHBOUR_DY[k] + 1];
            constexpr float stepLength = NEIGHBOUR_DX[k] && NEIGHBOUR_DY[k] ? 2.0f : 1.0f;
            const float score = static_cast<float>(distance + steps) + search[ni].costTerm * stepLength;
            search.Offer(ni, score, steps, ci);
        };
        ForEachSlot(std::make_integer_sequence<int, 8>{}, offerNeighbour);
    }
    return {};
}
