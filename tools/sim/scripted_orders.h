// SCRIPTED_ORDERS: a person's orders for one side of a headless networked match, drawn from a generator of
// its own (the match's shared one is the match's): about one order a game second, of every kind in turn,
// a quarter naming something that is not the side's to order or is no longer there; with lies, every
// fifth order is given for another side, which the host must refuse.
#pragma once

#include "app/match.h"

#include <random>

class SCRIPTED_ORDERS
{
  public:
    SCRIPTED_ORDERS(uint32_t seed, int32_t side, bool lies) : draw(seed), side(side), lies(lies) {}
    void Orders(const MATCH& match, std::vector<COMMAND>& out);
    int64_t given = 0;

  private:
    int32_t Uniform(int32_t low, int32_t high)
    {
        return std::uniform_int_distribution<int32_t>(low, high)(draw);
    }
    OBJECT_ID Any(const PLAYER& owner, bool building);
    MAP_POINT Near(MAP_POINT centre, int32_t reach);

    std::mt19937 draw;
    int32_t side;
    bool lies;
    double nextOrder = 1;
};
