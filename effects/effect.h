// EFFECT: the base of the short-lived or owner-driven pictures drawn over the scene, the resources every
// effect shares, the global effectList, and the three simple effects: the selection marker under a selected
// object (EFFECT_SELECTED), the rotating beam over a training building (EFFECT_TRAINING) and the healing
// spell (EFFECT_SPELL). Shader effects draw instances of one unit quad (effectQuad) with a world matrix, one
// texture and one colour through the ef shader pair; the fire uses the fi pair (effects/fire.h).
//
// The shared resources live from LoadEffectResources to ReleaseEffectResources; a resource that failed to
// load stays null and every draw that needs it draws nothing (a missing texture is bound as null). Effects
// keep updating either way. effectList owns the effects that end by themselves (spells and fireballs);
// markers, beams and fires belong to their map objects and never enter it.
#pragma once

#include "mesh/mesh.h"
#include "platform/device.h"
#include "platform/math.h"
#include "platform/utility/trimesh.h"
#include "render/shader.h"

#include <memory>
#include <vector>

class EFFECT
{
  public:
    explicit EFFECT(DEVICE* device) : device(device) {}
    virtual ~EFFECT() = default;
    EFFECT(const EFFECT&) = delete;
    EFFECT& operator=(const EFFECT&) = delete;

    virtual void Update(float deltaTime) = 0; // seconds
    virtual void Render() = 0;
    virtual bool IsFinished() const = 0;

    float age = 0;                  // seconds; each effect decides how it advances
    DEVICE* device = nullptr;       // not owned
    COLOR_VALUE colour{1, 1, 1, 1}; // the ef shaders' "vertexColor"; effects mostly animate its alpha

  protected:
    // Additive blending, no culling, no depth writes, the ef shaders with this effect's colour and the
    // camera's view × projection; EndEffectPass puts the states back.
    void BeginEffectPass();
    void EndEffectPass();
    // One quad placed by transform through the ef vertex shader; nothing without effectQuad.
    void DrawQuad(const TRANSFORM& transform);
};

// ---- shared resources

// The unit quad: 4 vertices (position, normal, one texture set) flat in the XZ plane facing up, corners at
// ±0.5, 2 faces in subset 0. Null until loaded or when it could not be created.
extern std::unique_ptr<TRIMESH> effectQuad;
extern MATERIAL effectMaterial; // white diffuse and ambient, the rest 0

// The effect textures; null where a file failed to load.
struct EFFECT_TEXTURES
{
    std::unique_ptr<TEXTURE> spellDisc;   // "Media/textures/5.dds"
    std::unique_ptr<TEXTURE> spellPillar; // "Media/textures/1.dds"
    std::unique_ptr<TEXTURE> fireball;    // "Media/textures/3.dds"
    std::unique_ptr<TEXTURE> flame;       // "Media/textures/2.dds", fire stage 0
    std::unique_ptr<TEXTURE> flameNoise;  // "Media/textures/6.dds", fire stage 1
    std::unique_ptr<TEXTURE> marker;      // "Media/textures/7.dds"
    std::unique_ptr<TEXTURE> beam;        // "Media/textures/8.dds"
};
extern EFFECT_TEXTURES effectTextures;

// The two shader pairs and the handles of the constants the effects set, looked up once at load.
struct EFFECT_SHADERS
{
    SHADER effectVS, effectPS; // "Media/shaders/ef.vs", "Media/shaders/ef.ps"
    SHADER fireVS, firePS;     // "Media/shaders/fi.vs", "Media/shaders/fi.ps"
    CONSTANT_HANDLE effectWorld = nullptr, effectViewProjection = nullptr, effectColour = nullptr; // ef
    CONSTANT_HANDLE fireWorld = nullptr, fireViewProjection = nullptr, fireTime = nullptr;         // fi
    CONSTANT_HANDLE fireOffset = nullptr, fireDirToCam = nullptr;                                  // fi
};
extern EFFECT_SHADERS effectShaders;

// Once at start-up, after the device exists: the quad, the material, the shaders and their handles, the
// textures. Goes on whatever fails.
void LoadEffectResources(DEVICE* device);
// At shutdown, before the device goes: the quad, the textures and the shader programs.
void ReleaseEffectResources();

// ---- the global list

// Owns its effects; only effects with a natural end (spells, fireballs) are put there.
using EFFECT_LIST = std::vector<std::unique_ptr<EFFECT>>;
extern EFFECT_LIST effectList;

// One frame of a match with real (unscaled) elapsed seconds: every effect present is updated once, then
// destroyed and removed if finished, the others keeping their order. Effects appended while the list is
// walked are updated in the same frame.
void UpdateEffects(EFFECT_LIST& list, float elapsed);
void RenderEffects(const EFFECT_LIST& list);
void ClearEffects(EFFECT_LIST& list); // match teardown: destroys every effect

// ---- the simple effects

// The selection marker ("Media/textures/7.dds"): one for the whole program, re-placed and drawn by each
// selected object in turn. Never finishes.
class EFFECT_SELECTED : public EFFECT
{
  public:
    using EFFECT::EFFECT;
    // healthFraction = hit points / maximum hit points: the colour runs from green (1) to red (0) at half
    // alpha. The flat ring lies at point, turned by yaw, size across.
    void Place(float healthFraction, VECTOR3 point, float yaw, float size);
    void Update(float) override {}
    void Render() override;
    bool IsFinished() const override { return false; }

    TRANSFORM transform; // where the ring lies
};

// The beam over a training building ("Media/textures/8.dds"): twelve upright planes fanned about the
// vertical, turning one radian a second and growing to size 2 in two seconds. One per building, updated
// and drawn only while it trains, so it keeps its size and turn between trainings. Never finishes.
class EFFECT_TRAINING : public EFFECT
{
  public:
    explicit EFFECT_TRAINING(DEVICE* device);
    // fraction = elapsed / total training time: the colour runs from black to blue.
    void SetProgress(float fraction, VECTOR3 point);
    void Update(float deltaTime) override;
    void Render() override;
    bool IsFinished() const override { return false; }

    TRANSFORM transform; // upright; the yaw turns, the scale grows to 2
};

// The healing spell at the healed unit: a ground disc ("Media/textures/5.dds") that grows for 1.5 s, holds
// until 4.5 s and shrinks away (about 6.1 s in all), and ten pillars ("Media/textures/1.dds") turning the
// other way, all at an alpha that follows the disc's size.
class EFFECT_SPELL : public EFFECT
{
  public:
    // point: the healed unit's position already raised by 0.1.
    EFFECT_SPELL(DEVICE* device, VECTOR3 point);
    void Update(float deltaTime) override;
    void Render() override;
    bool IsFinished() const override { return disc.scale.x < 0; }

    TRANSFORM disc;        // flat, 0.1 above point
    TRANSFORM pillars[10]; // upright, a tenth of a turn apart, centres 0.7 above point
};
