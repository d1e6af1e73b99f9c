// AI_ACTION: one step of a computer side's production plan. A training wish (TRAIN_UNIT) names the
// building it needs first (CONSTRUCT_BUILDING), which may name another building or a farmer; the
// controller follows the chain to its first step and carries that out if the side can pay. Building type
// k trains unit type k.
#pragma once

#include <cstdint>
#include <memory>

class AI_CONTROLLER;
class PLAYER;

class AI_ACTION
{
  public:
    virtual ~AI_ACTION() = default;
    // The action that has to be done first, or null.
    virtual std::unique_ptr<AI_ACTION> Prerequisite(const PLAYER& side) const = 0;
    // Carries the action out now if the side can pay; otherwise does nothing. ai is the side's computer
    // player, which knows where to build.
    virtual void Execute(PLAYER& side, const AI_CONTROLLER& ai) const = 0;
};

class TRAIN_UNIT : public AI_ACTION
{
  public:
    explicit TRAIN_UNIT(int32_t unitType) : unitType(unitType) {}
    std::unique_ptr<AI_ACTION> Prerequisite(const PLAYER& side) const override;
    void Execute(PLAYER& side, const AI_CONTROLLER& ai) const override;

    int32_t unitType; // UNIT_TYPE
};

class CONSTRUCT_BUILDING : public AI_ACTION
{
  public:
    explicit CONSTRUCT_BUILDING(int32_t buildingType) : buildingType(buildingType) {}
    std::unique_ptr<AI_ACTION> Prerequisite(const PLAYER& side) const override;
    void Execute(PLAYER& side, const AI_CONTROLLER& ai) const override;

    int32_t buildingType; // BUILDING_TYPE
};

// Does the side's list hold an object of this kind and type, in whatever state (unfinished and dead
// ones count)?
bool SideHas(const PLAYER& side, bool building, int32_t type);
