#include "effects/effect.h"

#include "platform/image/texture_loader.h"

#include <cmath>
#include <string>

namespace
{
constexpr float PI = 3.14159265f;

struct QUAD_VERTEX
{
    VECTOR3 position, normal;
    float u, v;
};

std::unique_ptr<TRIMESH> CreateQuad(DEVICE* device)
{
    auto quad = TRIMESH::Create(2, 4, MESH_MANAGED, FVF_XYZ | FVF_NORMAL | FVF_TEX1, device);
    if (!quad) return nullptr;
    const QUAD_VERTEX vertices[4] = {{{-0.5f, 0, 0.5f}, {0, 1, 0}, 0, 0},
                                     {{0.5f, 0, 0.5f}, {0, 1, 0}, 1, 0},
                                     {{-0.5f, 0, -0.5f}, {0, 1, 0}, 0, 1},
                                     {{0.5f, 0, -0.5f}, {0, 1, 0}, 1, 1}};
    auto* v = static_cast<QUAD_VERTEX*>(quad->LockVertexBuffer(LOCK_NONE));
    for (const QUAD_VERTEX& vertex : vertices)
        *v++ = vertex;
    quad->UnlockVertexBuffer();
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    uint16_t* i = quad->LockIndexBuffer(LOCK_NONE);
    for (uint16_t index : indices)
        *i++ = index;
    quad->UnlockIndexBuffer();
    uint32_t* attributes = quad->LockAttributeBuffer(LOCK_NONE);
    attributes[0] = attributes[1] = 0;
    quad->UnlockAttributeBuffer();
    return quad;
}

std::unique_ptr<TEXTURE> Texture(DEVICE* device, const char* path)
{
    std::string error;
    return LoadTexture(*device, path, error);
}
} // namespace

std::unique_ptr<TRIMESH> effectQuad;
MATERIAL effectMaterial;
EFFECT_TEXTURES effectTextures;
EFFECT_SHADERS effectShaders;
EFFECT_LIST effectList;

void LoadEffectResources(DEVICE* device)
{
    if (!device) return;
    effectQuad = CreateQuad(device);
    effectMaterial = {};
    effectMaterial.diffuse = {1, 1, 1, 1};
    effectMaterial.ambient = {1, 1, 1, 1};

    EFFECT_SHADERS& s = effectShaders;
    s.effectVS.Load(device, "Media/shaders/ef.vs", true);
    s.effectPS.Load(device, "Media/shaders/ef.ps", false);
    s.fireVS.Load(device, "Media/shaders/fi.vs", true);
    s.firePS.Load(device, "Media/shaders/fi.ps", false);
    s.effectWorld = s.effectVS.GetConstant("matW");
    s.effectViewProjection = s.effectVS.GetConstant("matVP");
    s.effectColour = s.effectVS.GetConstant("vertexColor");
    s.fireWorld = s.fireVS.GetConstant("matW");
    s.fireViewProjection = s.fireVS.GetConstant("matVP");
    s.fireTime = s.fireVS.GetConstant("time");
    s.fireOffset = s.fireVS.GetConstant("offset");
    s.fireDirToCam = s.fireVS.GetConstant("DirToCam");

    EFFECT_TEXTURES& t = effectTextures;
    t.spellDisc = Texture(device, "Media/textures/5.dds");
    t.spellPillar = Texture(device, "Media/textures/1.dds");
    t.fireball = Texture(device, "Media/textures/3.dds");
    t.flame = Texture(device, "Media/textures/2.dds");
    t.flameNoise = Texture(device, "Media/textures/6.dds");
    t.marker = Texture(device, "Media/textures/7.dds");
    t.beam = Texture(device, "Media/textures/8.dds");
}

void ReleaseEffectResources()
{
    effectQuad.reset();
    effectTextures = {};
    // The programs belong to the device as much as the textures do: they must not outlive it in a global.
    EFFECT_SHADERS& s = effectShaders;
    for (SHADER* shader : {&s.effectVS, &s.effectPS, &s.fireVS, &s.firePS})
        shader->Release();
    s.effectWorld = s.effectViewProjection = s.effectColour = nullptr;
    s.fireWorld = s.fireViewProjection = s.fireTime = s.fireOffset = s.fireDirToCam = nullptr;
}

void UpdateEffects(EFFECT_LIST& list, float elapsed)
{
    // By index, re-reading the size: an effect may append to the list while it updates.
    for (size_t i = 0; i < list.size();)
    {
        list[i]->Update(elapsed);
        if (list[i]->IsFinished())
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void RenderEffects(const EFFECT_LIST& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]) list[i]->Render();
}

void ClearEffects(EFFECT_LIST& list)
{
    list.clear();
}

void EFFECT::BeginEffectPass()
{
    device->SetTextureStageState(0, STAGE_STATE::ALPHAARG1, TA_TEXTURE);
    device->SetTextureStageState(0, STAGE_STATE::ALPHAOP, TOP_SELECTARG1);
    device->SetTextureStageState(0, STAGE_STATE::COLORARG1, TA_TEXTURE);
    device->SetTextureStageState(0, STAGE_STATE::COLOROP, TOP_SELECTARG1);
    device->SetRenderState(RENDER_STATE::ALPHABLENDENABLE, 1);
    device->SetRenderState(RENDER_STATE::SRCBLEND, BLEND_SRCALPHA);
    device->SetRenderState(RENDER_STATE::DESTBLEND, BLEND_ONE);
    device->SetRenderState(RENDER_STATE::CULLMODE, CULL_NONE);
    device->SetRenderState(RENDER_STATE::ZWRITEENABLE, 0);
    device->SetRenderState(RENDER_STATE::LIGHTING, 0);

    EFFECT_SHADERS& s = effectShaders;
    MATRIX viewProjection = MatrixMultiply(device->GetTransform(MATRIX_SLOT::VIEW),
                                           device->GetTransform(MATRIX_SLOT::PROJECTION));
    s.effectVS.SetMatrix(s.effectViewProjection, viewProjection);
    s.effectVS.SetVector4(s.effectColour, {colour.r, colour.g, colour.b, colour.a});
    device->SetMaterial(effectMaterial);
    s.effectVS.Activate();
    s.effectPS.Activate();
}

void EFFECT::EndEffectPass()
{
    device->SetRenderState(RENDER_STATE::ALPHABLENDENABLE, 0);
    device->SetRenderState(RENDER_STATE::ZWRITEENABLE, 1);
    device->SetRenderState(RENDER_STATE::CULLMODE, CULL_CCW);
    effectShaders.effectVS.Deactivate();
    effectShaders.effectPS.Deactivate();
}

void EFFECT::DrawQuad(const TRANSFORM& transform)
{
    if (!effectQuad) return;
    effectShaders.effectVS.SetMatrix(effectShaders.effectWorld, transform.WorldMatrix());
    effectQuad->DrawSubset(0);
}

void EFFECT_SELECTED::Place(float f, VECTOR3 point, float yaw, float size)
{
    transform.position = point;
    transform.rotation.y = yaw;
    transform.scale = {size, 1, size};
    colour = {1 - f, f, 0.2f, 0.5f};
}

void EFFECT_SELECTED::Render()
{
    BeginEffectPass();
    device->SetTexture(0, effectTextures.marker.get());
    DrawQuad(transform);
    EndEffectPass();
}

EFFECT_TRAINING::EFFECT_TRAINING(DEVICE* device) : EFFECT(device)
{
    transform.rotation = {-PI / 2, 0, 0};
    transform.scale = {0, 0, 0};
}

void EFFECT_TRAINING::SetProgress(float f, VECTOR3 point)
{
    transform.position = point;
    colour = {0.1f * f, 0.1f * f, f, 1.0f};
}

void EFFECT_TRAINING::Update(float dt)
{
    transform.rotation.y += dt;
    if (transform.scale.x < 2) transform.scale += VECTOR3{dt, dt, dt};
}

void EFFECT_TRAINING::Render()
{
    BeginEffectPass();
    device->SetTexture(0, effectTextures.beam.get());
    const float yaw = transform.rotation.y;
    for (int i = 0; i < 12; ++i)
    {
        transform.rotation.y = float(i) * PI * 0.077f + yaw;
        DrawQuad(transform);
    }
    transform.rotation.y = yaw;
    EndEffectPass();
}

EFFECT_SPELL::EFFECT_SPELL(DEVICE* device, VECTOR3 point) : EFFECT(device)
{
    colour = {0.2f, 0.3f, 1.0f, 0};
    disc.position = {point.x, point.y + 0.1f, point.z};
    disc.scale = {0.1f, 0.1f, 0.1f};
    for (int i = 0; i < 10; ++i)
    {
        const float d = float(i) * 0.62831855f;
        pillars[i].position = {point.x + 0.1f * std::cos(d), point.y + 0.7f, point.z + 0.1f * std::sin(d)};
        pillars[i].rotation = {PI / 2, d, 0};
        pillars[i].scale = {1.5f, 1.5f, 2.5f};
    }
}

void EFFECT_SPELL::Update(float dt)
{
    age += dt;
    disc.rotation.y += dt;
    for (TRANSFORM& pillar : pillars)
        pillar.rotation.y -= dt;
    if (age < 1.5f) disc.scale += VECTOR3{1.2f * dt, 1.2f * dt, 1.2f * dt};
    if (age > 4.5f) disc.scale -= VECTOR3{1.2f * dt, 1.2f * dt, 1.2f * dt};
    colour.a = disc.scale.x / 6;
}

void EFFECT_SPELL::Render()
{
    BeginEffectPass();
    device->SetTexture(0, effectTextures.spellDisc.get());
    DrawQuad(disc);
    device->SetTexture(0, effectTextures.spellPillar.get());
    for (const TRANSFORM& pillar : pillars)
        DrawQuad(pillar);
    EndEffectPass();
}
