#include "players/leg_planner.h"

#include <deque>

void LEG_PLANNER::CountSteps()
{
    const int32_t columns = terrain->columns;
    steps.assign(terrain->tiles.size(), -1);
    std::deque<int32_t> open{goal.x + goal.y * columns};
    steps[size_t(open.front())] = 0;
    while (!open.empty())
    {
        const int32_t at = open.front();
        open.pop_front();
        const MAP_TILE& tile = terrain->tiles[size_t(at)];
        for (int k = 0; k < 8; ++k)
        {
            // The tile in slot k leads here through its link in the opposite slot, 7 − k.
            const MAP_TILE* from = terrain->GetTile(tile.x + NEIGHBOUR_DX[k], tile.y + NEIGHBOUR_DY[k]);
            if (!from || from->neighbours[7 - k] != &tile) continue;
            const auto index = size_t(from - terrain->tiles.data());
            if (steps[index] >= 0) continue;
            steps[index] = steps[size_t(at)] + 1;
            open.push_back(int32_t(index));
        }
    }
}

std::vector<MAP_POINT> LEG_PLANNER::LegsFor(const UNIT& unit)
{
    if (!terrain) return {};
    const MAP_TILE* start = terrain->GetTile(unit.tile.x, unit.tile.y);
    const MAP_TILE* end = terrain->GetTile(goal.x, goal.y);
    if (!start || !end || !start->walkable || !end->walkable || start->region != end->region) return {};
    if (start == end || !terrain->FindPath(unit.tile.x, unit.tile.y, goal.x, goal.y, false, &unit).empty())
        return {};
    if (steps.empty()) CountSteps();
    const auto Steps = [&](const MAP_TILE* t) { return steps[size_t(t - terrain->tiles.data())]; };
    if (Steps(start) < 0) return {};
    // Down the counts, taking the first neighbour slot that is one step nearer, so that ways that meet go on
    // as one.
    std::vector<MAP_POINT> legs;
    for (const MAP_TILE* at = start; Steps(at) > 0;)
    {
        const int32_t next = Steps(at) - 1;
        for (const MAP_TILE* n : at->neighbours)
            if (n && Steps(n) == next)
            {
                at = n;
                break;
            }
        if (Steps(at) != next) return {}; // links changed under the counts: cannot happen inside a frame
        if (next > 0 && next % LEG_STEPS == 0) legs.push_back({at->x, at->y});
    }
    legs.push_back(goal);
    return legs;
}
