// The tile grid's records: MAP_POINT (a tile coordinate), TILE_RECT (an inclusive block of tiles) and
// MAP_TILE (one cell: ground, steepness, walkability, links to the neighbours it can be left for, who
// stands on it, and the path search's scratch fields). Tile (x, y) is column x, row y.
//
// Change cost and neighbours only through TERRAIN's BuildTiles and Relink: the path search reads a packed
// copy of them made there. walkable and occupant are the map objects' to set, occupant through
// TERRAIN::SetOccupant (which keeps the occupied bits of the scans for objects); after changing walkable,
// Relink the changed tiles grown by one on each side. Relink relinks only the tiles inside its rectangle:
// a neighbour just outside the changed tiles would keep its link onto a new wall, which the path search
// then steps onto, and would get none onto a reopened tile.
#pragma once

#include <cstdint>

class MAPOBJECT;

struct MAP_POINT
{
    int32_t x = 0, y = 0;
    bool operator==(const MAP_POINT&) const = default;
};

struct TILE_RECT
{
    int32_t left = 0, top = 0, right = 0, bottom = 0; // all inclusive
};

// Neighbour slot k lies at (x + NEIGHBOUR_DX[k], y + NEIGHBOUR_DY[k]).
constexpr int32_t NEIGHBOUR_DX[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int32_t NEIGHBOUR_DY[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

struct MAP_TILE
{
    int32_t groundType = 0;        // 0 grass, 1 stone, 2 snow; also the ground texture index
    int32_t region = 0;            // connected-area label: the smallest tile index the tile can walk to
    float height = 0;              // heightmap value at the tile
    float cost = 0;                // steepness cost, 0.1 … 1.0
    uint8_t walkable = 0;          // 1 if units may stand on and pass the tile
    MAP_TILE* neighbours[8] = {};  // walkable tiles enterable from here, by slot; null where none
    MAPOBJECT* occupant = nullptr; // unit on the tile or building covering it; not owned
    int32_t x = 0, y = 0;          // the tile's own coordinates
    // Scratch fields of the path search in its plain form (every tile reset per search); FindPath keeps
    // the same state in packed records of its own, and CanReach uses inOpen as its reach mark.
    float pathScore = 0;        // priority
    float pathSteps = 0;        // steps from the start
    uint8_t inOpen = 0;         // in the open list; the reach mark of CanReach
    uint8_t closed = 0;         // expanded
    MAP_TILE* parent = nullptr; // predecessor on the best known path
};
