// COMMAND: one thing a player tells the match to do with the side's objects, named by their OBJECT_ID so
// that a command means the same when it is carried out later, recorded, or read back from a file: walk
// units to a tile, send units after a target, have a farmer lay a building, have a building train its
// unit. The human side's control makes them; the match carries out each frame's at one place in its
// frame (ApplyCommand), in the order they were made. The computer sides give their orders inside the
// match and make none.
#pragma once

#include "objects/mapobject.h"

#include <cstdint>
#include <memory>
#include <vector>

class PLAYER;

enum class COMMAND_KIND : uint8_t
{
    MOVE = 0,   // units, tile
    ATTACK = 1, // units, object (the target)
    BUILD = 2,  // object (the farmer), type (BUILDING_TYPE), tile (the site)
    TRAIN = 3,  // object (the building), type (UNIT_TYPE)
    // side (a person's side whose game has left a networked match), type (the difficulty its computer
    // player plays at): carried out by the match, which gives the side a computer player
    HAND_OVER = 4,
};
constexpr int32_t COMMAND_KINDS = 5;

struct COMMAND
{
    COMMAND_KIND kind = COMMAND_KIND::MOVE;
    int32_t side = 0;             // index of the side that gives it
    std::vector<OBJECT_ID> units; // move and attack: the units ordered, in the side's list order
    OBJECT_ID object;             // attack: the target; build: the farmer; train: the building
    int32_t type = 0;             // build: BUILDING_TYPE; train: UNIT_TYPE
    MAP_POINT tile;               // move: the goal; build: the building's origin tile
    bool operator==(const COMMAND&) const = default;
};

// Carries out command on the match's sides (by side index), as the click that made it would have at
// once. What it names must still be there: a unit or building that is gone from its side's list, dead,
// or not the giving side's own is left out, as a click on nothing would be, and a command left with
// nothing to act on does nothing. An attack's target must be an enemy still in its side's list (a dead
// one ends the attack at once, as a click on it does); a move or building site must lie on the map; a
// building trains only its own unit, finished, idle, affordable and under the unit limit, as its panel
// button allows. Returns whether anything was ordered; a hand-over is the match's, never ordered here.
bool ApplyCommand(const COMMAND& command, const std::vector<std::unique_ptr<PLAYER>>& sides);
