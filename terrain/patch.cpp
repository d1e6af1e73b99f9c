// The patches: their bounds, boxes and normals, the ground ray cast at them, and the fog grids that decide
// which patches and objects have been seen.
#include "terrain/patch.h"

#include "mesh/box.h"
#include "terrain/cell_ray.h"
#include "terrain/ground_maps.h"
#include "terrain/progress_texts.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>

int32_t PatchBound(int32_t count, int32_t c, int32_t n)
{
    return static_cast<int32_t>(static_cast<float>((count - 1) * c) / static_cast<float>(n));
}

RESULT TERRAIN_PATCH::BuildPatchMesh(const TERRAIN& terrain, int32_t x0_, int32_t y0_, int32_t x1_,
                                     int32_t y1_, DEVICE* device_)
{
    mesh.reset();
    drawMesh.reset();
    device = device_;
    x0 = x0_, y0 = y0_, x1 = x1_, y1 = y1_;
    const int32_t nx = x1 - x0, ny = y1 - y0;
    if (nx <= 0 || ny <= 0) return RESULT_FAIL;
    mesh = TRIMESH::Create(static_cast<uint32_t>(2 * nx * ny), static_cast<uint32_t>((nx + 1) * (ny + 1)),
                           MESH_MANAGED, PATCH_FVF, device);
    if (!mesh) return RESULT_FAIL;

    BOX box;
    auto* vertices = static_cast<PATCH_VERTEX*>(mesh->LockVertexBuffer(LOCK_NONE));
    const float columns = static_cast<float>(terrain.columns), rows = static_cast<float>(terrain.rows);
    for (int32_t y = y0; y <= y1; ++y)
    {
        for (int32_t x = x0; x <= x1; ++x)
        {
            PATCH_VERTEX& vertex = vertices[(y - y0) * (nx + 1) + (x - x0)];
            vertex.position = terrain.TileToWorld(x, y);
            vertex.normal = terrain.VertexNormal(x, y);
            vertex.mapUv = {static_cast<float>(x) / columns, static_cast<float>(y) / rows};
            vertex.groundUv = {8.0f * static_cast<float>(x) / columns, 8.0f * static_cast<float>(y) / rows};
            BoxGrow(box, vertex.position);
        }
    }
    mesh->UnlockVertexBuffer();

    uint16_t* index = mesh->LockIndexBuffer(LOCK_NONE);
    const int32_t w = nx + 1;
    for (int32_t j = 0; j < ny; ++j)
    {
        for (int32_t i = 0; i < nx; ++i)
        {
            // Two triangles split along the diagonal from (x + 1, y) to (x, y + 1); picking relies on it.
            const int32_t v = i + j * w;
            const int32_t corners[6] = {v, v + 1, v + w, v + w, v + 1, v + w + 1};
            for (int32_t corner : corners)
                *index++ = static_cast<uint16_t>(corner);
        }
    }
    mesh->UnlockIndexBuffer();
    uint32_t* attributes = mesh->LockAttributeBuffer(LOCK_NONE);
    std::fill(attributes, attributes + mesh->FaceCount(), 0u);
    mesh->UnlockAttributeBuffer();
    boxMax = box.boxMax, boxMin = box.boxMin;
    return RESULT_OK;
}

namespace
{
// The alpha-map texels that bilinear filtering may read over tiles first … last of a side of count tiles
// (the patch vertex at tile x has the map coordinate x / count), widened by a thirty-second of a texel
// for the rounding of the interpolated coordinates and the filter's fixed-point weights. Unwrapped: the
// sampler wraps them around the map.
void TexelSpan(int32_t first, int32_t last, int32_t count, int32_t& from, int32_t& to)
{
    const double scale = double(GROUND_MAP_SIZE) / double(count), slack = 1.0 / 32.0;
    from = static_cast<int32_t>(std::floor(first * scale - 0.5 - slack));
    to = static_cast<int32_t>(std::floor(last * scale - 0.5 + slack)) + 1;
}
} // namespace

void TERRAIN_PATCH::SortFacesByGround(const TERRAIN& terrain)
{
    drawMesh.reset();
    if (!mesh || terrain.alphaBytes.size() != size_t(GROUND_MAP_SIZE) * GROUND_MAP_SIZE * 4) return;
    std::unique_ptr<TRIMESH> sorted = mesh->CloneMeshFvf(MESH_MANAGED, mesh->Fvf(), device);
    if (!sorted) return;
    const int32_t nx = x1 - x0, ny = y1 - y0;
    uint32_t* attributes = sorted->LockAttributeBuffer(LOCK_NONE);
    for (int32_t j = 0; j < ny; ++j)
    {
        int32_t rowFrom, rowTo;
        TexelSpan(y0 + j, y0 + j + 1, terrain.rows, rowFrom, rowTo);
        for (int32_t i = 0; i < nx; ++i)
        {
            int32_t columnFrom, columnTo;
            TexelSpan(x0 + i, x0 + i + 1, terrain.columns, columnFrom, columnTo);
            // A ground alone shows where every texel read gives it the whole weight.
            bool alone[3] = {true, true, true};
            for (int32_t r = rowFrom; r <= rowTo; ++r)
                for (int32_t c = columnFrom; c <= columnTo; ++c)
                {
                    const size_t texel = size_t((r + GROUND_MAP_SIZE) % GROUND_MAP_SIZE) * GROUND_MAP_SIZE +
                                         size_t((c + GROUND_MAP_SIZE) % GROUND_MAP_SIZE);
                    for (int32_t t = 0; t < 3; ++t)
                        alone[t] = alone[t] && terrain.alphaBytes[texel * 4 + t] == 255;
                }
            uint32_t subset = PATCH_BLEND;
            for (uint32_t t = 0; t < 3; ++t)
                if (alone[t]) subset = PATCH_ONE_GROUND + t;
            const size_t face = 2 * (size_t(j) * nx + i);
            attributes[face] = attributes[face + 1] = subset;
        }
    }
    sorted->UnlockAttributeBuffer();
    if (sorted->OptimizeInplace(MESHOPT_ATTRSORT) == RESULT_OK) drawMesh = std::move(sorted);
}

void TERRAIN_PATCH::Draw(uint32_t subset)
{
    if (drawMesh)
        drawMesh->DrawSubset(subset);
    else if (mesh && subset == PATCH_BLEND)
        mesh->DrawSubset(0);
}

void TERRAIN::BuildPatches(int32_t n)
{
    patches.clear();
    for (int32_t r = 0; r < n; ++r)
    {
        ShowProgress(TEXT_BUILDING_PATCHES, static_cast<float>(r) / static_cast<float>(n));
        for (int32_t c = 0; c < n; ++c)
        {
            auto patch = std::make_unique<TERRAIN_PATCH>();
            patch->BuildPatchMesh(*this, PatchBound(columns, c, n), PatchBound(rows, r, n),
                                  PatchBound(columns, c + 1, n), PatchBound(rows, r + 1, n), device);
            patches.push_back(std::move(patch));
        }
    }
}

float GroundRayDistance(const TERRAIN& terrain, const TERRAIN_PATCH& patch, const VECTOR3& origin)
{
    // TileToWorld's points, read straight from the tiles: a cell's corners are always inside the map.
    auto cornersOf = [&terrain](int32_t x, int32_t y)
    {
        const MAP_TILE* top = &terrain.tiles[x + static_cast<size_t>(y) * terrain.columns];
        const MAP_TILE* bottom = top + terrain.columns;
        const float left = static_cast<float>(x), right = static_cast<float>(x + 1);
        const float near = -static_cast<float>(y), far = -static_cast<float>(y + 1);
        return CELL_CORNERS{{left, top[0].height, near},
                            {right, top[1].height, near},
                            {left, bottom[0].height, far},
                            {right, bottom[1].height, far}};
    };
    return GroundDistance(patch, origin, cornersOf);
}

VECTOR3 TERRAIN::VertexNormal(int32_t x, int32_t y) const
{
    const int32_t dx[6] = {-1, 0, 1, 1, 0, -1};
    const int32_t dy[6] = {0, -1, -1, 0, 1, 1};
    // TileToWorld's points, read straight from the tiles once the six around are known to be on the map
    // (and so the centre too): every vertex of every patch asks for seven.
    auto point = [this](int32_t px, int32_t py) -> VECTOR3
    {
        if (tiles.empty()) return TileToWorld(px, py);
        return {static_cast<float>(px), tiles[px + static_cast<size_t>(py) * columns].height,
                -static_cast<float>(py)};
    };
    for (int l = 0; l < 6; ++l)
        if (!IsInside(x + dx[l], y + dy[l])) return {0, 1, 0};
    VECTOR3 around[6];
    for (int l = 0; l < 6; ++l)
        around[l] = point(x + dx[l], y + dy[l]);
    VECTOR3 centre = point(x, y), sum;
    for (int l = 0; l < 6; ++l)
    {
        PLANE plane = PlaneFromPoints(centre, around[l], around[(l + 1) % 6]);
        sum += VECTOR3{plane.a, plane.b, plane.c};
    }
    return Vec3Normalize(sum);
}

void TERRAIN::MarkSeen(int32_t ox, int32_t oy, float sight)
{
    if (visibleNow.size() != tiles.size() || explored.size() != tiles.size()) return;
    // A sight of −1 or less truncates to a radius that covers nothing; NaN covers nothing either. Both are
    // turned away here because converting NaN, or a float beyond the int range, to int is undefined.
    if (!(sight > -1.0f)) return;
    // Only the part of the square inside the map is visited, however large the sight.
    float reach = std::min(sight, static_cast<float>(columns + rows));
    int32_t r = static_cast<int32_t>(reach);
    for (int32_t y = std::max(oy - r, 0); y <= std::min(oy + r, rows - 1); ++y)
    {
        for (int32_t x = std::max(ox - r, 0); x <= std::min(ox + r, columns - 1); ++x)
        {
            size_t i = x + static_cast<size_t>(y) * columns;
            visibleNow[i] = 1;
            explored[i] = 1;
        }
    }
}

void TERRAIN::UpdateExploredFlags()
{
    auto seen = [this](int32_t x, int32_t y)
    { return IsInside(x, y) && !explored.empty() && explored[x + static_cast<size_t>(y) * columns]; };
    for (auto& patch : patches)
    {
        patch->visible = 0;
        for (int32_t y = patch->y0; y <= patch->y1 && !patch->visible; ++y)
            for (int32_t x = patch->x0; x <= patch->x1 && !patch->visible; ++x)
                if (seen(x, y)) patch->visible = 1;
    }
    for (TERRAIN_OBJECT& object : terrainObjects)
        object.visible = seen(object.x, object.y) ? 1 : 0;
}
