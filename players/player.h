// PLAYER: one side of a match, the human side (index 0) or a computer side. It owns the side's units and
// buildings in one list, in creation order, holds its money, colour, start tile and the rules the match
// gave it, and drives its objects: every frame it updates them, removes at most one that has finished
// dying, and gives one object its decision turn, so that each unit decides about twice a second. Its
// objects reach it through SIDE (objects/side.h). A computer side is played by an AI_CONTROLLER
// (ai/ai_controller.h), which the match holds beside it and ticks after it.
//
// The list holds the only owning references of its objects (objects/mapobject.h).
#pragma once

#include "objects/building.h"
#include "objects/side.h"
#include "objects/unit.h"

#include <memory>
#include <vector>

class CAMERA;
class SHADER;

enum SIDE_KIND : int32_t
{
    HUMAN_SIDE = 0,
    COMPUTER_SIDE = 1,
};

// What the match gives a side from its settings; the defaults are the menu's initial settings.
struct SIDE_RULES
{
    int32_t unitLimit = 30;    // units the side may have, the dead counted
    float growthFactor = 1.0f; // scales how much a unit grows with each kill
};

constexpr float MONEY_CEILING = 100.0f; // a side's money grows no further

// A side's counts for the result screen. They follow from the hashed state (every death and kill is in
// it), so the state hash leaves them out and stays what it was before they were counted.
struct SIDE_TALLY
{
    int32_t unitsKilled = 0, buildingsKilled = 0; // enemies destroyed by the side's units
    int32_t unitsLost = 0, buildingsLost = 0;     // the side's own destroyed, a builder lost inside too
};

class PLAYER final : public SIDE
{
  public:
    // An empty side: no start tile drawn, no objects.
    PLAYER(int32_t team, COLOR_VALUE colour, TERRAIN* terrain, DEVICE* device, SIDE_RULES rules = {});
    // A side as a match starts it: one farmer on a free walkable tile drawn around (startX, startY).
    PLAYER(int32_t team, int32_t kind, COLOR_VALUE colour, int32_t startX, int32_t startY, TERRAIN* terrain,
           DEVICE* device, SIDE_RULES rules = {});
    ~PLAYER();
    PLAYER(const PLAYER&) = delete;
    PLAYER& operator=(const PLAYER&) = delete;

    // ---- SIDE
    MAPOBJECT* AddObject(int32_t type, int32_t x, int32_t y, bool building, bool finished) override;
    // Takes the first entry equal to object, keeping the order of the rest. During the objects' updates
    // the entry stays until they are all done (Update), so that no other object misses its update.
    std::shared_ptr<MAPOBJECT> RemoveObject(const MAPOBJECT* object) override;
    void ReturnObject(std::shared_ptr<MAPOBJECT> object) override;
    float Resources() const override { return resources; }
    void Spend(float amount) override { resources -= amount; }
    void CountKill(bool building) override
    {
        ++kills, ++(building ? tally.buildingsKilled : tally.unitsKilled);
    }
    void CountLoss(bool building) override { ++(building ? tally.buildingsLost : tally.unitsLost); }
    float GrowthFactor() const override { return growthFactor; }

    // One frame of deltaTime seconds of game time: money, the objects' updates, the removal of one
    // finished object, the next decision turn.
    void Update(float deltaTime);

    // Draws the side's units and buildings that the camera may see, with the object shaders and the
    // side's colour, then the fires on its buildings (players/player_render.cpp).
    void Render(CAMERA& camera);

    // Has the side a living building (finished or not) or a living farmer?
    bool IsAlive() const;
    // Are more than 30 % of the side's units (the dead counted) chasing or attacking?
    bool InCombat() const;
    // The objects' visible flags from the terrain's grids of the human side: a building once any tile of
    // its footprint was explored, a unit while its tile is seen.
    void UpdateVisibility();
    // Integer mean of the objects' tiles, the dead and buildings included; (0, 0) with none.
    MAP_POINT AveragePosition() const;
    // The object of the side's list with this serial number, or null (never given, removed, or waiting
    // inside a building).
    MAPOBJECT* FindObject(uint32_t serial) const;

    float resources = 0;                             // money
    int32_t unitLimit = 0;                           // from the match's rules
    float growthFactor = 0;                          // from the match's rules
    DEVICE* device = nullptr;                        // not owned
    std::vector<std::shared_ptr<MAPOBJECT>> objects; // units and buildings in creation order; owned
    COLOR_VALUE colour;                              // team colour for the object shader
    TERRAIN* terrain = nullptr;                      // not owned
    int32_t team = 0;            // index in the application's side list, carried by every object
    MAP_POINT homeTile;          // the start tile given at creation
    float ringPhase = 0;         // 0 … 1, turns the selection markers
    float thinkTimer = 0.5f;     // seconds to the next decision turn
    int32_t thinkIndex = 0;      // index in objects of the object whose turn came last
    int32_t kind = HUMAN_SIDE;   // SIDE_KIND
    MAP_POINT startTile{-1, -1}; // where the first farmer was placed; (−1, −1) if there was no room
    int32_t unitsAdded = 0;      // units ever made for the side, the first farmer included
    int32_t buildingsAdded = 0;  // buildings ever laid down by the side
    int32_t kills = 0;           // enemy units and buildings this side's units have destroyed
    uint32_t serialsGiven = 0;   // the serial number of the side's newest object
    SIDE_TALLY tally;            // what the result screen tells; outside the state hash

  private:
    bool IsLeaving(const MAPOBJECT* object) const;
    // Takes the objects RemoveObject named during the updates out of the list.
    void TakeOutLeaving();
    void PlaceFirstFarmer(int32_t startX, int32_t startY);
    void GiveTurn();

    bool updatingObjects = false;          // the objects' updates are under way
    std::vector<const MAPOBJECT*> leaving; // taken out during them, to leave the list after them
};

// ---- drawing resources shared by every side, from LoadPlayerResources at start-up; empty where loading
// failed, and a side then draws nothing with them

extern SHADER mapObjectVS; // "Media/shaders/li.vs": matW, matVP, DirToSun, vertexCol, mapSize
extern SHADER mapObjectPS; // "Media/shaders/te.ps": tmCol, the side's colour
void LoadPlayerResources(DEVICE* device);
void ReleasePlayerResources();
