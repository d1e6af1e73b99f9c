/*
 * Measures how long units stay on one tile while their state says they should be travelling. Watch
 * carries each such unit's record from frame to frame and keeps the longest wait seen; Json
 * reports it at any time.
 */
#include "tools/sim/standstill.h"

#include "app/match.h"

#include <cstdio>

namespace
{
bool HasSomewhereToGo(int32_t state)
{
    return state == UNIT::Moving || state == UNIT::GroupMoving || state == UNIT::Chasing ||
           state == UNIT::GoingToBuild;
}
} // namespace

void STANDSTILL_WATCH::Watch(const MATCH& match, double gameSeconds)
{
    now += gameSeconds;
    // The table is rebuilt each frame, so units that died, were removed or stopped travelling drop
    // out, and their time starts again from zero if they resume.
    next.clear();
    for (const auto& player : match.players)
        for (const auto& object : player->objects)
        {
            if (object->isBuilding || object->dead) continue;
            const auto& unit = static_cast<const UNIT&>(*object);
            if (!HasSomewhereToGo(unit.state)) continue;
            // A unit first seen at second 10 and still there at 12.5 has stood 2.5 seconds.
            STILL still{unit.tile, now, unit.state};
            // A unit keeps its record while it stands on the tile it was last seen on; any step starts anew.
            if (auto seen = standing.find(&unit); seen != standing.end() && seen->second.tile == unit.tile)
                still = seen->second;
            next.emplace(&unit, still);
            // On a tie the earlier standstill stays.
            if (now - still.since > longest)
                longest = now - still.since, longestStill = still, longestSide = player->team;
        }
    standing.swap(next);
}

std::string STANDSTILL_WATCH::Json() const
{
    char text[160];
    // The side stays -1 until some wait exceeds zero.
    if (longestSide < 0)
        std::snprintf(text, sizeof text,
                      "{\"seconds\": 0, \"side\": null, \"state\": null, \"tile\": null, "
                      "\"from\": null}");
    else
        std::snprintf(text, sizeof text,
                      "{\"seconds\": %.9g, \"side\": %d, \"state\": %d, \"tile\": [%d, %d], \"from\": %.9g}",
                      longest, longestSide, longestStill.order, longestStill.tile.x, longestStill.tile.y,
                      longestStill.since);
    return text;
}
