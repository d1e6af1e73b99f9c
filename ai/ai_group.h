// AI_GROUP: a computer side's group of map objects. Every object of the side that is in no other group
// belongs to the side's home group; explore and attack groups are split off it (ai/ai_controller.h).
// Every few seconds a group measures how many of its members fight or walk and gives orders from that
// and its mode: attack the enemies its members reported, bring members back into the home area, let idle
// members stroll, or march to a sector of the side's sector map. Units do the walking and fighting
// themselves; a group never moves anything directly.
//
// Members and reported enemies are weak references (OBJECT_REF): a member its side has deleted reads as
// dead and leaves at the group's next update. Each member's aiGroup points back here while it is a
// member; members tell the group when they die and what enemies they see through GROUP_OBSERVER.
#pragma once

#include "objects/group_observer.h"
#include "objects/mapobject.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class AI_CONTROLLER;
class UNIT;
struct SECTOR;

enum GROUP_MODE : int32_t
{
    GROUP_IDLE = 0,
    GROUP_HOME = 1,    // guards the home rectangle
    GROUP_ATTACK = 2,  // marches on the nearest hostile sector
    GROUP_EXPLORE = 3, // marches on the nearest unseen sector
};

enum GROUP_STATE : int32_t
{
    CALM = 0,
    MARCHING = 1,
    FIGHTING = 2,
};

// A target rectangle in tiles. ReturnInto counts x1 and y1 as inside; the random tiles the orders draw
// lie in x0 … x1 − 1 and y0 … y1 − 1.
struct GROUP_RECT
{
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class AI_GROUP final : public GROUP_OBSERVER
{
  public:
    // reportCap: the reported enemies beyond which further reports are ignored.
    AI_GROUP(AI_CONTROLLER* owner, size_t reportCap) : owner(owner), reportCap(reportCap) {}
    ~AI_GROUP(); // clears aiGroup of the members still alive
    AI_GROUP(const AI_GROUP&) = delete;
    AI_GROUP& operator=(const AI_GROUP&) = delete;

    void SetMode(int32_t newMode, const GROUP_RECT& area);
    void SetMode(int32_t newMode, const SECTOR& sector);

    void AddMember(MAPOBJECT* object);
    void RemoveMember(MAPOBJECT* object) override;
    // Ignored while more than reportCap enemies are already listed.
    void ReportEnemies(const std::vector<MAPOBJECT*>& enemies) override;
    void RemoveAll();
    bool IsEmpty() const { return members.empty(); }
    // Integer mean of the living members' tiles, buildings included; (0, 0) without any.
    MAP_POINT AveragePosition() const;

    // Moves the first non-building member of each listed unit type into a new group with the same owner;
    // none when nothing moved.
    std::unique_ptr<AI_GROUP> SplitOff(const std::vector<int32_t>& unitTypes);
    // Drops dead members, measures the group's state and gives the orders of its mode.
    void Update();

    // ---- orders
    void EngageSeen();
    void SendTo(const GROUP_RECT& area);
    void ReturnInto(const GROUP_RECT& area);
    void Wander();

    AI_CONTROLLER* owner = nullptr;          // the computer player the group works for; not owned
    std::vector<OBJECT_REF> members;         // units and buildings, in joining order
    std::vector<OBJECT_REF> reportedEnemies; // seen by members since the last update, no duplicates
    int32_t mode = GROUP_IDLE;               // GROUP_MODE
    int32_t state = CALM;                    // GROUP_STATE of the last update
    GROUP_RECT rect;                         // target rectangle; the home rectangle for the home group
    size_t reportCap = 0;                    // twice the side's unit limit

  private:
    ptrdiff_t IndexOf(const MAPOBJECT* object) const;
    // Sends unit to its own random free tile of area with order. An area without width or height has no
    // tile to draw: the unit is left alone.
    static void SendUnit(UNIT& unit, const GROUP_RECT& area, int32_t order);
    std::vector<std::shared_ptr<MAPOBJECT>> LivingMembers() const;
};
