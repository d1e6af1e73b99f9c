/*
 * Carries a building from construction through training and damage to its sinking wreck. Update
 * runs one phase a frame, dead before unfinished before training, and then the fires. Construction
 * ends in Finish and training in FinishTraining, and both bring a unit out through ExitTile.
 * TakeDamage is the step into the dead phase: it gives back the tiles that the constructor claimed
 * and lets go of any builder inside. The placement test reads the same type table without making a
 * building.
 */
#include "objects/building.h"

#include "effects/effect.h"
#include "effects/fire.h"
#include "objects/group_observer.h"
#include "objects/side.h"
#include "objects/unit.h"
#include "platform/random.h"
#include "terrain/terrain.h"

#include <cmath>

std::vector<std::unique_ptr<MESH>> buildingMeshes;

namespace
{
struct BUILDING_TYPE_DATA
{
    const char* name;
    int32_t hitPoints;
    float sight;
    int32_t sizeX, sizeY;
    float meshScale, buildRate;
    VECTOR3 fireOffsets[3], fireSizes[3];
};
// Rows are indexed by building type. Sizes are extents beyond the origin tile, so the townhall's 4
// and 2 cover 5 × 3 tiles. The build rate is a share per second: 0.05 takes 20 seconds, 0.04 takes
// 25.
constexpr BUILDING_TYPE_DATA buildingTypes[3] = {
    {"Townhall",
     600,
     12,
     4,
     2,
     0.13f,
     0.05f,
     {{0, 3, 1}, {-2, 1.2f, -0.4f}, {2, 0, -1}},
     {{3, 4, 3}, {3, 8, 3}, {3, 8, 3}}},
    {"Barracks",
     450,
     13,
     2,
     4,
     0.15f,
     0.07f,
     {{-0.85f, 2.5f, 0.7f}, {0.5f, 0, 0}, {0, 0, -2}},
     {{3, 3, 3.5f}, {2, 2, 3.5f}, {3, 3, 4}}},
    {"Tower",
     750,
     20,
     2,
     2,
     0.13f,
     0.04f,
     {{0, 0, 0.85f}, {-0.6f, 3, -0.4f}, {0, 5, 0}},
     {{1.5f, 1.5f, 3.5f}, {1.5f, 1.5f, 2}, {3, 3, 4}}},
};

MESH* BuildingMesh(int32_t type, bool finished)
{
    // A finished barracks gives 1 × 2 + 1 = 3. A negative type turns into a huge index here, and
    // the test on type below rejects it. The result is null while no meshes are loaded.
    size_t index = size_t(type * 2 + (finished ? 1 : 0));
    return type >= 0 && index < buildingMeshes.size() ? buildingMeshes[index].get() : nullptr;
}
} // namespace

BUILDING::BUILDING(int32_t type_, int32_t team_, bool finished, int32_t x, int32_t y, TERRAIN* terrain_,
                   SIDE* owner_, bool occupiesTiles_, DEVICE* device_)
    : progress(finished ? 1.0f : 0.0f), occupiesTiles(occupiesTiles_), owner(owner_)
{
    // An unknown type takes the townhall's row, while the type field keeps the number given.
    const BUILDING_TYPE_DATA& data = buildingTypes[type_ >= 0 && type_ < 3 ? type_ : 0];
    team = team_, tile = {x, y}, terrain = terrain_, type = type_, device = device_;
    isBuilding = true;
    instance.Reset();
    instance.mesh = BuildingMesh(type, finished);
    hitPoints = maxHitPoints = data.hitPoints;
    sight = data.sight;
    name = data.name;
    sizeX = data.sizeX, sizeY = data.sizeY;
    instance.scale = {data.meshScale, data.meshScale, data.meshScale};
    buildRate = data.buildRate;

    // Moves from the origin tile to the middle of the footprint: a townhall shifts by (2, 0, -1),
    // as rows run towards negative z.
    worldPos = terrain ? terrain->TileToWorld(x, y) + VECTOR3{0.5f * float(sizeX), 0, -0.5f * float(sizeY)}
                       : VECTOR3{0, 0, 0};
    instance.position = worldPos;
    // Taken once, after mesh, scale and position are set. Neither the finished mesh nor the
    // sinking changes it later.
    box = instance.BoundingBox();
    box.boxMax -= VECTOR3{0.2f, 0.2f, 0.2f};
    box.boxMin += VECTOR3{0.2f, 0.2f, 0.2f};

    if (terrain && occupiesTiles)
    {
        ClaimFootprint();
        trainingBeam = std::make_unique<EFFECT_TRAINING>(device);
    }
    // Fixed in world space here, so TakeDamage can light a fire without going back to the type
    // table.
    for (int i = 0; i < 3; ++i)
    {
        firePoints[i] = worldPos + data.fireOffsets[i];
        fireSizes[i] = data.fireSizes[i];
    }
}

BUILDING::~BUILDING() = default;

void BUILDING::ClaimFootprint()
{
    // Only tiles units may stand on are taken: a tile another building holds stays that building's, so
    // that either can later give back exactly what it holds. Units standing here move off at their next
    // update.
    TILE_RECT area = GetArea(0);
    // Both ends belong to the footprint, hence <= in both loops.
    for (int32_t ty = area.top; ty <= area.bottom; ++ty)
        for (int32_t tx = area.left; tx <= area.right; ++tx)
            if (MAP_TILE* covered = terrain->GetTile(tx, ty); covered && covered->walkable)
                covered->walkable = 0, terrain->SetOccupant(*covered, this);
    terrain->fogDirty = 1;
    // One tile wider than the footprint, because the neighbours' links into the claimed tiles
    // change too.
    TILE_RECT around = GetArea(1);
    terrain->Relink(&around);
}

void BUILDING::Render()
{
    if (!visible) return;
    if (progress >= 1.0f)
        instance.Draw();
    else
        instance.DrawPartial(progress);
}

void BUILDING::TakeInBuilder(std::shared_ptr<MAPOBJECT> builder)
{
    // The weak reference is set first; after the move the parameter is empty and target would
    // refer to nothing.
    target = builder;
    builderInside = std::move(builder);
}

MAP_POINT BUILDING::ExitTile()
{
    // Each draw shifts the wanted point by -5 to 4 tiles. The order, y before x, matters: swapping
    // the draws gives other exits from the same random sequence.
    int32_t ry = tile.y + Rand() % 10 - 5;
    int32_t rx = tile.x + Rand() % 10 - 5;
    MAP_POINT t = FindFreeTileAround(rx, ry);
    // A fully occupied ring comes back as (-1, -1), which is off the map, so the wider search
    // takes over.
    if (!terrain->IsInside(t.x, t.y)) t = terrain->FindFreeTile(tile.x, tile.y, rx, ry);
    return t;
}

void BUILDING::Finish()
{
    progress = 1.0f;
    instance.mesh = BuildingMesh(type, true);
    // Moved to a local, so the building no longer holds the farmer while it lives on through the
    // steps below. With no owner to return it to, it is freed when this method ends.
    std::shared_ptr<MAPOBJECT> builder = std::move(builderInside);
    target.reset();
    if (!builder || !terrain) return;
    auto& farmer = static_cast<UNIT&>(*builder);
    // The farmer gets its exit tile before its side has it back in the list.
    farmer.Relocate(ExitTile());
    if (owner) owner->ReturnObject(std::move(builder));
}

void BUILDING::FinishTraining()
{
    // Cleared before the early return, so a building without terrain or owner does not come back
    // here every frame.
    training = false;
    if (!terrain || !owner) return;
    MAP_POINT t = ExitTile();
    auto* unit = static_cast<UNIT*>(owner->AddObject(trainType, t.x, t.y, false, false));
    MAP_POINT off = terrain->FindFreeTile(unit->tile.x, unit->tile.y, unit->tile.x, unit->tile.y);
    unit->MoveTo(off.x, off.y, false, true, UNIT::Moving);
}

void BUILDING::Update(float dt)
{
    if (dead)
    {
        // The model sinks one unit a second while its sight shrinks by two tiles a second: a
        // tower's 20 lasts ten seconds, a townhall's 12 only six.
        deadTime += dt;
        worldPos.y -= dt;
        instance.position = worldPos;
        if (sight > 0)
        {
            float before = sight;
            sight = std::max(sight - 2.0f * dt, 0.0f);
            // The fog is redone only when sight passes a whole number: 12 to 11.97 marks it, 11.97
            // to 11.94 does not.
            if (std::trunc(before) != std::trunc(sight) && terrain) terrain->fogDirty = 1;
        }
    }
    else if (progress < 1.0f)
    {
        progress += dt * buildRate;
        if (progress >= 1.0f) Finish();
    }
    else if (training)
    {
        if (trainingBeam)
        {
            trainingBeam->Update(dt);
            // Uses the time before this frame's step, so the share shown stays below 1. The beam
            // sits 1.5 above the height of the box.
            trainingBeam->SetProgress(
                trainElapsed / trainTime,
                {worldPos.x, worldPos.y + (box.boxMax.y - box.boxMin.y) + 1.5f, worldPos.z});
        }
        trainElapsed += dt;
        if (trainElapsed >= trainTime) FinishTraining();
    }
    // Runs in the dead phase too, so fires told to go out in TakeDamage still get their updates.
    for (auto& fire : fires)
        fire->Update(dt);
}

void BUILDING::TakeDamage(int32_t amount, MAPOBJECT* attacker)
{
    // Keeps the loss, the kill award and the tile release to one time per building.
    if (dead) return;
    int32_t old = hitPoints;
    hitPoints -= amount;
    static constexpr float thresholds[3] = {0.75f, 0.5f, 0.25f};
    for (int i = 0; i < 3; ++i)
    {
        // A fire starts when the blow takes hit points from at or above a mark to below it. A
        // townhall's marks are 450, 300 and 150, so a blow from 460 to 260 lights fires 0 and 1
        // together.
        auto t = int32_t(thresholds[i] * float(maxHitPoints));
        if (hitPoints < t && t <= old)
            fires.push_back(std::make_unique<EFFECT_FIRE>(device, firePoints[i], fireSizes[i]));
    }
    if (hitPoints > 0) return;
    hitPoints = 0;
    dead = true;
    if (owner) owner->CountLoss(true);
    // A builder inside is a second loss beside the building. This has to come before builderInside
    // is reset below.
    if (owner && builderInside) owner->CountLoss(false);
    // The isBuilding test must come before the cast, since only a unit may be treated as UNIT.
    if (attacker && !attacker->isBuilding)
        if (auto* killer = static_cast<UNIT*>(attacker); killer->owner) AwardKill(*killer, true);
    if (terrain && occupiesTiles)
    {
        // Done at death and not at removal, so the ground is free while the wreck sinks.
        ReleaseTiles();
        terrain->fogDirty = 1;
    }
    for (auto& fire : fires)
        fire->Extinguish();
    if (aiGroup) aiGroup->RemoveMember(this);
    // A builder still waiting inside is lost with the building.
    builderInside.reset();
    target.reset();
}

void BUILDING::Train(int32_t unitType)
{
    // Having exactly the price is enough. The whole price is paid at the start, and a building
    // destroyed while training neither delivers the unit nor refunds it. Calling this during
    // training would drop the unit already paid for.
    if (!owner || GetCost(unitType, false) > owner->Resources()) return;
    trainElapsed = 0;
    training = true;
    trainType = unitType;
    owner->Spend(GetCost(unitType, false));
    trainTime = TrainingTime(unitType);
}

float TrainingTime(int32_t unitType)
{
    static constexpr float times[3] = {15, 20, 30};
    return unitType >= 0 && unitType < 3 ? times[unitType] : 0.0f;
}

bool CanPlaceBuilding(int32_t type, int32_t x, int32_t y, TERRAIN* terrain)
{
    if (!terrain) return false;
    // The footprint grown by two, as a building of the type standing there has it off any map (not
    // clamped): the computer player asks this for hundreds of sites at a time, and making a throw-away
    // building for each ran its mesh's every vertex through the placement to find a box nobody reads.
    const BUILDING_TYPE_DATA& data = buildingTypes[type >= 0 && type < 3 ? type : 0];
    // Both ends count: a townhall at (10, 10) needs x 8 to 16 and y 8 to 14, 63 tiles in all.
    const TILE_RECT r{x - 2, y - 2, x + data.sizeX + 2, y + data.sizeY + 2};
    for (int32_t ty = r.top; ty <= r.bottom; ++ty)
        for (int32_t tx = r.left; tx <= r.right; ++tx)
        {
            // Off-map tiles become null and refuse the site, so at x = 1 the left edge of -1 is
            // enough to fail.
            const MAP_TILE* t = terrain->IsInside(tx, ty) ? terrain->GetTile(tx, ty) : nullptr;
            if (!t || t->groundType != 0 || !t->walkable) return false;
        }
    return true;
}

void LoadBuildingMeshes(DEVICE* device)
{
    // The order must match the index in BuildingMesh. Meshes are appended, so the indexes hold
    // only if the list was empty before.
    for (const char* file : {"Media/meshes/h.x", "Media/meshes/h.x", "Media/meshes/b.x", "Media/meshes/b.x",
                             "Media/meshes/t.x", "Media/meshes/t.x"})
        buildingMeshes.push_back(std::make_unique<MESH>(file, device));
}

void ReleaseBuildingMeshes()
{
    // Buildings hold plain pointers to these meshes, so none may be drawn after this.
    buildingMeshes.clear();
}
