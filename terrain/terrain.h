// TERRAIN: the map of a match. It generates the heights and scatters the trees and rocks, keeps the tile
// grid with walkability, connected areas and the path search, the drawable patches, the fog-of-war grids
// of the human side, and the ground alpha map and sun light map. One lives inside the application for
// the whole run; Init builds a new map for every match.
//
// Map objects (units and buildings) are known here only as occupants and as the sources of sight: the
// operations that read their tile or sight radius are templates, so the terrain needs no map object
// definition and map objects can include the terrain.
#pragma once

#include "mesh/mesh.h"
#include "platform/device.h"
#include "platform/math.h"
#include "platform/utility/font.h"
#include "render/shader.h"
#include "terrain/heightmap.h"
#include "terrain/patch.h"
#include "terrain/path_memo.h"
#include "terrain/path_queue.h"
#include "terrain/tiles.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CAMERA;

// One scattered tree or rock.
struct TERRAIN_OBJECT
{
    int32_t x = 0, y = 0;                            // tile it stands on
    MESH_INSTANCE instance;                          // placement on the ground of its tile, and its mesh
    int32_t meshIndex = 0;                           // into terrainMeshes: 0 tree, 1 rock
    VECTOR3 boxMax{-10000.0f, -10000.0f, -10000.0f}; // world box, computed once at creation
    VECTOR3 boxMin{10000.0f, 10000.0f, 10000.0f};
    uint8_t visible = 0; // drawn only when 1; set from the explored grid by the fog update
};

// The meshes of the terrain objects, loaded once for the whole run: 0 "Media/meshes/tr.x", 1
// "Media/meshes/st.x".
extern std::vector<std::unique_ptr<MESH>> terrainMeshes;
void LoadTerrainMeshes(DEVICE* device);
void ReleaseTerrainMeshes();

// The terrain meshes of one device for a scope (tools and tests; the application loads and releases them
// itself). Declare it after the device, so the meshes go first.
struct TERRAIN_MESHES
{
    explicit TERRAIN_MESHES(DEVICE& device) { LoadTerrainMeshes(&device); }
    ~TERRAIN_MESHES() { ReleaseTerrainMeshes(); }
    TERRAIN_MESHES(const TERRAIN_MESHES&) = delete;
    TERRAIN_MESHES& operator=(const TERRAIN_MESHES&) = delete;
};

class TERRAIN
{
  public:
    TERRAIN() = default;
    TERRAIN(const TERRAIN&) = delete;
    TERRAIN& operator=(const TERRAIN&) = delete;

    // ---- generation
    // Creates the per-map resources and generates a map of columns × rows tiles with 15 patches a side.
    void Init(DEVICE* device, int32_t columns, int32_t rows);
    // Heights, objects, tiles, patches, alpha map, light map, landscape picture; draws from Rand.
    void Generate(int32_t patchesPerSide);
    // Generate with the mask picture already loaded (all 0 gives a flat plain).
    void GenerateWithMask(const HEIGHTMAP& mask, int32_t patchesPerSide);
    // Its first part: the heights, the trees and rocks and the tile grid, all the random draws of a map
    // and nothing that is drawn. The tile grid must already be allocated (Init).
    void GenerateGround(const HEIGHTMAP& mask);
    // Drops the patches, the heightmap and the objects (the tiles, fog grids and textures stay).
    void Clear();
    // Clear, and gives back everything else Init took from the device (textures, shaders, the loading
    // screen's font), so that between matches the map holds nothing on it.
    void Release();
    // One loading-screen frame: the text over a bar filled to fraction. Texts are Shift-JIS.
    void ShowProgress(const char* text, float fraction);
    // Appends a tree (0) or rock (1) at tile (x, y), drawing its rotation and scale from Rand.
    void AddTerrainObject(int32_t meshIndex, int32_t x, int32_t y);

    // ---- tiles and paths
    bool IsInside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < columns && y < rows; }
    MAP_TILE* GetTile(int32_t x, int32_t y);
    const MAP_TILE* GetTile(int32_t x, int32_t y) const;
    VECTOR3 TileToWorld(int32_t x, int32_t y) const; // (0, 0, 0) outside the map
    static float ManhattanDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        return static_cast<float>(std::abs(x1 - x2) + std::abs(y1 - y2));
    }
    void BuildTiles();
    void ComputeRegions();
    // Relinks the walkable tiles of rect (the whole grid when null) and recomputes the regions. Pass the
    // tiles whose walkable changed grown by one on each side (tiles.h says why).
    void Relink(const TILE_RECT* rect);
    // Can the unit reach (x, y) from its tile through nearby free tiles? True for far goals (Manhattan
    // span 9 or more), which are left to the path search.
    template <class UNIT> bool CanReach(const UNIT* unit, int32_t x, int32_t y)
    {
        return unit && CanReachFrom(unit, unit->tile.x, unit->tile.y, x, y);
    }
    // CanReach for a unit standing on (unitX, unitY); false when unit is null.
    bool CanReachFrom(const MAPOBJECT* unit, int32_t unitX, int32_t unitY, int32_t x, int32_t y);
    // (x, y) if free, else the free tile within two rings nearest to (nearX, nearY), else (x, y).
    MAP_POINT FindFreeTile(int32_t x, int32_t y, int32_t nearX, int32_t nearY) const;
    // The tiles from the first step after the start to the goal; empty when there is no path. The unit
    // stands on the start tile (it is the one CanReach asks about); it may be null.
    std::vector<MAP_POINT> FindPath(int32_t startX, int32_t startY, int32_t goalX, int32_t goalY,
                                    bool avoidUnits, const MAPOBJECT* unit);
    // Makes object the occupant of tile (null: nobody's). The map objects claim and release tiles only
    // through it: it keeps the occupied bits that the scans for objects (ForEachOccupied) read.
    void SetOccupant(MAP_TILE& tile, MAPOBJECT* object);
    // Calls visit(tile) for each tile of row y from column left to right (all inside the map) that has an
    // occupant, in column order. A scan of a wide rectangle reads only the tiles that hold something, not
    // the records of the empty ones. Occupants written by hand count once BuildTiles has run again.
    template <class VISIT> void ForEachOccupied(int32_t y, int32_t left, int32_t right, VISIT visit) const
    {
        if (left > right || occupiedBits.size() != static_cast<size_t>(rows) * occupiedStride) return;
        const uint64_t* words = &occupiedBits[static_cast<size_t>(y) * occupiedStride];
        const MAP_TILE* row = &tiles[static_cast<size_t>(y) * columns];
        const int32_t first = left / 64, last = right / 64;
        for (int32_t w = first; w <= last; ++w)
        {
            uint64_t bits = words[w];
            if (w == first) bits &= ~uint64_t{0} << (left % 64);
            if (w == last) bits &= ~uint64_t{0} >> (63 - right % 64);
            for (; bits; bits &= bits - 1)
                visit(row[w * 64 + std::countr_zero(bits)]);
        }
    }
    // FindPath answers a search that ignores units from memory while the links it read stay the same;
    // the benchmarks of the search itself turn that off.
    bool rememberPlainPaths = true;

    // ---- patches, drawing and fog grids
    void BuildPatches(int32_t patchesPerSide);
    VECTOR3 VertexNormal(int32_t x, int32_t y) const;
    // The camera's ground: where a ray straight down from high above world (x, z) meets the mesh of a
    // patch holding the point (x0 ≤ x < x1, y0 ≤ −z < y1), the last such patch in list order that it
    // meets; nothing beyond the patches or when it meets none.
    std::optional<float> GroundHeight(float x, float z) const;
    // Draws the patches and objects the human side has explored and the camera can see.
    void Render(CAMERA& camera);
    // Draws the whole map from straight above into m_pLandScape, the minimap's picture.
    void RenderLandscape();
    // World, view and projection of an orthographic view of the whole map from above, row 0 at the top.
    void SetTopDownCamera();
    // Recomputes visibleNow, explored and the patches' and objects' visible flags from the human side's
    // objects (anything with a `tile` and a `sight`; null entries are skipped).
    template <class LIST> void UpdateFogGrids(const LIST& objects)
    {
        std::fill(visibleNow.begin(), visibleNow.end(), uint8_t{0});
        for (const auto& object : objects) // plain or shared pointers
            if (object) MarkSeen(object->tile.x, object->tile.y, object->sight);
        UpdateExploredFlags();
    }

    // ---- ground maps
    void BuildAlphaMap();
    void BuildLightMap();

    std::vector<MAP_TILE> tiles;                 // columns × rows, row-major
    std::vector<uint8_t> explored;               // per tile: 1 once seen by the human side
    std::vector<uint8_t> visibleNow;             // per tile: 1 if seen at the last fog update
    uint8_t fogDirty = 1;                        // set by whatever changes what the human side sees
    std::unique_ptr<TEXTURE> m_pFogOfWarTexture; // 256 × 256 render target of the fog pass
    std::unique_ptr<TEXTURE> lightMap;           // 128 × 128 L8: 255 sun, 128 shadow
    std::unique_ptr<TEXTURE> m_pLandScape;       // 256 × 256 render target: the map from above
    int32_t columns = 0, rows = 0;
    DEVICE* device = nullptr;                             // not owned; null: nothing is drawn or uploaded
    std::unique_ptr<FONT> progressFont;                   // the loading screen's text
    std::unique_ptr<HEIGHTMAP> heightmap;                 // the final heights
    std::vector<std::unique_ptr<TERRAIN_PATCH>> patches;  // row-major by patch row and column
    std::vector<std::unique_ptr<TEXTURE>> groundTextures; // grass, stone, snow; null where missing
    std::vector<TERRAIN_OBJECT> terrainObjects;           // in creation order
    std::unique_ptr<TEXTURE> alphaMap; // 128 × 128 A8R8G8B8: ground type weights, blended at borders
    std::vector<uint8_t> alphaBytes;   // the alpha map as computed: B, G, R, A per pixel, rows of 128
    std::vector<uint8_t> lightBytes;   // the light map as computed: rows of 128
    SHADER terrainPS, terrainVS;       // "Media/shaders/ter.ps", "Media/shaders/ter.vs"
    SHADER oneGroundPS;                // "Media/shaders/ter1.ps": the patches' one-ground subsets
    SHADER objectPS, objectVS;         // "Media/shaders/ob.ps", "Media/shaders/ob.vs"
    VECTOR3 sunDirection;              // unit vector toward the sun
    CONSTANT_HANDLE terrainMatW = nullptr, terrainMatVP = nullptr, terrainDirToSun = nullptr; // of terrainVS
    CONSTANT_HANDLE objectMatW = nullptr, objectMatVP = nullptr, objectDirToSun = nullptr;    // of objectVS
    CONSTANT_HANDLE objectMapSize = nullptr; // of objectVS: places an object in the whole-map textures
    MATERIAL groundMaterial;

  private:
    // With a camera, only what has been seen and is in view; without one, everything.
    void DrawPatches(const MATRIX& viewProjection, const CAMERA* camera);
    void DrawObjects(const MATRIX& viewProjection, const CAMERA* camera);
    void MarkSeen(int32_t x, int32_t y, float sight);
    void UpdateExploredFlags();
    void LinkTile(MAP_TILE& tile);
    // Bit x % 64 of word y · occupiedStride + x / 64: tile (x, y) has an occupant. Taken from the tiles
    // again by BuildTiles; kept by SetOccupant.
    std::vector<uint64_t> occupiedBits;
    int32_t occupiedStride = 0; // words a row
    void TakeOccupiedBits();

    // FindPath's record of every tile and its open list (path_queue.h). It holds a copy of each tile's
    // cost and links, written with them by BuildTiles and Relink.
    PATH_QUEUE search;
    void CopyForSearch(size_t index);
    // The answers of searches that ignore units, dropped whenever CopyForSearch writes a record, and
    // when the neighbour scoring changes (so every scoring is searched when it is asked for).
    PATH_MEMO plainPaths;
    int plainPathsScoring = -1;
    // FindPath's search itself, once its preconditions hold and its goal is settled.
    std::vector<MAP_POINT> SearchPath(int32_t startX, int32_t startY, int32_t goalX, int32_t goalY,
                                      bool avoidUnits);
};
