// PLAYER: one side of a match, the human side (index 0) or a computer side. It owns the side's units and
// buildings in one list, in creation order, holds its money and colour, and drives its objects: every
// frame it updates them and removes at most one that has finished dying. The decision turns, visibility,
// start tile and computer control come with the side's own work.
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

class PLAYER
{
  public:
    PLAYER(int32_t team, COLOR_VALUE colour, TERRAIN* terrain, DEVICE* device)
        : unitLimit(unitLimitSetting), device(device), colour(colour), terrain(terrain), team(team)
    {
    }
    PLAYER(const PLAYER&) = delete;
    PLAYER& operator=(const PLAYER&) = delete;

    // Creates a building (taking its tiles) or a unit of type on (x, y), appends it and returns it.
    // finished is ignored for units.
    MAPOBJECT* AddObject(int32_t type, int32_t x, int32_t y, bool building, bool finished)
    {
        std::shared_ptr<MAPOBJECT> object;
        if (building)
            object = std::make_shared<BUILDING>(type, team, finished, x, y, terrain, this, true, device);
        else
            object = std::make_shared<UNIT>(type, team, x, y, terrain, this, device);
        objects.push_back(object);
        return object.get();
    }
    // Takes the first entry equal to object out of the list, keeping the order of the rest, and hands its
    // ownership to the caller; null when it is not in the list.
    std::shared_ptr<MAPOBJECT> RemoveObject(const MAPOBJECT* object)
    {
        auto found = std::find_if(objects.begin(), objects.end(),
                                  [object](const auto& o) { return o.get() == object; });
        if (found == objects.end()) return nullptr;
        std::shared_ptr<MAPOBJECT> taken = std::move(*found);
        objects.erase(found);
        return taken;
    }

    // Money grows by 0.75 a second up to 100; every object is updated in list order; the first removable
    // object is deleted. deltaTime is game time.
    void Update(float deltaTime);

    float resources = 0;                             // money
    int32_t unitLimit = 0;                           // unitLimitSetting when the side was made
    DEVICE* device = nullptr;                        // not owned
    std::vector<std::shared_ptr<MAPOBJECT>> objects; // units and buildings in creation order; owned
    COLOR_VALUE colour;                              // team colour for the object shader
    TERRAIN* terrain = nullptr;                      // not owned
    int32_t team = 0; // index in the application's side list, carried by every object
};
