#include "objects/fireball.h"

#include <cmath>

namespace
{
constexpr float PI = 3.14159265f;

// Clamps to 0 … 1; a NaN counts as the start.
float Clamp01(float t)
{
    return t > 0 ? (t < 1 ? t : 1) : 0;
}
} // namespace

EFFECT_FIREBALL::EFFECT_FIREBALL(DEVICE* device, const VECTOR3* source, OBJECT_REF target_,
                                 OBJECT_REF attacker_)
    : EFFECT(device), source(source), target(std::move(target_)), attacker(std::move(attacker_))
{
    colour.a = 0.01f;
    if (auto t = target.lock()) targetPoint = t->worldPos + VECTOR3{0, 1, 0};
    if (auto a = attacker.lock()) damage = a->damage;
    if (const VECTOR3* s = Source()) transform.position = *s;
}

const VECTOR3* EFFECT_FIREBALL::Source() const
{
    return attacker.expired() ? nullptr : source;
}

float EFFECT_FIREBALL::FlightShare(float dt) const
{
    // A target at the launch point is reached at once: 0 / 0 in a frame of no time would leave the
    // progress NaN, and the ball would never arrive.
    return pathLength > 0 ? dt * speed / pathLength : 1.0f;
}

VECTOR3 EFFECT_FIREBALL::PathPoint(float t) const
{
    t = Clamp01(t);
    return {startPoint.x * (1 - t) + targetPoint.x * t,
            startPoint.y * (1 - t) + targetPoint.y * t + std::sin(PI * t) * 0.15f * pathLength,
            startPoint.z * (1 - t) + targetPoint.z * t};
}

void EFFECT_FIREBALL::Update(float dt)
{
    transform.rotation += VECTOR3{dt / 2, dt / 2, dt / 2};
    std::shared_ptr<MAPOBJECT> hit = target.lock();
    if (hit)
    {
        targetPoint = hit->worldPos + VECTOR3{0, 1, 0};
        if (hit->dead) colour.a -= dt / 2;
    }
    // Without its caster the ball has no source: it ends here, before it could fly or hit for nobody.
    const VECTOR3* launchPoint = Source();
    if (!launchPoint) return;

    if (age < 1)
    {
        age += dt;
        transform.position = *launchPoint;
        transform.scale = {0.3f * age, 0.3f * age, 0.3f * age};
        colour.a = age;
        // At 1 s or past it: a gathering that ends exactly on the second must launch too, or the flight
        // would start from no path at all.
        if (age >= 1)
        {
            colour.a = age / 2;
            startPoint = transform.position;
            pathLength = Vec3Length(targetPoint - startPoint);
        }
    }
    else if (progress < 1)
    {
        progress += FlightShare(dt);
        transform.position = PathPoint(progress);
        if (progress >= 1 && hit) hit->TakeDamage(damage, attacker.lock().get());
    }
    else
    {
        progress += FlightShare(dt);
        transform.scale += VECTOR3{dt, dt, dt};
        colour.a -= dt / 2;
    }
}

bool EFFECT_FIREBALL::IsFinished() const
{
    return !Source() || colour.a < 0 || target.expired();
}

void EFFECT_FIREBALL::Render()
{
    BeginEffectPass();
    if (effectQuad) device->SetTexture(0, effectTextures.fireball.get());
    const TRANSFORM head = transform;
    struct TRAIL_POINT
    {
        VECTOR3 position;
        float scale;
    };
    TRAIL_POINT trail[5] = {{head.position, 1.0f}};
    // Before launch there is no path yet: the ball is only its head at the staff.
    const bool launched = age >= 1;
    const int points = launched ? 5 : 1;
    if (launched)
    {
        trail[1] = {PathPoint(progress - 0.15f / pathLength), 0.8f};
        trail[2] = {PathPoint(progress - 0.25f / pathLength), 0.6f};
        trail[3] = {PathPoint(progress - 0.35f / pathLength), 0.4f};
        trail[4] = {PathPoint(progress - 0.4f / pathLength), 0.2f};
    }
    const VECTOR3 tumble[4] = {{0, 0, 0}, {PI / 2, 0, 0}, {0, PI / 2, 0}, {0, 0, PI / 2}};
    for (int i = 0; i < points; ++i)
        for (const VECTOR3& turn : tumble)
        {
            transform.position = trail[i].position;
            transform.scale = head.scale * trail[i].scale;
            transform.rotation = head.rotation + turn;
            DrawQuad(transform);
        }
    transform = head;
    EndEffectPass();
}
