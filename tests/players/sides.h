// The sides of the players' tests, in the list a match keeps them in: red is side 0 (the human side where a
// test has one), blue side 1. The terrain they stand on is a member declared before the list, so that
// their objects are gone before it is.
#pragma once

#include "players/player.h"

#include <memory>
#include <vector>

inline std::vector<std::unique_ptr<PLAYER>> MakeSides(TERRAIN& terrain, int count, DEVICE* device = nullptr)
{
    static const COLOR_VALUE colours[] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    std::vector<std::unique_ptr<PLAYER>> sides;
    for (int index = 0; index < count; ++index)
        sides.push_back(std::make_unique<PLAYER>(index, colours[index], &terrain, device));
    return sides;
}
