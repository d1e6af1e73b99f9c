// BUILDING: a static map object, a townhall, a barracks or a tower. It covers a rectangle of tiles, is
// built up over time while the farmer that laid it waits inside, trains one unit of its kind at a time
// (townhall farmers, barracks soldiers, tower magicians), catches fire below 75, 50 and 25 % of its hit
// points, and sinks for ten seconds once destroyed. Also here: the six building meshes and the placement
// test used by the placement preview and the computer player's site search.
//
// A throw-away building (placement preview, placement test, a farmer's footprint check) is made finished,
// takes no tiles and may have no terrain, owner or device.
#pragma once

#include "mesh/mesh.h"
#include "objects/mapobject.h"

#include <memory>
#include <vector>

class EFFECT_FIRE;
class EFFECT_TRAINING;
class SIDE;

class BUILDING : public MAPOBJECT
{
  public:
    BUILDING(int32_t type, int32_t team, bool finished, int32_t x, int32_t y, TERRAIN* terrain, SIDE* owner,
             bool occupiesTiles, DEVICE* device);
    ~BUILDING() override; // releases the fires, the training beam and a builder still inside

    void Render() override; // the finished model, or the part built so far
    void Update(float deltaTime) override;
    BOX GetBoundingBox() const override { return box; }
    MATRIX GetWorldMatrix() const override { return instance.WorldMatrix(); }
    bool IsRemovable() const override { return deadTime > 10.0f; }
    void TakeDamage(int32_t amount, MAPOBJECT* attacker) override;

    // Starts training unitType when the owner can pay for it; the caller has checked that the building is
    // finished, alive and idle.
    void Train(int32_t unitType);
    // Takes the farmer that laid the building in to wait until it is finished; it comes out beside the
    // building then, back in its side's list. A building destroyed first frees it.
    void TakeInBuilder(std::shared_ptr<MAPOBJECT> builder);

    VECTOR3 firePoints[3];                           // world points of fires 0, 1, 2
    VECTOR3 fireSizes[3];                            // their sizes
    std::vector<std::unique_ptr<EFFECT_FIRE>> fires; // burning on the building; owned
    float deadTime = 0;                              // seconds since destruction
    float progress = 0;                              // construction 0 … 1; 1 when finished
    float buildRate = 0;                             // progress a second
    BOX box;                                         // the model's box shrunk by 0.2 on every side
    MESH_INSTANCE instance;                          // placement and mesh of the drawn model
    bool occupiesTiles = false;                      // holds its footprint on the map (false for throw-aways)
    SIDE* owner = nullptr;                           // not owned; null for throw-aways
    bool training = false;                           // a unit is being trained
    float trainElapsed = 0;                          // seconds of training done
    float trainTime = 0;                             // seconds the training takes
    int32_t trainType = 0;                           // unit type being trained
    std::unique_ptr<EFFECT_TRAINING> trainingBeam;   // shown while training; null for throw-aways
    // The builder (also `target`) while it waits inside: out of its side's list, so owned here.
    std::shared_ptr<MAPOBJECT> builderInside;

  private:
    // Takes the footprint's tiles units may stand on (not walkable now, this building their occupant) and
    // rebuilds the links around it; ReleaseTiles gives back the same tiles.
    void ClaimFootprint();
    void Finish();
    void FinishTraining();
    MAP_POINT ExitTile(); // a free tile beside the building near a random point, else near the origin
};

// May a building of type have its footprint origin at (x, y)? Every tile of the footprint grown by two
// must be on the map, flat ground class 0 and walkable; units standing there do not count.
bool CanPlaceBuilding(int32_t type, int32_t x, int32_t y, TERRAIN* terrain);

// Index type × 2 + (1 if finished): "Media/meshes/h.x", "b.x", "t.x", each loaded twice.
extern std::vector<std::unique_ptr<MESH>> buildingMeshes;
void LoadBuildingMeshes(DEVICE* device);
void ReleaseBuildingMeshes();

// The training time in seconds of a unit type: 15 farmer, 20 soldier, 30 magician.
float TrainingTime(int32_t unitType);
