// The two effects with more behaviour than the others. EFFECT_FIREBALL is a magician's ranged attack: it
// gathers at the caster's staff for a second, flies an arc to its target at 3 units a second, deals the
// caster's damage once on arrival and bursts; it is the only effect that changes the game. EFFECT_FIRE is
// one flame on a damaged building: it grows to its size, flickers through the fi shaders, trails a SMOKE
// and shrinks away once the building is destroyed.
//
// A fireball refers to map objects only through weak references (OBJECT_REF of objects/mapobject.h,
// spelled out here so that the effects need no map object definition), locked for the moment of use. A
// target that has been removed from the game is never followed: the ball is finished. The caster's launch
// point is read only while the caster exists; once it is gone the ball has no source and is finished.
#pragma once

#include "effects/effect.h"
#include "effects/particles.h"
#include "mesh/mesh.h"
#include "platform/math.h"

#include <cstdint>
#include <memory>

class MAPOBJECT;

class EFFECT_FIREBALL : public EFFECT
{
  public:
    // source: the caster's launch point, refreshed by the caster each time it is drawn; it belongs to the
    // attacker and is read only while the attacker exists. The damage is the attacker's at this moment.
    EFFECT_FIREBALL(DEVICE* device, const VECTOR3* source, std::weak_ptr<MAPOBJECT> target,
                    std::weak_ptr<MAPOBJECT> attacker);
    void Update(float deltaTime) override;
    void Render() override;
    // No source (the caster is gone), no target (none given, or removed), or faded out.
    bool IsFinished() const override;
    // The flight arc at t (clamped to 0 … 1): straight in x and z, raised by 0.15 · pathLength mid-way.
    VECTOR3 PathPoint(float t) const;

    const VECTOR3* source = nullptr;   // the caster's launch point; not owned, valid while attacker exists
    float speed = 3.0f;                // world units a second along the straight distance
    float pathLength = 0;              // straight distance from startPoint to targetPoint at launch
    float progress = 0;                // 0 at launch, 1 on arrival; keeps growing through the burst
    VECTOR3 startPoint;                // the head at launch
    VECTOR3 targetPoint;               // the target's position + (0, 1, 0), followed while it moves
    std::weak_ptr<MAPOBJECT> target;   // what the ball hits
    std::weak_ptr<MAPOBJECT> attacker; // the caster, credited with the damage
    int32_t damage = 0;                // the attacker's damage at the cast
    TRANSFORM transform;               // the ball's head

  private:
    const VECTOR3* Source() const; // source while the attacker exists, else null
};

class EFFECT_FIRE : public EFFECT
{
  public:
    // A flame of size at point (the building's fire point and fire size for one threshold): it stands a
    // quarter of its height above point and its smoke rises from 0.4 · size x above that.
    EFFECT_FIRE(DEVICE* device, VECTOR3 point, VECTOR3 size);
    // The flame shrinks away and its smoke stops being fed; called when the building is destroyed.
    void Extinguish();
    // The flame grows by a unit a second on each axis until it reaches targetSize (or shrinks by 1.5 when
    // extinguishing); the smoke moves with the same time.
    void Update(float deltaTime) override;
    void Render() override; // the flame, then its smoke; nothing once finished
    bool IsFinished() const override;

    VECTOR3 targetSize;           // what the flame grows to
    TRANSFORM transform;          // upright, growing from 0.01
    VECTOR3 dirToCam;             // the camera direction flattened onto the ground, from the last draw
    std::unique_ptr<SMOKE> smoke; // owned
    bool extinguishing = false;

  private:
    void BeginFirePass();
    void EndFirePass();
};
