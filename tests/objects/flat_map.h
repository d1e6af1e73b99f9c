// A flat open map with two sides on it, red (team 0) and blue (team 1), for the map object tests. Objects
// are made through the sides, as in a match, so each one is owned by its side's list. The effect list is
// program-wide: every test ends with it empty, as a new run has it.
#pragma once

#include "effects/effect.h"
#include "effects/fire.h"
#include "objects/building.h"
#include "objects/fireball.h"
#include "objects/unit.h"
#include "plain.h"
#include "players/player.h"

#include <gtest/gtest.h>

class FLAT_MAP : public ::testing::Test
{
  protected:
    explicit FLAT_MAP(int32_t size = 150, DEVICE* device = nullptr)
        : red(0, {1, 0, 0, 1}, &terrain, device), blue(1, {0, 0, 1, 1}, &terrain, device)
    {
        MakePlain(terrain, size, size);
    }
    ~FLAT_MAP() override { ClearEffects(effectList); }

    static UNIT& Unit(PLAYER& side, int32_t type, int32_t x, int32_t y)
    {
        return static_cast<UNIT&>(*side.AddObject(type, x, y, false, false));
    }
    static BUILDING& Building(PLAYER& side, int32_t type, int32_t x, int32_t y, bool finished = true)
    {
        return static_cast<BUILDING&>(*side.AddObject(type, x, y, true, finished));
    }
    MAPOBJECT* OccupantOf(int32_t x, int32_t y) { return terrain.GetTile(x, y)->occupant; }

    TERRAIN terrain; // before the sides, so their objects go first
    PLAYER red, blue;
};
