// EFFECT_FIREBALL: a magician's ranged attack. It gathers at the caster's staff for a second, flies an arc
// to its target at 3 units a second, deals the caster's damage once on arrival and bursts. It is drawn as
// an effect and lives in effectList, but it is the one effect that changes the game, so it belongs with the
// map objects it hits.
//
// A fireball refers to map objects only through weak references (OBJECT_REF), locked for the moment of use.
// A target that has been removed from the game is never followed: the ball is finished. The caster's
// launch point is read only while the caster exists; once it is gone the ball has no source and is
// finished.
#pragma once

#include "effects/effect.h"
#include "objects/mapobject.h"
#include "platform/math.h"

#include <cstdint>

class EFFECT_FIREBALL : public EFFECT
{
  public:
    // source: the caster's launch point, refreshed by the caster each time it is drawn; it belongs to the
    // attacker and is read only while the attacker exists. The damage is the attacker's at this moment.
    EFFECT_FIREBALL(DEVICE* device, const VECTOR3* source, OBJECT_REF target, OBJECT_REF attacker);
    void Update(float deltaTime) override;
    void Render() override;
    // No source (the caster is gone), no target (none given, or removed), or faded out.
    bool IsFinished() const override;
    // The flight arc at t (clamped to 0 … 1): straight in x and z, raised by 0.15 · pathLength mid-way.
    VECTOR3 PathPoint(float t) const;

    const VECTOR3* source = nullptr; // the caster's launch point; not owned, valid while attacker exists
    float speed = 3.0f;              // world units a second along the straight distance
    float pathLength = 0;            // straight distance from startPoint to targetPoint at launch
    float progress = 0;              // 0 at launch, 1 on arrival; keeps growing through the burst
    VECTOR3 startPoint;              // the head at launch
    VECTOR3 targetPoint;             // the target's position + (0, 1, 0), followed while it moves
    OBJECT_REF target;               // what the ball hits
    OBJECT_REF attacker;             // the caster, credited with the damage
    int32_t damage = 0;              // the attacker's damage at the cast
    TRANSFORM transform;             // the ball's head

  private:
    const VECTOR3* Source() const;            // source while the attacker exists, else null
    float FlightShare(float deltaTime) const; // the part of the flight deltaTime covers
};
