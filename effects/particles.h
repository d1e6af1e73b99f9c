// Particle systems: PARTICLE_SYSTEM draws a list of particles as textured point sprites through the fixed
// pipeline and moves nothing; SMOKE animates a plume that rises and drifts from an emitter point (every fire
// of a building trails one). All systems share one dynamic vertex buffer of 2,048 vertices
// (particleVertexBuffer), filled front to back in batches of 512: a batch is appended without overwriting
// what earlier draws use, and the buffer is discarded when the next batch would reach its end, so the
// driver never waits for a batch still being drawn. Particles are made once with their system and reborn
// in place; nothing is allocated per frame.
//
// EFFECT_RESOURCES loads and releases every effect resource (effects/effect.h and these) for a scope.
#pragma once

#include "effects/effect.h"
#include "platform/device.h"
#include "platform/math.h"

#include <cstdint>
#include <memory>
#include <vector>

struct PARTICLE
{
    VECTOR3 position;               // world units
    VECTOR3 velocity;               // units a second
    VECTOR3 acceleration;           // units a second squared
    float life = 0;                 // seconds left before it starts to fade out
    COLOR_VALUE colour{0, 0, 0, 0}; // 0 … 1 each
    bool dead = false;              // neither moved nor drawn
};

// What a particle vertex holds: position, then the colour as 0xAARRGGBB (16 bytes, XYZ | DIFFUSE).
struct PARTICLE_VERTEX
{
    VECTOR3 position;
    COLOR colour = 0;
};
constexpr uint32_t PARTICLE_FVF = FVF_XYZ | FVF_DIFFUSE;
constexpr uint32_t PARTICLE_BUFFER_VERTICES = 2048;
constexpr uint32_t PARTICLE_BATCH = 512;

// The shared buffer (null until loaded) and the vertex where the next batch goes.
extern std::unique_ptr<VERTEX_BUFFER> particleVertexBuffer;
extern uint32_t particleWritePosition;
extern std::unique_ptr<TEXTURE> smokeTexture; // "Media/textures/sm.dds"; null if it failed to load

// After LoadEffectResources at start-up; the results are not examined.
void LoadParticleResources(DEVICE* device);
void ReleaseParticleResources();

// A particle channel 0 … 1 as a byte: at or above 1 gives 255, at or below 0 gives 0, else rounded.
uint8_t ColourByte(float channel);
COLOR ParticleColour(const COLOR_VALUE& colour); // alpha in the top byte, then red, green, blue

class PARTICLE_SYSTEM : public EFFECT
{
  public:
    explicit PARTICLE_SYSTEM(DEVICE* device) : EFFECT(device) {}
    void Update(float) override {}
    // Point sprites scaled by distance, modulated by the particles' colours, blended over the scene with
    // destBlend; the live particles go out in batches of 512 list entries.
    void Render() override;
    bool IsFinished() const override { return true; }

    std::vector<PARTICLE> particles; // owned, made when the system is built
    TEXTURE* texture = nullptr;      // point-sprite texture, not owned
    uint32_t destBlend = BLEND_ONE;  // destination blend factor
    float pointSize = 3.0f;          // view-space units before the distance scaling

  protected:
    // Writes the live particles among [start, start + count) at particleWritePosition and draws them; the
    // write position then moves on by count whatever was written.
    void DrawBatch(uint32_t start, uint32_t count);
};

class SMOKE : public PARTICLE_SYSTEM
{
  public:
    // count particles, all dead, so the first update gives birth to every one of them.
    SMOKE(DEVICE* device, uint32_t count, VECTOR3 emitter);
    // Ages, moves and fades every live particle and rebirths the dead ones (unless stopEmitting), drawing
    // from the program's shared generator in a fixed order.
    void Update(float deltaTime) override;

    VECTOR3 emitter;           // where particles are born (within a cube of side about 1)
    bool stopEmitting = false; // once set, dead particles stay dead
    int32_t liveCount = 1;     // particles alive at the start of the last update
};

// Every effect resource for a scope (tools, tests, benchmarks; the application loads and releases them
// itself). Declare it after the device, so the resources go first.
struct EFFECT_RESOURCES
{
    explicit EFFECT_RESOURCES(DEVICE& device)
    {
        LoadEffectResources(&device);
        LoadParticleResources(&device);
    }
    ~EFFECT_RESOURCES()
    {
        ReleaseParticleResources();
        ReleaseEffectResources();
    }
    EFFECT_RESOURCES(const EFFECT_RESOURCES&) = delete;
    EFFECT_RESOURCES& operator=(const EFFECT_RESOURCES&) = delete;
};
