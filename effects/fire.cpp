#include "effects/fire.h"

#include <cmath>

namespace
{
constexpr float PI = 3.14159265f;
} // namespace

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
