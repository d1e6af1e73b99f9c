// EFFECT_FIRE: one flame on a damaged building. It grows to its size, flickers through the fi shaders,
// trails a SMOKE and shrinks away once the building is destroyed. (The magician's fireball, the one effect
// that changes the game, lives with the map objects: objects/fireball.h.)
#pragma once

#include "effects/effect.h"
#include "effects/particles.h"
#include "mesh/mesh.h"
#include "platform/math.h"

#include <memory>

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
