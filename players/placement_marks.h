// The marks under a building's placement preview: one square on every tile the placement test asks about
// (the footprint grown by two), faint green where the tile lets the building stand and in the colour of
// refusal where it does not, so that the player sees which tree, rock, slope, raised ground, building or
// map edge is in the way. Units standing there are not in the way (they step aside when the building is
// laid), so they leave their tile green.
#pragma once

#include "terrain/terrain.h"

#include <cstdint>
#include <vector>

struct TILE_MARK
{
    MAP_POINT tile;       // may lie off the map
    bool blocked = false; // off the map, not flat grass, or not walkable
    bool operator==(const TILE_MARK&) const = default;
};

// The tiles CanPlaceBuilding(type, x, y) asks about, row by row; it allows the building exactly when none
// of them is blocked.
std::vector<TILE_MARK> PlacementMarks(int32_t type, int32_t x, int32_t y, const TERRAIN& terrain);

// Lays the marks that are blocked (or those that are not) on the ground through the device's current view
// and projection. The free ones go under the preview and the blocked ones over it, so that what is in the
// way shows through the building and the free tiles do not tint it.
void DrawPlacementMarks(DEVICE& device, const TERRAIN& terrain, const std::vector<TILE_MARK>& marks,
                        bool blocked);
