// MAPOBJECT: the abstract base of everything that stands on the map and belongs to a side, the three unit
// types (objects/unit.h) and the three building types (objects/building.h). It holds what both share, the
// six virtual slots through which sides, selection, effects and the computer player treat them alike, and
// the operations both use: the footprint rectangle, the scan for enemies, the free tile beside an object,
// the selection marker and training beam, and the sight disc drawn into the fog of war. This header also
// declares the price table (GetCost) and the shared map-object resources.
//
// Ownership: a side (PLAYER) owns its objects as std::shared_ptr<MAPOBJECT>. Every reference from one map
// object, group or effect to another is an OBJECT_REF (a weak reference), locked for the moment of use and
// never kept as a shared_ptr, so nothing follows an object its side has deleted. Objects must therefore be
// made with std::make_shared (tests too): one made otherwise cannot be referred to and reads as gone.
// A tile's occupant stays a plain pointer: an object gives its tiles up when it dies, before its side can
// delete it, so an occupant is always alive.
//
// Tile occupancy: a living unit is the occupant of its tile; a placed building is the occupant of every
// tile of its footprint, which is not walkable while it stands. Throw-away objects touch no tile.
#pragma once

#include "mesh/box.h"
#include "platform/device.h"
#include "platform/math.h"
#include "platform/utility/trimesh.h"
#include "terrain/tiles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EFFECT_SELECTED;
class GROUP_OBSERVER;
class TERRAIN;

class MAPOBJECT;
using OBJECT_REF = std::weak_ptr<MAPOBJECT>;

// The name an object keeps for its whole match, whatever list it sits in or address it has: the index of
// the side that made it and the serial number that side gave it (1 for its first object, then counting
// up). Throw-away objects keep serial 0, which names nothing.
struct OBJECT_ID
{
    int32_t side = -1;
    uint32_t serial = 0;
    bool operator==(const OBJECT_ID&) const = default;
};

enum UNIT_TYPE : int32_t
{
    FARMER = 0,
    SOLDIER = 1,
    MAGICIAN = 2,
};

enum BUILDING_TYPE : int32_t
{
    TOWNHALL = 0, // trains farmers
    BARRACKS = 1, // trains soldiers
    TOWER = 2,    // trains magicians
};

class MAPOBJECT : public std::enable_shared_from_this<MAPOBJECT>
{
  public:
    MAPOBJECT() = default;
    virtual ~MAPOBJECT() = default;
    MAPOBJECT(const MAPOBJECT&) = delete;
    MAPOBJECT& operator=(const MAPOBJECT&) = delete;

    // ---- the six slots, in this order
    virtual void Render() = 0;                 // draws nothing unless visible
    virtual void Update(float deltaTime) = 0;  // seconds of game time
    virtual BOX GetBoundingBox() const = 0;    // world box for view culling and mouse picking
    virtual MATRIX GetWorldMatrix() const = 0; // for drawing
    virtual bool IsRemovable() const = 0;      // the side may delete the object now
    // Loses hit points; does nothing to an object already dead. attacker may be null; it is used only
    // during the call.
    virtual void TakeDamage(int32_t amount, MAPOBJECT* attacker) = 0;

    // ---- shared operations
    // The footprint grown by margin (negative counts as 0) on every side, clamped to the map when there is
    // a terrain.
    TILE_RECT GetArea(int32_t margin) const;
    // Living enemies on the tiles of GetArea(radius) within radius of this object's tile (every tile of the
    // rectangle for a building), rows top to bottom. A building appears once for each of its tiles found.
    // The pointers are for the caller's moment only.
    std::vector<MAPOBJECT*> FindEnemiesInRange(int32_t radius) const;
    // The unoccupied tile of the ring just outside the footprint nearest to (px, py), ties to the first in
    // row order; (−1, −1) when there is none. Walkability is the caller's to test.
    MAP_POINT FindFreeTileAround(int32_t px, int32_t py) const;
    // The training beam of a training building, then the selection marker of a selected object.
    void DrawOverlay(float ringYaw);
    // The disc of radius sight around worldPos, into the fog pass's target with its states already set.
    void DrawSightDisc() const;
    // Gives up every tile of the footprint that this object holds, and only those: a tile another object
    // holds now stays its. A building's tiles become walkable again and their links are rebuilt. The one
    // way an object leaves the tile grid: a unit's step, a death, a side that goes.
    void ReleaseTiles();
    // A reference to this object for others to keep; empty for an object not made by std::make_shared.
    OBJECT_REF Ref() { return weak_from_this(); }

    TERRAIN* terrain = nullptr; // the map; null only for throw-away buildings; not owned
    int32_t hitPoints = 0;      // 0 once dead
    int32_t maxHitPoints = 0;
    int32_t attackRange = 0;      // tiles: a unit strikes when its tile lies in the target's GetArea(range)
    int32_t damage = 0;           // hit points one blow takes
    MAP_POINT tile;               // the unit's tile; a building's footprint origin (smallest x and y)
    int32_t sizeX = 0, sizeY = 0; // footprint extent beyond tile, both ends included; 0, 0 for a unit
    float sight = 0;              // sight radius in tiles
    int32_t team = 0;             // owning side's index; different teams are enemies
    int32_t type = 0;             // UNIT_TYPE or BUILDING_TYPE
    bool selected = false;        // selected by the human side
    bool dead = false;            // destroyed; stays in its side's list until IsRemovable
    std::string name;             // "Farmer", "Soldier", "Magician", "Townhall", "Barracks" or "Tower"
    OBJECT_REF target;            // a unit's target; a building's builder while it waits inside
    VECTOR3 worldPos;             // for drawing, effects and the sight disc; set by the subclass
    DEVICE* device = nullptr;     // null only for throw-away buildings; not owned
    bool isBuilding = false;
    bool visible = false;              // drawn only when set; from the human side's fog of war
    GROUP_OBSERVER* aiGroup = nullptr; // the computer player's group of the object, or null; not owned
    int32_t controlGroup = -1;         // the human's digit-key group, −1 for none
    OBJECT_ID id;                      // given by the side that made it
};

// Price in resource units of a unit or building type; 100 for an unknown type.
float GetCost(int32_t type, bool building);
// Straight distance between tile a and (x, y).
float TileDistance(MAP_POINT a, int32_t x, int32_t y);

// ---- shared resources, from LoadMapObjectResources at start-up; null where creation failed

// 64 × 64 L8 radial gradient: 255 at the centre, falling to 0 at a radius of 32 texels.
extern std::unique_ptr<TEXTURE> sightDiscTexture;
// 2 × 2 square in the XZ plane about the origin, position and one texture set, one subset.
extern std::unique_ptr<TRIMESH> sightDiscMesh;
extern MATERIAL sightDiscMaterial; // white diffuse and ambient
// The one selection marker every selected object places and draws in turn; lives to the program's end.
extern std::unique_ptr<EFFECT_SELECTED> selectionMarker;

void LoadMapObjectResources(DEVICE* device);
// Releases the disc texture and mesh; the marker stays.
void ReleaseMapObjectResources();
