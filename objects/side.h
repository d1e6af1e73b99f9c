// SIDE: what a unit or a building needs of the side that owns it: to add a new object to the side (a
// building laid, a unit trained) or take one out and back (a farmer waiting inside its building), the
// side's money, its counts of kills and losses and the growth factor of its match. The side
// (players/player.h) implements it, so the map objects depend on no part of the players.
#pragma once

#include <cstdint>
#include <memory>

class MAPOBJECT;

class SIDE
{
  public:
    // Creates a building (taking its tiles) or a unit of type on (x, y), appends it to the side's list
    // and returns it. finished is ignored for units.
    virtual MAPOBJECT* AddObject(int32_t type, int32_t x, int32_t y, bool building, bool finished) = 0;
    // Takes object out of the side's list and hands its ownership to the caller; null when it is not
    // there.
    virtual std::shared_ptr<MAPOBJECT> RemoveObject(const MAPOBJECT* object) = 0;
    // Puts an object taken out by RemoveObject back, at the end of the list.
    virtual void ReturnObject(std::shared_ptr<MAPOBJECT> object) = 0;

    virtual float Resources() const = 0;
    virtual void Spend(float amount) = 0;
    // One more enemy unit or building destroyed by the side's units.
    virtual void CountKill(bool building) = 0;
    // One of the side's own units or buildings destroyed.
    virtual void CountLoss(bool building) = 0;
    // Scales how much the side's units grow with each kill.
    virtual float GrowthFactor() const = 0;

  protected:
    ~SIDE() = default; // sides are never deleted through this interface
};
