/*
 * Divides the map into sectors, records whose strength stands in each, and picks the sector a
 * group should head for. SECTOR_MAP::Evaluate refreshes the sectors for the owner's team;
 * FindUnexplored and FindEnemy then choose by the stored status and the lowest Score. Both return
 * a reference into sectors, so that list must not change while the result is in use.
 */
#include "ai/sector_map.h"

#include "platform/random.h"
#include "players/player.h"
#include "terrain/terrain.h"

#include <cmath>

namespace
{
float Distance(MAP_POINT a, int32_t x, int32_t y)
{
    int32_t dx = a.x - x, dy = a.y - y;
    return std::sqrt(float(dx * dx + dy * dy));
}
} // namespace

void SECTOR::Evaluate(const TERRAIN& terrain, int32_t team)
{
    enemyStrength = ownStrength = 0;
    bool present = false;
    for (int32_t y = y0; y < y1; ++y)
    {
        if (!terrain.IsInside(x0, y) || !terrain.IsInside(x1 - 1, y)) continue;
        terrain.ForEachOccupied(y, x0, x1 - 1,
                                [&](const MAP_TILE& tile)
                                {
                                    const MAPOBJECT& object = *tile.occupant;
                                    int32_t strength = object.damage * object.hitPoints;
                                    // An object without damage adds 0 strength but still counts as
                                    // presence.
                                    if (object.team == team)
                                        ownStrength += strength, present = true;
                                    else
                                        enemyStrength += strength;
                                });
    }
    // With nothing of the side here the old status stands, though the sums are new. With presence,
    // enemy 50 and own 0 give SECTOR_THREATENED, 50 and 30 SECTOR_CONTESTED; if both are 0 the
    // status also stays.
    if (!present) return;
    if (enemyStrength > 0)
        status = ownStrength > 0 ? SECTOR_CONTESTED : SECTOR_THREATENED;
    else if (ownStrength > 0)
        status = SECTOR_OWN;
}

MAP_POINT SECTOR::Centre() const
{
    return {int32_t(float(x1 - x0) * 0.5f + float(x0)), int32_t(float(y1 - y0) * 0.5f + float(y0))};
}

bool SECTOR::IsReachableFrom(const TERRAIN& terrain, int32_t px, int32_t py) const
{
    const MAP_TILE* start = terrain.GetTile(px, py);
    if (!start) return false;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            if (const MAP_TILE* tile = terrain.GetTile(x, y); tile && tile->region == start->region)
                return true;
    return false;
}

SECTOR_MAP::SECTOR_MAP(const TERRAIN* terrain_, const PLAYER* owner_, int32_t columns, int32_t rows)
    : terrain(terrain_), owner(owner_)
{
    if (terrain) width = terrain->columns, height = terrain->rows;
    // For 128 columns in 10 sectors the bounds are 0, 12, 25 and so on to 127. One sector's end is
    // the next one's start, so there are no gaps or overlaps.
    auto bound = [](int32_t size, int32_t index, int32_t count)
    { return int32_t(double((size - 1) * index) / double(count)); };
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
        {
            SECTOR sector;
            sector.x0 = bound(width, j, columns), sector.x1 = bound(width, j + 1, columns);
            sector.y0 = bound(height, i, rows), sector.y1 = bound(height, i + 1, rows);
            sectors.push_back(sector);
        }
}

void SECTOR_MAP::Evaluate()
{
    if (!terrain || !owner) return;
    for (SECTOR& sector : sectors)
        sector.Evaluate(*terrain, owner->team);
}

float SECTOR_MAP::Score(const SECTOR& sector, int32_t px, int32_t py) const
{
    MAP_POINT centre = sector.Centre();
    MAP_POINT home = owner ? owner->homeTile : MAP_POINT{0, 0};
    // A sector 30 tiles from the group and 50 from home scores 60; one at 40 and 20 scores 52 and
    // is preferred.
    return Distance(centre, px, py) + 0.6f * Distance(centre, home.x, home.y);
}

const SECTOR& SECTOR_MAP::FindUnexplored(int32_t px, int32_t py) const
{
    const SECTOR* choice = nullptr;
    float best = 100000.0f;
    for (const SECTOR& sector : sectors)
    {
        // The status is tested first because IsReachableFrom may scan the whole sector.
        if (sector.status != SECTOR_UNSEEN || !terrain || !sector.IsReachableFrom(*terrain, px, py)) continue;
        if (float score = Score(sector, px, py); score < best) best = score, choice = &sector;
    }
    return choice ? *choice : RandomSector();
}

const SECTOR& SECTOR_MAP::FindEnemy(int32_t px, int32_t py) const
{
    const SECTOR* choice = nullptr;
    float best = 100000.0f;
    for (const SECTOR& sector : sectors)
    {
        // Reachability is not tested here; FormGroups checks it before it sends an attack group
        // out.
        if (sector.status != SECTOR_THREATENED && sector.status != SECTOR_CONTESTED) continue;
        if (float score = Score(sector, px, py); score < best) best = score, choice = &sector;
    }
    return choice ? *choice : RandomSector();
}

const SECTOR& SECTOR_MAP::RandomSector() const
{
    // Needs at least one sector, or the remainder would divide by zero.
    return sectors[size_t(Rand()) % sectors.size()];
}
