/*
 * Does the tile work, overlay drawing and price lookup that units and buildings share. GetArea is
 * the base of the tile work: the enemy scan, the search for a free neighbour and the release of
 * tiles all walk its rectangle, both ends included. The drawing methods use shared resources that
 * LoadMapObjectResources must create first, and they draw nothing where one they need is missing.
 */
#include "objects/mapobject.h"

#include "effects/effect.h"
#include "objects/building.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>

std::unique_ptr<TEXTURE> sightDiscTexture;
std::unique_ptr<TRIMESH> sightDiscMesh;
MATERIAL sightDiscMaterial;
std::unique_ptr<EFFECT_SELECTED> selectionMarker;

TILE_RECT MAPOBJECT::GetArea(int32_t margin) const
{
    // With margin 1 a townhall at (10, 10) gives x 9 to 15 and y 9 to 13. A rectangle wholly off
    // the map ends up with left past right or top past bottom, so loops over it do nothing.
    int32_t m = std::max(margin, 0);
    TILE_RECT area{tile.x - m, tile.y - m, tile.x + sizeX + m, tile.y + sizeY + m};
    if (terrain)
    {
        area.left = std::max(area.left, 0);
        area.top = std::max(area.top, 0);
        area.right = std::min(area.right, terrain->columns - 1);
        area.bottom = std::min(area.bottom, terrain->rows - 1);
    }
    return area;
}

std::vector<MAPOBJECT*> MAPOBJECT::FindEnemiesInRange(int32_t radius) const
{
    std::vector<MAPOBJECT*> enemies;
    if (!terrain) return enemies;
    TILE_RECT area = GetArea(radius);
    for (int32_t y = area.top; y <= area.bottom; ++y)
        terrain->ForEachOccupied(y, area.left, area.right,
                                 [&](const MAP_TILE& held)
                                 {
                                     MAPOBJECT* occupant = held.occupant;
                                     // The team test also drops the searching object itself, which
                                     // may occupy tiles in the rectangle.
                                     if (occupant->team == team || occupant->dead) return;
                                     float dy = float(y - tile.y), dx = float(held.x - tile.x);
                                     // For a unit the circle cuts the corners off: at radius 3 an
                                     // enemy 2 and 2 tiles away (2.83) counts, one 3 and 2 away
                                     // (3.61) does not. A building skips the distance test,
                                     // because distance from its origin tile would shortchange its
                                     // far sides.
                                     if ((std::sqrt(dy * dy + dx * dx) <= float(radius) || isBuilding) &&
                                         occupant->hitPoints > 0)
                                         enemies.push_back(occupant);
                                 });
    return enemies;
}

MAP_POINT MAPOBJECT::FindFreeTileAround(int32_t px, int32_t py) const
{
    if (!terrain || !terrain->IsInside(tile.x, tile.y)) return {-1, -1};
    // The candidates are outer minus inner: 8 tiles for a unit, 20 for a townhall's 5 × 3. At a
    // map edge both rectangles are clamped alike, so that side offers none.
    TILE_RECT outer = GetArea(1), inner = GetArea(0);
    float best = 10000.0f;
    MAP_POINT result{-1, -1};
    for (int32_t y = outer.top; y <= outer.bottom; ++y)
        for (int32_t x = outer.left; x <= outer.right; ++x)
        {
            if (x >= inner.left && x <= inner.right && y >= inner.top && y <= inner.bottom) continue;
            if (terrain->GetTile(x, y)->occupant) continue;
            float dy = float(y - py), dx = float(x - px);
            float d = std::sqrt(dy * dy + dx * dx);
            // Distance is measured to the wanted point, not to this object, so the chosen tile
            // lies on the side facing that point.
            if (d < best) best = d, result = {x, y};
        }
    return result;
}

void MAPOBJECT::ReleaseTiles()
{
    if (!terrain) return;
    TILE_RECT area = GetArea(0);
    bool released = false;
    for (int32_t y = area.top; y <= area.bottom; ++y)
        for (int32_t x = area.left; x <= area.right; ++x)
            if (MAP_TILE* held = terrain->GetTile(x, y); held && held->occupant == this)
            {
                terrain->SetOccupant(*held, nullptr);
                // Setting 1 restores the earlier state, since ClaimFootprint takes only walkable
                // tiles. A unit leaves walkable alone, so released stays false and the relinking
                // is skipped.
                if (isBuilding) held->walkable = 1, released = true;
            }
    if (!released) return;
    // Reaches one tile beyond the footprint, as neighbouring tiles regain their links into it.
    TILE_RECT around = GetArea(1);
    terrain->Relink(&around);
}

void MAPOBJECT::DrawOverlay(float ringYaw)
{
    // Comes before the selection test, so the beam shows on unselected buildings as well.
    if (isBuilding)
    {
        auto* building = static_cast<BUILDING*>(this);
        // A destroyed building keeps its training flag while it sinks; its beam goes with it at once.
        if (building->training && !building->dead && building->trainingBeam) building->trainingBeam->Render();
    }
    if (!selected || !selectionMarker) return;
    // The share of health left, 0.5 for a townhall at 300 of 600. maxHitPoints must not be zero.
    float f = float(hitPoints) / float(maxHitPoints);
    // The marker grows with the footprint: 8 for a townhall or barracks, 6 for a tower, against
    // 1.2 for a unit.
    if (isBuilding)
        selectionMarker->Place(f, {worldPos.x, worldPos.y + 1.2f, worldPos.z}, ringYaw,
                               float(sizeX + sizeY + 2));
    else
        selectionMarker->Place(f, {worldPos.x, worldPos.y + 0.2f, worldPos.z}, ringYaw, 1.2f);
    selectionMarker->Render();
}

void MAPOBJECT::DrawSightDisc() const
{
    if (!device || !sightDiscTexture || !sightDiscMesh) return;
    // The square reaches 1 from its centre, so scaling by sight makes it reach exactly sight.
    // Scaling comes first; after the translation it would also multiply the position.
    device->SetTransform(MATRIX_SLOT::WORLD,
                         MatrixMultiply(MatrixScaling(sight, 1.0f, sight),
                                        MatrixTranslation(worldPos.x, worldPos.y, worldPos.z)));
    device->SetTexture(0, sightDiscTexture.get());
    device->SetMaterial(sightDiscMaterial);
    sightDiscMesh->DrawSubset(0);
}

float GetCost(int32_t type, bool building)
{
    static constexpr float buildings[3] = {25, 20, 30}, units[3] = {7, 12, 15};
    // Both tables have three entries, so this one test guards either lookup.
    if (type < 0 || type > 2) return 100;
    return building ? buildings[type] : units[type];
}

float TileDistance(MAP_POINT a, int32_t x, int32_t y)
{
    float dx = float(x - a.x), dy = float(y - a.y);
    return std::sqrt(dx * dx + dy * dy);
}

static void FillSightDiscTexture(TEXTURE& texture)
{
    LOCKED_RECT locked;
    if (!texture.LockRect(0, locked, LOCK_NONE)) return;
    auto* bits = static_cast<uint8_t*>(locked.bits);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
        {
            float d = std::sqrt(float((32 - x) * (32 - x) + (32 - y) * (32 - y)));
            // 0.03125 is 1/32, so the value falls linearly to 0 at distance 32. The factor 1.3
            // brightens it: up to about 7 texels from the centre it passes 255 and is clamped, and
            // at 16 it is 165. The corners come out negative, and without the clamp they would
            // wrap to bright values.
            auto value = int32_t((32.0f - d) * 0.03125f * 255.0f * 1.3f);
            // Rows are stepped by pitch, which may be larger than the 64 bytes of a row.
            bits[y * locked.pitch + x] = uint8_t(std::clamp(value, 0, 255));
        }
    texture.UnlockRect(0);
}

static std::unique_ptr<TRIMESH> CreateSightDiscMesh(DEVICE* device)
{
    auto mesh = TRIMESH::Create(2, 4, MESH_MANAGED, FVF_XYZ | FVF_TEX1, device);
    if (!mesh) return nullptr;
    // The field order must match the vertex format given to Create: position, then one texture
    // pair.
    struct VERTEX
    {
        float x, y, z, u, v;
    };
    static constexpr VERTEX vertices[4] = {
        {-1, 0, 1, 0, 0}, {1, 0, 1, 1, 0}, {-1, 0, -1, 0, 1}, {1, 0, -1, 1, 1}};
    // Two triangles sharing the edge from vertex 1 to 2, both wound the same way so that they face
    // the same side.
    static constexpr uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    std::copy_n(reinterpret_cast<const uint8_t*>(vertices), sizeof vertices,
                static_cast<uint8_t*>(mesh->LockVertexBuffer(LOCK_NONE)));
    mesh->UnlockVertexBuffer();
    std::copy_n(indices, 6, mesh->LockIndexBuffer(LOCK_NONE));
    mesh->UnlockIndexBuffer();
    // Both triangles get attribute 0, so the single DrawSubset(0) call draws the whole square.
    std::fill_n(mesh->LockAttributeBuffer(LOCK_NONE), 2, 0u);
    mesh->UnlockAttributeBuffer();
    return mesh;
}

void LoadMapObjectResources(DEVICE* device)
{
    // Without a device no texture is created, and DrawSightDisc then returns early.
    if (device)
    {
        sightDiscTexture = device->CreateTexture(64, 64, 1, USAGE::DYNAMIC, FORMAT::L8);
        if (sightDiscTexture) FillSightDiscTexture(*sightDiscTexture);
    }
    sightDiscMesh = CreateSightDiscMesh(device);
    sightDiscMaterial = {};
    sightDiscMaterial.diffuse = {1, 1, 1, 1};
    sightDiscMaterial.ambient = {1, 1, 1, 1};
    selectionMarker = std::make_unique<EFFECT_SELECTED>(device);
}

void ReleaseMapObjectResources()
{
    // Later DrawSightDisc calls find null and draw nothing, until the resources are loaded again.
    sightDiscTexture.reset();
    sightDiscMesh.reset();
}
