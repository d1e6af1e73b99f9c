#include "effects/fire.h"

#include "objects/mapobject.h"

#include <cmath>

namespace
{
constexpr float PI = 3.14159265f;

// Clamps to 0 … 1; a NaN (a path of length 0) counts as the start.
float Clamp01(float t)
{
    return t > 0 ? (t < 1 ? t : 1) : 0;
}
} // namespace

EFFECT_FIREBALL::EFFECT_FIREBALL(DEVICE* device, const VECTOR3* source, std::weak_ptr<MAPOBJECT> target_,
                                 std::weak_ptr<MAPOBJECT> attacker_)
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
        progress += dt * speed / pathLength;
        transform.position = PathPoint(progress);
        if (progress >= 1 && hit) hit->TakeDamage(damage, attacker.lock().get());
    }
    else
    {
        progress += dt * speed / pathLength;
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

EFFECT_FIRE::EFFECT_FIRE(DEVICE* device, VECTOR3 point, VECTOR3 size) : EFFECT(device), targetSize(size)
{
    transform.position = {point.x, point.y + size.z / 4, point.z};
    transform.rotation = {-PI / 2, 0, 0};
    transform.scale = {0.01f, 0.01f, 0.01f};
    smoke =
        std::make_unique<SMOKE>(device, 100, VECTOR3{point.x, transform.position.y + 0.4f * size.x, point.z});
}

void EFFECT_FIRE::Extinguish()
{
    extinguishing = true;
    if (smoke) smoke->stopEmitting = true;
}

void EFFECT_FIRE::Update(float dt)
{
    age += 0.34f * dt;
    float* scale[3] = {&transform.scale.x, &transform.scale.y, &transform.scale.z};
    const float size[3] = {targetSize.x, targetSize.y, targetSize.z};
    for (int k = 0; k < 3; ++k)
        if (extinguishing)
            *scale[k] -= 1.5f * dt;
        else if (size[k] > *scale[k])
            *scale[k] += dt;
    if (smoke) smoke->Update(dt);
}

bool EFFECT_FIRE::IsFinished() const
{
    const VECTOR3& s = transform.scale;
    return extinguishing && (s.x <= 0 || s.y <= 0 || s.z <= 0);
}

void EFFECT_FIRE::Render()
{
    if (!effectQuad || IsFinished()) return;
    BeginFirePass();
    device->SetTexture(0, effectTextures.flame.get());
    device->SetTexture(1, effectTextures.flameNoise.get());
    EFFECT_SHADERS& s = effectShaders;
    for (int i = 0; i < 7; ++i)
    {
        transform.rotation.y = float(i) * PI * 0.1428f + age * 0.3f;
        s.fireVS.SetMatrix(s.fireWorld, transform.WorldMatrix());
        // Every plane of every fire flickers in its own phase.
        s.fireVS.SetFloat(s.fireOffset, transform.rotation.y + transform.position.x + transform.position.z);
        effectQuad->DrawSubset(0);
    }
    EndFirePass();
    if (smoke) smoke->Render();
}

void EFFECT_FIRE::BeginFirePass()
{
    device->SetTextureStageState(0, STAGE_STATE::ALPHAARG1, TA_TEXTURE);
    device->SetTextureStageState(0, STAGE_STATE::ALPHAOP, TOP_SELECTARG1);
    device->SetTextureStageState(0, STAGE_STATE::COLORARG1, TA_TEXTURE);
    device->SetTextureStageState(0, STAGE_STATE::COLOROP, TOP_SELECTARG1);
    // Ordinary transparency, unlike the additive effects.
    device->SetRenderState(RENDER_STATE::ALPHABLENDENABLE, 1);
    device->SetRenderState(RENDER_STATE::SRCBLEND, BLEND_SRCALPHA);
    device->SetRenderState(RENDER_STATE::DESTBLEND, BLEND_INVSRCALPHA);
    device->SetRenderState(RENDER_STATE::CULLMODE, CULL_NONE);
    device->SetRenderState(RENDER_STATE::ZWRITEENABLE, 0);
    device->SetRenderState(RENDER_STATE::LIGHTING, 0);

    const MATRIX view = device->GetTransform(MATRIX_SLOT::VIEW);
    dirToCam = Vec3Normalize({view[0][2], 0, view[2][2]});
    EFFECT_SHADERS& s = effectShaders;
    s.fireVS.SetMatrix(s.fireViewProjection,
                       MatrixMultiply(view, device->GetTransform(MATRIX_SLOT::PROJECTION)));
    s.fireVS.SetFloat(s.fireTime, age);
    s.fireVS.SetVector3(s.fireDirToCam, dirToCam);
    device->SetMaterial(effectMaterial);
    s.fireVS.Activate();
    s.firePS.Activate();
}

void EFFECT_FIRE::EndFirePass()
{
    device->SetRenderState(RENDER_STATE::ALPHABLENDENABLE, 0);
    device->SetRenderState(RENDER_STATE::ZWRITEENABLE, 1);
    device->SetRenderState(RENDER_STATE::CULLMODE, CULL_CCW);
    effectShaders.fireVS.Deactivate();
    effectShaders.firePS.Deactivate();
}
