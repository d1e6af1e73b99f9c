// UNIT: a mobile map object, a farmer, a soldier or a magician. It is drawn as its type's skinned mesh
// with its own animation controller, walks tile by tile along paths from the terrain, chases and strikes
// enemies (the magician with fireballs), heals (the magician), lays down buildings (the farmer), and dies
// and sinks into the ground. Orders and the decision step (Think) live in objects/orders.cpp; the data,
// Update, drawing, damage and growth in objects/unit.cpp.
//
// The animation controller advances in Update whatever is drawn, so that the rules that read its time
// (when a body starts to sink, when an attack pose ends) do not depend on the unit being on screen; Render
// only poses the unit at the controller's current time.
#pragma once

#include "objects/mapobject.h"
#include "platform/model/animation.h"

#include <memory>
#include <vector>

class SIDE;

class UNIT : public MAPOBJECT
{
  public:
    // Order states; 2 is never used.
    enum STATE : int32_t
    {
        Idle = 0,
        Moving = 1,
        Dead = 3,
        Chasing = 4,
        Attacking = 5,
        GroupMoving = 6,
        GoingToBuild = 7,
        BuildStarted = 8,
    };

    // Draws its scale from Rand (two draws). Takes its tile when the tile exists and is walkable.
    UNIT(int32_t type, int32_t team, int32_t x, int32_t y, TERRAIN* terrain, SIDE* owner, DEVICE* device);

    void Render() override;
    void Update(float deltaTime) override;
    BOX GetBoundingBox() const override;
    MATRIX GetWorldMatrix() const override;
    bool IsRemovable() const override;
    void TakeDamage(int32_t amount, MAPOBJECT* attacker) override;

    // ---- animation
    void SetAnimation(const char* setName); // selects the set of that name and restarts it; animSet 0 if none
    void ApplyAnimationSet();               // puts set animSet on track 0
    void Pause(float seconds);              // stands still ("Still") for seconds
    // Puts the unit on tile t at once, standing (off ground a building took, or out of a finished
    // building); it holds the tile only while alive and only when the tile is walkable.
    void Relocate(MAP_POINT t);
    // Period in seconds of animation set index of this unit's mesh; 0 without the mesh.
    float AnimationPeriod(int32_t index) const;

    // ---- orders (objects/orders.cpp)
    // One decision step; fromStep only from the end of a step. True when the state machine took the unit
    // over (an attack began, or an idle unit found a target), so the step logic leaves the path alone.
    bool Think(bool fromStep);
    void MoveTo(int32_t x, int32_t y, bool avoidUnits, bool setDestination, int32_t order);
    // Begins the step to a neighbouring tile; a tile two or more away stops the unit in place, idle.
    void StepTo(int32_t x, int32_t y);
    // Before stepping onto path tile (x, y): true when it was occupied and the situation is handled.
    bool ResolveBlockedStep(int32_t x, int32_t y);
    // The rotation that faces from one tile toward the other, in eight directions; rotation unchanged
    // for the same tile.
    VECTOR3 FacingYaw(MAP_POINT from, MAP_POINT to) const;
    // The candidate with the best score (30 per tile of distance plus its hit points) whose free tile
    // beside it this unit can reach; null when none.
    MAPOBJECT* ChooseTarget(const std::vector<MAPOBJECT*>& candidates);
    void TryHeal();
    void Attack(MAPOBJECT* newTarget);
    void Build(int32_t buildingType, int32_t x, int32_t y);

    float animAdvance = 0; // seconds of animation time the next Update advances the controller by
    float speed = 0;       // steps (tiles) a second; also scales the running animation
    float waitTimer = 0;   // while positive a living unit only counts it down
    float attackTimer = 0; // seconds attacking since the last blow
    float mana = 0;        // the magician's energy for healing
    int32_t animSet = 0;   // animation set the next pose puts on track 0
    VECTOR3 rotation;      // pitch, yaw, roll in radians; only the yaw changes
    VECTOR3 scale;         // of the mesh
    std::unique_ptr<ANIMATION_CONTROLLER> animController; // own clone of the type's; null without a mesh
    int32_t state = Idle;                                 // STATE
    VECTOR3 launchPoint;   // where a fireball starts: above the unit, or the staff's tip once drawn
    int32_t buildType = 0; // building a farmer has been ordered to lay down
    MAP_POINT buildSite;   // its footprint origin
    SIDE* owner = nullptr; // not owned
    MAP_POINT destination; // the tile the last move order aims at
    // A long walk's leg ends still to come after destination, in order, the order's goal last; empty for
    // every walk the path search takes in one. Followed only while Moving.
    std::vector<MAP_POINT> legs;
    std::vector<MAP_POINT> path; // tiles to walk, in order
    VECTOR3 stepFrom, stepTo;    // world points of the current step's ends
    int32_t pathIndex = 0;       // index in path of the step under way
    bool moving = false;         // a step is under way
    float stepProgress = 0;      // 0 … 1 along the current step

  private:
    // Makes (x, y) the unit's tile: gives up the old tile only if it still holds it (a building laid over
    // it owns it now) and holds the new one only while alive and where units may stand.
    void EnterTile(int32_t x, int32_t y);
    // A living unit always holds the tile it stands on: off ground a building took, to the nearest free
    // tile however far; a tile given back before it moved off, taken again.
    void KeepStandingGround();
    void AdvanceAnimation();            // by animAdvance, which it consumes
    void CompleteStep(float deltaTime); // advances the step under way and follows the path
    // At a step's end near destination: sets off on the next leg, if a long walk has one.
    bool TakeNextLeg();
    bool InReach(const MAPOBJECT& object) const;
    void StartBuilding();
    // The building order cannot be carried out any more: idle where the step under way ends.
    void GiveUpBuilding();
};

// The growth of a unit that has destroyed something, scaled by the growth setting.
void AwardKill(UNIT& killer, bool victimIsBuilding);
