// TERRAIN_PATCH: one drawable block of the terrain, a grid mesh over tiles x0 … x1, y0 … y1 (inclusive;
// neighbouring patches share their border line of vertices). The map is cut into patches so that a whole
// block is culled by one box test and a never-seen block by one flag. Also the patch bounds and the
// straight-down ground ray that the camera and the light map cast at a patch.
#pragma once

#include "platform/math.h"
#include "platform/utility/trimesh.h"

#include <cstdint>
#include <memory>

class TERRAIN;

// Layout of a patch vertex: position, normal, whole-map coordinates (alpha map and fog), ground-texture
// coordinates (each ground texture repeats 8 times across the map).
struct PATCH_VERTEX
{
    VECTOR3 position;
    VECTOR3 normal;
    VECTOR2 mapUv;
    VECTOR2 groundUv;
};
constexpr uint32_t PATCH_FVF = FVF_XYZ | FVF_NORMAL | FVF_TEX2;

// A patch's faces are sorted into subsets by the grounds that show on them: PATCH_BLEND where the alpha
// map mixes grounds, PATCH_ONE_GROUND + t where ground t (0 grass, 1 stone, 2 snow) alone shows.
constexpr uint32_t PATCH_BLEND = 0, PATCH_ONE_GROUND = 1;

class TERRAIN_PATCH
{
  public:
    // Builds the grid mesh of tiles x0 … x1, y0 … y1 from the terrain's tiles, and its box. On failure
    // the patch keeps no mesh and an empty box, and is never drawn.
    RESULT BuildPatchMesh(const TERRAIN& terrain, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          DEVICE* device);
    // Makes drawMesh: the mesh with each cell's two faces in the subset of the grounds that the alpha map
    // (terrain.alphaBytes) shows on the cell, sorted by subset.
    void SortFacesByGround(const TERRAIN& terrain);
    // The faces of one subset; before the sort, every face is PATCH_BLEND's.
    void Draw(uint32_t subset);
    void Release()
    {
        mesh.reset();
        drawMesh.reset();
    }

    DEVICE* device = nullptr;      // not owned; may be null for a map that is never drawn
    std::unique_ptr<TRIMESH> mesh; // the patch grid; null before it is built or when that failed
    // The grid's faces sorted by ground subset, one draw each; null until sorted. The mesh keeps the grid's
    // face order, which picking reads cells from.
    std::unique_ptr<TRIMESH> drawMesh;
    int32_t x0 = 0, y0 = 0;                          // first tile column and row covered
    int32_t x1 = 0, y1 = 0;                          // last tile column and row covered (inclusive)
    VECTOR3 boxMax{-10000.0f, -10000.0f, -10000.0f}; // world box, empty until built
    VECTOR3 boxMin{10000.0f, 10000.0f, 10000.0f};
    uint8_t visible = 1; // 1 once any covered tile has been explored (and before the first fog update)
};

// First tile of patch c of n along a side of `count` tiles; patch c spans PatchBound(c) … PatchBound(c + 1).
int32_t PatchBound(int32_t count, int32_t c, int32_t n);

// Distance along a straight-down ray from origin to the patch's surface, as a ray test on the patch's mesh
// gives it (the nearest of its triangles, the earlier triangle on a tie); −1 when the ray misses the patch.
float GroundRayDistance(const TERRAIN& terrain, const TERRAIN_PATCH& patch, const VECTOR3& origin);
