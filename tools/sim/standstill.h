// STANDSTILL_WATCH: the longest time any unit of a match stood on one tile while its orders had it going
// somewhere (moving on its own or with its group, chasing, or going to build), watched once a frame from
// outside the game. A jam shows here as a long standstill; the game itself keeps no such record.
#pragma once

#include "objects/mapobject.h"

#include <string>
#include <unordered_map>

class MATCH;

class STANDSTILL_WATCH
{
  public:
    // Looks at every living unit after a frame of gameSeconds game time.
    void Watch(const MATCH& match, double gameSeconds);
    // The longest standstill as a JSON object: its seconds, and the side, state, tile and game second it
    // began at (null for these when no unit ever stood with somewhere to go).
    std::string Json() const;

  private:
    struct STILL
    {
        MAP_POINT tile;
        double since = 0; // game second the unit was first seen standing on tile with somewhere to go
        int32_t order = 0;
    };
    std::unordered_map<const MAPOBJECT*, STILL> standing; // the units now standing with somewhere to go
    std::unordered_map<const MAPOBJECT*, STILL> next;     // scratch for the next frame's
    double longest = 0;
    STILL longestStill;
    int32_t longestSide = -1;
    double now = 0;
};
