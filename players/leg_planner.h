// LEG_PLANNER: the way to a far goal in legs the path search can walk. The search gives up on a path of more
// than 500 steps, so a unit ordered to a reachable tile farther than that would stand still. For such an
// order the planner counts the steps from every tile to the goal once (a breadth-first walk back along the
// tile links, units ignored as the order's own search ignores them), follows them down from the unit's
// tile, and cuts that way into legs of at most LEG_STEPS steps: the unit walks to each leg's end in turn
// (UNIT::legs), each time by the ordinary search. Units whose ways meet share the rest of the way and its
// leg ends.
//
// Everything here reads only the match's tiles, in a fixed order, so the same command plans the same legs
// whenever it is carried out, in the game, a replay or a loaded game.
#pragma once

#include "objects/unit.h"
#include "terrain/terrain.h"

#include <cstdint>
#include <vector>

// The most steps of a leg, well inside the search's 500: a unit starts a leg near the last one's end, not on
// it, and the search's own path may be longer than the fewest steps.
constexpr int32_t LEG_STEPS = 100;

class LEG_PLANNER
{
  public:
    // Plans nothing without a terrain.
    LEG_PLANNER(TERRAIN* terrain, MAP_POINT goal) : terrain(terrain), goal(goal) {}

    // The ends of the legs by which unit reaches the goal, in order, the goal last; empty when the path
    // search goes there in one, or when no way leads there (another region, ground nobody stands on).
    std::vector<MAP_POINT> LegsFor(const UNIT& unit);

  private:
    void CountSteps();

    TERRAIN* terrain;           // not owned
    MAP_POINT goal;             // the order's tile
    std::vector<int32_t> steps; // per tile, steps to the goal, −1 where none leads; filled when first needed
};
