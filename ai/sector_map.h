// SECTOR_MAP: what one computer side has learnt of the map, in a fixed grid of 10 × 10 sectors. Each
// sector remembers whether the side has met nothing there yet, only its own strength, enemies where it
// stood without strength, or both sides' strength; a sector is re-examined only while the side has
// something standing in it. Explore groups head for the nearest sector not yet known, attack groups for
// the nearest hostile one (ai/ai_group.h). Strength is a map object's damage × hit points, so buildings
// add none.
#pragma once

#include "terrain/tiles.h"

#include <cstdint>
#include <vector>

class PLAYER;
class TERRAIN;

enum SECTOR_STATUS : int32_t
{
    SECTOR_UNSEEN = 0,     // nothing learnt yet
    SECTOR_OWN = 1,        // own strength only
    SECTOR_THREATENED = 2, // enemy strength where the side stood without strength
    SECTOR_CONTESTED = 3,  // both sides' strength
};

struct SECTOR
{
    int32_t x0 = 0, y0 = 0;         // first column and row
    int32_t x1 = 0, y1 = 0;         // end column and row, not part of the sector
    int32_t status = SECTOR_UNSEEN; // SECTOR_STATUS
    int32_t enemyStrength = 0;      // sums of the last evaluation
    int32_t ownStrength = 0;

    // Re-examines the sector's tiles for the side of team.
    void Evaluate(const TERRAIN& terrain, int32_t team);
    MAP_POINT Centre() const;
    // Does some tile of the sector share the connected area of tile (px, py)? False off the map.
    bool IsReachableFrom(const TERRAIN& terrain, int32_t px, int32_t py) const;
};

class SECTOR_MAP
{
  public:
    // Sector (row i, column j) starts at ⌊(size − 1) · j / count⌋, so the last column and row of the map
    // belong to no sector.
    SECTOR_MAP(const TERRAIN* terrain, const PLAYER* owner, int32_t columns, int32_t rows);

    void Evaluate();
    // The nearest unseen sector reachable from (px, py), nearer home breaking ties; a random one if none.
    const SECTOR& FindUnexplored(int32_t px, int32_t py) const;
    // The nearest threatened or contested sector; a random one if none.
    const SECTOR& FindEnemy(int32_t px, int32_t py) const;
    const SECTOR& RandomSector() const; // draws once from the shared generator

    const TERRAIN* terrain = nullptr; // not owned
    const PLAYER* owner = nullptr;    // the side whose computer player keeps the map; not owned
    int32_t width = 0, height = 0;    // the terrain's columns and rows at construction
    std::vector<SECTOR> sectors;      // row-major

  private:
    // Distance from the sector's centre to (px, py) plus 0.6 × its distance to the owner's home tile.
    float Score(const SECTOR& sector, int32_t px, int32_t py) const;
};
