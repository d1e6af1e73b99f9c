// A 64-bit hash of a match's whole simulation state: every side's money, turns and computer player
// (timers, sector map, groups), every object with its orders, every tile's walkability and occupant, the
// effect list's length and the shared generator's state. Two runs that hash alike have played alike.
#pragma once

#include <cstdint>

class MATCH;

uint64_t StateHash(const MATCH& match);
