// GROUP_OBSERVER: what a map object tells the computer player's group it belongs to: that it is lost, and
// which enemies it has just seen. The group (ai/ai_group.h) implements it, so the map objects depend on
// no part of the computer player.
#pragma once

#include <vector>

class MAPOBJECT;

class GROUP_OBSERVER
{
  public:
    // object died and leaves the group; its aiGroup is cleared.
    virtual void RemoveMember(MAPOBJECT* object) = 0;
    // Enemies the member has just seen; the pointers are for the call's moment only.
    virtual void ReportEnemies(const std::vector<MAPOBJECT*>& enemies) = 0;

  protected:
    ~GROUP_OBSERVER() = default; // groups are never deleted through this interface
};
