// A flat open map with two sides for the computer player's tests: red (team 0) played by a computer
// controller, blue (team 1) its enemy. The sides start empty (no farmer drawn); objects are made through
// them, as in a match, so each one is owned by its side's list. The generator is seeded per test.
#pragma once

#include "ai/ai_controller.h"
#include "plain.h"
#include "platform/random.h"
#include "players/player.h"

#include <gtest/gtest.h>

class SIDES_MAP : public ::testing::Test
{
  protected:
    explicit SIDES_MAP(int32_t size = 150)
        : red(0, {1, 0, 0, 1}, &terrain, nullptr), blue(1, {0, 0, 1, 1}, &terrain, nullptr)
    {
        MakePlain(terrain, size, size);
        SRand(7);
        red.kind = COMPUTER_SIDE;
        red.homeTile = {30, 30};
        ai = std::make_unique<AI_CONTROLLER>(&red, &terrain);
    }

    static UNIT& Unit(PLAYER& side, int32_t type, int32_t x, int32_t y)
    {
        return static_cast<UNIT&>(*side.AddObject(type, x, y, false, false));
    }
    static BUILDING& Building(PLAYER& side, int32_t type, int32_t x, int32_t y, bool finished = true)
    {
        return static_cast<BUILDING&>(*side.AddObject(type, x, y, true, finished));
    }
    AI_CONTROLLER& Ai() { return *ai; }

    TERRAIN terrain; // before the sides, so their objects go first
    PLAYER red, blue;
    std::unique_ptr<AI_CONTROLLER> ai; // plays red; goes before the sides
};
