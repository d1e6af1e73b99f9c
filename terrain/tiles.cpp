// The tile grid: building it from the heights, links between walkable neighbours, connected areas, the
// local reach test and the free-tile search.
#include "terrain/terrain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

MAP_TILE* TERRAIN::GetTile(int32_t x, int32_t y)
{
    if (tiles.empty() || !IsInside(x, y)) return nullptr;
    return &tiles[x + static_cast<size_t>(y) * columns];
}

const MAP_TILE* TERRAIN::GetTile(int32_t x, int32_t y) const
{
    if (tiles.empty() || !IsInside(x, y)) return nullptr;
    return &tiles[x + static_cast<size_t>(y) * columns];
}

VECTOR3 TERRAIN::TileToWorld(int32_t x, int32_t y) const
{
    const MAP_TILE* tile = GetTile(x, y);
    if (!tile) return {0, 0, 0};
    return {static_cast<float>(x), tile->height, -static_cast<float>(y)};
}

void TERRAIN::CopyForSearch(size_t index)
{
    if (!search.Fits(tiles.size(), columns)) search.Resize(tiles.size(), columns);
    plainPaths.Forget();
    const MAP_TILE& tile = tiles[index];
    SEARCH_TILE& record = search[static_cast<int32_t>(index)];
    record.links = 0;
    for (int k = 0; k < 8; ++k)
        if (tile.neighbours[k]) record.links |= static_cast<uint8_t>(1u << k);
    search.CostTerm(static_cast<int32_t>(index)) = tile.cost * 5.0f;
    record.x = static_cast<int16_t>(index % columns);
    record.y = static_cast<int16_t>(index / columns);
}

void TERRAIN::LinkTile(MAP_TILE& tile)
{
    for (int k = 0; k < 8; ++k)
    {
        tile.neighbours[k] = nullptr;
        MAP_TILE* n = GetTile(tile.x + NEIGHBOUR_DX[k], tile.y + NEIGHBOUR_DY[k]);
        if (n && n->walkable) tile.neighbours[k] = n;
    }
    CopyForSearch(static_cast<size_t>(&tile - tiles.data()));
}

void TERRAIN::BuildTiles()
{
    if (tiles.empty()) return;
    for (int32_t y = 0; y < rows; ++y)
    {
        for (int32_t x = 0; x < columns; ++x)
        {
            MAP_TILE& tile = *GetTile(x, y);
            if (heightmap) tile.height = heightmap->HeightAt(x, y);
            tile.x = x, tile.y = y;
            tile.groundType = tile.height < 0.3f ? 0 : tile.height < 7.0f ? 1 : 2;
        }
    }
    for (int32_t y = 0; y < rows; ++y)
    {
        for (int32_t x = 0; x < columns; ++x)
        {
            MAP_TILE& tile = *GetTile(x, y);
            float sum = 0.0f;
            int32_t count = 0;
            for (int k = 0; k < 8; ++k)
            {
                const MAP_TILE* n = GetTile(x + NEIGHBOUR_DX[k], y + NEIGHBOUR_DY[k]);
                if (!n) continue;
                float difference = n->height - tile.height;
                sum += difference * difference;
                ++count;
            }
            // A 1 × 1 map has no neighbours at all: it counts as flat.
            float mean = count ? sum / static_cast<float>(count) : 0.0f;
            tile.cost = std::min(mean + 0.1f, 1.0f);
            tile.walkable = tile.cost < 0.5f ? 1 : 0;
        }
    }
    for (const TERRAIN_OBJECT& object : terrainObjects)
    {
        if (MAP_TILE* tile = GetTile(object.x, object.y))
        {
            tile->cost = 1.0f;
            tile->walkable = 0;
        }
    }
    for (MAP_TILE& tile : tiles)
        if (tile.walkable) LinkTile(tile);
    for (size_t i = 0; i < tiles.size(); ++i)
        CopyForSearch(i);
    TakeOccupiedBits();
    ComputeRegions();
}

void TERRAIN::TakeOccupiedBits()
{
    occupiedStride = (columns + 63) / 64;
    occupiedBits.assign(static_cast<size_t>(rows) * occupiedStride, 0);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x)
            if (tiles[x + static_cast<size_t>(y) * columns].occupant)
                occupiedBits[static_cast<size_t>(y) * occupiedStride + x / 64] |= uint64_t{1} << (x % 64);
}

void TERRAIN::SetOccupant(MAP_TILE& tile, MAPOBJECT* object)
{
    tile.occupant = object;
    if (occupiedBits.size() != static_cast<size_t>(rows) * occupiedStride) TakeOccupiedBits();
    const size_t index = static_cast<size_t>(&tile - tiles.data());
    const size_t x = index % columns, word = index / columns * occupiedStride + x / 64;
    const uint64_t bit = uint64_t{1} << (x % 64);
    occupiedBits[word] = object ? occupiedBits[word] | bit : occupiedBits[word] & ~bit;
}

void TERRAIN::ComputeRegions()
{
    // A walkable tile's label is the smallest index among the tiles it can walk to (its own included).
    // Taking the tiles in index order and spreading each unlabelled one's index back along the links that
    // lead into it gives every tile that label in one visit: a tile that walks to an already labelled tile
    // was itself labelled when that smaller index spread. Links are followed backwards because after a
    // relink of too small a rectangle they need not run both ways; a non-walkable tile keeps its index.
    constexpr int32_t UNLABELLED = -1;
    for (size_t i = 0; i < tiles.size(); ++i)
        tiles[i].region = tiles[i].walkable ? UNLABELLED : static_cast<int32_t>(i);
    std::vector<const MAP_TILE*> spreading; // labelled tiles whose in-links are still to follow
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        if (tiles[i].region != UNLABELLED) continue;
        const int32_t label = static_cast<int32_t>(i);
        tiles[i].region = label;
        spreading.push_back(&tiles[i]);
        while (!spreading.empty())
        {
            const MAP_TILE* tile = spreading.back();
            spreading.pop_back();
            for (int k = 0; k < 8; ++k)
            {
                // The tile at slot k links back to this one through the opposite slot, 7 − k.
                MAP_TILE* from = GetTile(tile->x + NEIGHBOUR_DX[k], tile->y + NEIGHBOUR_DY[k]);
                if (from && from->region == UNLABELLED && from->neighbours[7 - k] == tile)
                {
                    from->region = label;
                    spreading.push_back(from);
                }
            }
        }
    }
}

void TERRAIN::Relink(const TILE_RECT* rect)
{
    if (!rect)
    {
        BuildTiles();
        return;
    }
    for (int32_t y = rect->top; y <= rect->bottom; ++y)
        for (int32_t x = rect->left; x <= rect->right; ++x)
            if (MAP_TILE* tile = GetTile(x, y); tile && tile->walkable) LinkTile(*tile);
    ComputeRegions();
}

bool TERRAIN::CanReachFrom(const MAPOBJECT* unit, int32_t unitX, int32_t unitY, int32_t x, int32_t y)
{
    if (!unit || !IsInside(unitX, unitY) || !IsInside(x, y)) return false;
    int32_t minX = std::min(unitX, x), maxX = std::max(unitX, x);
    int32_t minY = std::min(unitY, y), maxY = std::max(unitY, y);
    if (ManhattanDistance(minX, minY, maxX, maxY) >= 9.0f) return true;

    for (int32_t ty = minY - 3; ty <= maxY + 3; ++ty)
        for (int32_t tx = minX - 3; tx <= maxX + 3; ++tx)
            if (MAP_TILE* tile = GetTile(tx, ty)) tile->inOpen = 0;
    // The mark spreads from the goal to every tile of the box two wider that links to a marked free tile
    // (or to the unit's own). Spreading it from each newly marked tile reaches the same tiles as sweeping
    // the box until a sweep marks nothing, without the sweeps over tiles that are already settled. A tile
    // is marked once, so the box's tiles bound the list.
    MAP_TILE* goal = GetTile(x, y);
    const MAP_TILE* own = GetTile(unitX, unitY);
    if (goal == own) return true;
    goal->inOpen = 1;
    std::array<MAP_TILE*, 13 * 13> marked;
    size_t count = 0;
    marked[count++] = goal;
    while (count > 0)
    {
        const MAP_TILE* n = marked[--count];
        if (n->occupant && n->occupant != unit) continue;
        for (int k = 0; k < 8; ++k)
        {
            // the tile whose slot k leads to n
            int32_t tx = n->x - NEIGHBOUR_DX[k], ty = n->y - NEIGHBOUR_DY[k];
            if (tx < minX - 2 || tx > maxX + 2 || ty < minY - 2 || ty > maxY + 2) continue;
            MAP_TILE* tile = GetTile(tx, ty);
            if (!tile || tile->inOpen || tile->neighbours[k] != n) continue;
            if (tile == own) return true;
            tile->inOpen = 1;
            marked[count++] = tile;
        }
    }
    return false;
}

MAP_POINT TERRAIN::FindFreeTile(int32_t x, int32_t y, int32_t nearX, int32_t nearY) const
{
    auto isFree = [this](int32_t cx, int32_t cy)
    {
        const MAP_TILE* tile = GetTile(cx, cy);
        return tile && tile->walkable && !tile->occupant;
    };
    if (isFree(x, y)) return {x, y};
    for (int32_t e = 0; e <= 2; ++e)
    {
        float best = 10000.0f;
        MAP_POINT chosen{-1, -1};
        auto consider = [&](int32_t cx, int32_t cy)
        {
            if (!isFree(cx, cy)) return;
            float dx = static_cast<float>(cx - nearX), dy = static_cast<float>(cy - nearY);
            float distance = std::sqrt(dx * dx + dy * dy);
            if (distance < best)
            {
                best = distance;
                chosen = {cx, cy};
            }
        };
        for (int32_t i = y - e; i <= y + e; ++i)
        {
            consider(x - e, i);
            consider(x + e, i);
        }
        for (int32_t m = x - e + 1; m <= x + e - 1; ++m)
        {
            consider(m, y - e);
            consider(m, y + e);
        }
        if (chosen.x != -1 || chosen.y != -1) return chosen;
    }
    return {x, y};
}
