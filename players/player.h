// PLAYER: one side of a match, the human side (index 0) or a computer side. It owns the side's units and
// buildings in one list, in creation order, holds its money, colour and start tile, and drives its
// objects: every frame it updates them, removes at most one that has finished dying, and gives one object
// its decision turn, so that each unit decides about twice a second. A computer side also carries the
// AI_CONTROLLER (ai/ai_controller.h) that plays it, ticked after its objects.
//
// The list holds the only owning references of its objects (objects/mapobject.h). AddObject and
// RemoveObject are inline so that the map objects, which call them, need nothing else of this library.
#pragma once

#include "app/match_settings.h"
#include "objects/building.h"
#include "objects/unit.h"

#include <algorithm>
#include <memory>
#include <vector>

class AI_CONTROLLER;
class CAMERA;
class SHADER;

enum SIDE_KIND : int32_t
{
    HUMAN_SIDE = 0,
    COMPUTER_SIDE = 1,
};

class PLAYER
{
  public:
    // An empty side: no start tile drawn, no objects, no computer player.
    PLAYER(int32_t team, COLOR_VALUE colour, TERRAIN* terrain, DEVICE* device);
    // A side as a match starts it: one farmer on a free walkable tile drawn around (startX, startY),
    // and for a computer side its controller.
    PLAYER(int32_t team, int32_t kind, COLOR_VALUE colour, int32_t startX, int32_t startY, TERRAIN* terrain,
           DEVICE* device);
    ~PLAYER(); // the controller first, so no group outlives the objects it names
    PLAYER(const PLAYER&) = delete;
    PLAYER& operator=(const PLAYER&) = delete;

    // Creates a building (taking its tiles) or a unit of type on (x, y), appends it and returns it.
    // finished is ignored for units.
    MAPOBJECT* AddObject(int32_t type, int32_t x, int32_t y, bool building, bool finished)
    {
        std::shared_ptr<MAPOBJECT> object;
        if (building)
            object = std::make_shared<BUILDING>(type, team, finished, x, y, terrain, this, true, device),
            ++buildingsAdded;
        else
            object = std::make_shared<UNIT>(type, team, x, y, terrain, this, device), ++unitsAdded;
        objects.push_back(object);
        return object.get();
    }
    // Takes the first entry equal to object out of the list, keeping the order of the rest, and hands its
    // ownership to the caller; null when it is not in the list. During the objects' updates the entry
    // stays until they are all done (Update), so that no other object misses its update.
    std::shared_ptr<MAPOBJECT> RemoveObject(const MAPOBJECT* object)
    {
        auto found = std::find_if(objects.begin(), objects.end(),
                                  [object](const auto& o) { return o.get() == object; });
        if (found == objects.end() || IsLeaving(object)) return nullptr;
        if (updatingObjects)
        {
            leaving.push_back(object);
            return *found;
        }
        std::shared_ptr<MAPOBJECT> taken = std::move(*found);
        objects.erase(found);
        return taken;
    }

    // One frame of deltaTime seconds of game time: money, the objects' updates, the removal of one
    // finished object, the next decision turn, then the computer player.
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

    float resources = 0;                             // money
    int32_t unitLimit = 0;                           // unitLimitSetting when the side was made
    DEVICE* device = nullptr;                        // not owned
    std::vector<std::shared_ptr<MAPOBJECT>> objects; // units and buildings in creation order; owned
    COLOR_VALUE colour;                              // team colour for the object shader
    TERRAIN* terrain = nullptr;                      // not owned
    int32_t team = 0;                  // index in the application's side list, carried by every object
    MAP_POINT homeTile;                // the start tile given at creation
    float ringPhase = 0;               // 0 … 1, turns the selection markers
    float thinkTimer = 0.5f;           // seconds to the next decision turn
    int32_t thinkIndex = 0;            // index in objects of the object whose turn came last
    int32_t kind = HUMAN_SIDE;         // SIDE_KIND
    MAP_POINT startTile{-1, -1};       // where the first farmer was placed; (−1, −1) if there was no room
    int32_t unitsAdded = 0;            // units ever made for the side, the first farmer included
    int32_t buildingsAdded = 0;        // buildings ever laid down by the side
    int32_t kills = 0;                 // enemy units and buildings this side's units have destroyed
    std::unique_ptr<AI_CONTROLLER> ai; // the computer player of a computer side; null for the human

  private:
    bool IsLeaving(const MAPOBJECT* object) const
    {
        return std::find(leaving.begin(), leaving.end(), object) != leaving.end();
    }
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
