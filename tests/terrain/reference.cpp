#include "reference.h"

#include "platform/random.h"
#include "terrain/ground_maps.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Is the tile on the parent chain from `from` back to the start? A closed tile that is must not take
// `from` as its parent: the chain would become a loop.
static bool OnChain(const MAP_TILE* tile, const MAP_TILE* from, const MAP_TILE* start)
{
    for (const MAP_TILE* t = from; t; t = t == start ? nullptr : t->parent)
        if (t == tile) return true;
    return false;
}

// The reach mark swept over the box around unit and goal, two tiles wider, until a sweep marks nothing.
bool ReferenceCanReach(TERRAIN& terrain, const MAPOBJECT* unit, int32_t unitX, int32_t unitY, int32_t x,
                       int32_t y)
{
    if (!unit || !terrain.IsInside(unitX, unitY) || !terrain.IsInside(x, y)) return false;
    int32_t minX = std::min(unitX, x), maxX = std::max(unitX, x);
    int32_t minY = std::min(unitY, y), maxY = std::max(unitY, y);
    if (TERRAIN::ManhattanDistance(minX, minY, maxX, maxY) >= 9.0f) return true;
    for (int32_t ty = minY - 3; ty <= maxY + 3; ++ty)
        for (int32_t tx = minX - 3; tx <= maxX + 3; ++tx)
            if (MAP_TILE* tile = terrain.GetTile(tx, ty)) tile->inOpen = 0;
    terrain.GetTile(x, y)->inOpen = 1;
    const MAP_TILE* own = terrain.GetTile(unitX, unitY);
    for (;;)
    {
        bool changed = false;
        for (int32_t ty = minY - 2; ty <= maxY + 2; ++ty)
            for (int32_t tx = minX - 2; tx <= maxX + 2; ++tx)
            {
                MAP_TILE* tile = terrain.GetTile(tx, ty);
                if (!tile || tile->inOpen) continue;
                for (const MAP_TILE* n : tile->neighbours)
                    if (n && n->inOpen && (!n->occupant || n->occupant == unit))
                    {
                        tile->inOpen = 1;
                        changed = true;
                        break;
                    }
            }
        if (own->inOpen) return true;
        if (!changed) return false;
    }
}

std::vector<MAP_POINT> ReferenceFindPath(TERRAIN& terrain, int32_t startX, int32_t startY, int32_t goalX,
                                         int32_t goalY, bool avoidUnits, const MAPOBJECT* unit)
{
    if (!terrain.IsInside(startX, startY) || !terrain.IsInside(goalX, goalY)) return {};
    if (startX == goalX && startY == goalY) return {};
    MAP_TILE* start = terrain.GetTile(startX, startY);
    MAP_TILE* goal = terrain.GetTile(goalX, goalY);
    if (!start || !goal || !start->walkable || !goal->walkable) return {};
    if (start->region != goal->region) return {};
    if (avoidUnits && goal->occupant)
    {
        MAP_POINT free = terrain.FindFreeTile(goalX, goalY, startX, startY);
        goalX = free.x, goalY = free.y;
        goal = terrain.GetTile(goalX, goalY);
    }
    if (avoidUnits && TERRAIN::ManhattanDistance(startX, startY, goalX, goalY) < 10.0f &&
        !ReferenceCanReach(terrain, unit, startX, startY, goalX, goalY))
        return {};
    for (MAP_TILE& tile : terrain.tiles)
    {
        tile.pathScore = tile.pathSteps = std::numeric_limits<float>::max();
        tile.inOpen = tile.closed = 0;
    }
    start->pathSteps = 0;
    start->pathScore = TERRAIN::ManhattanDistance(startX, startY, goalX, goalY);
    start->inOpen = 1;
    std::vector<MAP_TILE*> open{start};
    for (;;)
    {
        if (open.empty()) return {};
        size_t best = 0;
        for (size_t i = 1; i < open.size(); ++i)
            if (open[i]->pathScore < open[best]->pathScore) best = i;
        if (avoidUnits && open.size() > 100) return {};
        MAP_TILE* c = open[best];
        c->inOpen = 0;
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(best));
        if (c == goal)
        {
            std::vector<MAP_POINT> collected;
            for (const MAP_TILE* t = goal; t && !(t->x == startX && t->y == startY); t = t->parent)
            {
                collected.push_back({t->x, t->y});
                if (collected.size() > 500) return {};
            }
            std::vector<MAP_POINT> path;
            for (size_t i = collected.size(); i-- > 1;)
                path.push_back(collected[i]);
            path.push_back({goalX, goalY});
            return path;
        }
        for (MAP_TILE* n : c->neighbours)
        {
            if (!n || (avoidUnits && n->occupant)) continue;
            float steps = c->pathSteps + 1;
            float step = TERRAIN::ManhattanDistance(c->x, c->y, n->x, n->y);
            float score = (TERRAIN::ManhattanDistance(n->x, n->y, goalX, goalY) + steps) + n->cost * 5 * step;
            if (!n->inOpen && !n->closed)
            {
                n->pathScore = score, n->pathSteps = steps, n->parent = c, n->inOpen = 1;
                open.push_back(n);
            }
            else if (score < n->pathScore && !(n->closed && OnChain(n, c, start)))
            {
                n->pathSteps = steps, n->pathScore = score, n->parent = c;
            }
        }
        c->closed = 1;
    }
}

std::vector<int32_t> ReferenceRegions(const TERRAIN& terrain)
{
    std::vector<int32_t> regions(terrain.tiles.size());
    for (size_t i = 0; i < regions.size(); ++i)
        regions[i] = static_cast<int32_t>(i);
    const MAP_TILE* first = terrain.tiles.data();
    bool changed = true;
    while (changed)
    {
        changed = false;
        for (size_t i = 0; i < regions.size(); ++i)
        {
            const MAP_TILE& tile = terrain.tiles[i];
            if (!tile.walkable) continue;
            for (const MAP_TILE* n : tile.neighbours)
            {
                if (n && n->walkable && regions[n - first] < regions[i])
                {
                    regions[i] = regions[n - first];
                    changed = true;
                }
            }
        }
    }
    return regions;
}

// What a ray test on the patch mesh gives: the distance of the nearest hit, −1 for a miss or no mesh.
static float PatchMeshDistance(const TERRAIN_PATCH& patch, const VECTOR3& origin, const VECTOR3& direction)
{
    MESH_HIT hit;
    if (!patch.mesh || !patch.mesh->Intersect(origin, direction, hit)) return -1.0f;
    return hit.distance;
}

void ReferenceFillPerlin(HEIGHTMAP& grid, int32_t seed, float zoom, float persistence, int32_t octaves)
{
    auto power = [](float base, int32_t exponent)
    {
        float result = 1.0f;
        for (; exponent > 0; exponent >>= 1, base *= base)
            if (exponent & 1) result *= base;
        return result;
    };
    for (int32_t i = 0; i < grid.rows; ++i)
        for (int32_t j = 0; j < grid.columns; ++j)
        {
            float x = zoom * (static_cast<float>(j) / static_cast<float>(grid.columns));
            float y = zoom * (static_cast<float>(i) / static_cast<float>(grid.rows));
            float sum = 0.0f;
            for (int32_t k = 0; k < octaves; ++k)
            {
                float frequency = power(2.0f, k), amplitude = power(persistence, k);
                float fx = frequency * x, fy = frequency * y;
                int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
                float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
                int32_t n = static_cast<int32_t>(static_cast<uint32_t>(ix) + 57u * static_cast<uint32_t>(iy) +
                                                 static_cast<uint32_t>(seed));
                float top = CosineInterpolate(IntegerNoise(n), IntegerNoise(n + 1), tx);
                float bottom = CosineInterpolate(IntegerNoise(n + 57), IntegerNoise(n + 58), tx);
                sum += CosineInterpolate(top, bottom, ty) * amplitude;
            }
            float scaled = std::clamp(128.0f + 128.0f * sum, 0.0f, 255.0f);
            grid.heights[j + static_cast<size_t>(i) * grid.columns] =
                static_cast<float>(static_cast<int32_t>(scaled)) / 255.0f * grid.maxHeight;
        }
}

std::vector<uint8_t> ReferenceShadows(const TERRAIN& terrain)
{
    const int32_t pitch = GROUND_MAP_SIZE;
    std::vector<uint8_t> bytes(static_cast<size_t>(pitch) * pitch, LIGHT_SUN);
    for (int32_t c = 0; c < pitch; ++c)
    {
        for (int32_t j = 0; j < pitch; ++j)
        {
            float fx =
                static_cast<float>(j) / static_cast<float>(pitch) * static_cast<float>(terrain.columns);
            float fy = static_cast<float>(c) / static_cast<float>(pitch) * static_cast<float>(terrain.rows);
            for (const auto& patch : terrain.patches)
            {
                if (!(patch->x0 <= fx && fx < patch->x1 && patch->y0 <= fy && fy < patch->y1)) continue;
                float d = PatchMeshDistance(*patch, {fx, 10000.0f, -fy}, {0, -1, 0});
                if (d < 0) continue;
                VECTOR3 origin{fx, 10000.0f - d + 0.01f, -fy};
                for (const auto& other : terrain.patches)
                {
                    if (BoxBoundProbe(other->boxMin, other->boxMax, origin, terrain.sunDirection) &&
                        PatchMeshDistance(*other, origin, terrain.sunDirection) >= 0)
                    {
                        bytes[static_cast<size_t>(c) * pitch + j] = LIGHT_SHADOW;
                        break;
                    }
                }
                break;
            }
        }
    }
    return bytes;
}

void GenerateTestMap(TERRAIN& terrain, uint32_t seed, int32_t columns, int32_t rows, int32_t patchesPerSide)
{
    terrain.Init(nullptr, columns, rows);
    HEIGHTMAP mask(columns, rows, 2.0f);
    for (int32_t y = 0; y < rows; ++y)
    {
        for (int32_t x = 0; x < columns; ++x)
        {
            // Diagonal bands: black plains, grey foothills, white mountains.
            float wave =
                std::sin(static_cast<float>(x + y) * 0.09f) * std::cos(static_cast<float>(x - y) * 0.05f);
            float level = std::fmax(0.0f, std::fmin(255.0f, 128.0f + 300.0f * wave));
            mask.heights[x + static_cast<size_t>(y) * columns] =
                static_cast<float>(static_cast<int32_t>(level)) / 255.0f * 2.0f;
        }
    }
    SRand(seed);
    terrain.GenerateWithMask(mask, patchesPerSide);
}

std::vector<PATH_SCORING> RunnableScorings()
{
    std::vector<PATH_SCORING> scorings{PATH_SCORING::ONE_AT_A_TIME};
    if (FastestPathScoring() != PATH_SCORING::ONE_AT_A_TIME) scorings.push_back(FastestPathScoring());
    return scorings;
}
