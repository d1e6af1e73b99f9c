#include "effects/particles.h"

#include "platform/image/texture_loader.h"
#include "platform/random.h"

#include <algorithm>
#include <cmath>
#include <string>

std::unique_ptr<VERTEX_BUFFER> particleVertexBuffer;
uint32_t particleWritePosition = 0;
std::unique_ptr<TEXTURE> smokeTexture;

void LoadParticleResources(DEVICE* device)
{
    if (!device) return;
    particleVertexBuffer =
        device->CreateVertexBuffer(PARTICLE_BUFFER_VERTICES * sizeof(PARTICLE_VERTEX), USAGE::DYNAMIC);
    particleWritePosition = 0;
    std::string error;
    smokeTexture = LoadTexture(*device, "Media/textures/sm.dds", error);
}

void ReleaseParticleResources()
{
    particleVertexBuffer.reset();
    smokeTexture.reset();
}

uint8_t ColourByte(float c)
{
    if (c >= 1) return 255;
    if (c <= 0) return 0;
    return static_cast<uint8_t>(c * 255 + 0.5f);
}

COLOR ParticleColour(const COLOR_VALUE& c)
{
    return COLOR(ColourByte(c.a)) << 24 | COLOR(ColourByte(c.r)) << 16 | COLOR(ColourByte(c.g)) << 8 |
           ColourByte(c.b);
}

void PARTICLE_SYSTEM::Render()
{
    if (particles.empty() || !particleVertexBuffer) return;
    device->SetRenderState(RENDER_STATE::POINTSPRITEENABLE, 1);
    device->SetRenderState(RENDER_STATE::POINTSCALEENABLE, 1);
    device->SetRenderState(RENDER_STATE::POINTSIZE, FloatBits(pointSize));
    device->SetRenderState(RENDER_STATE::POINTSCALE_A, FloatBits(0.0f));
    device->SetRenderState(RENDER_STATE::POINTSCALE_B, FloatBits(0.0f));
    device->SetRenderState(RENDER_STATE::POINTSCALE_C, FloatBits(1.0f));
    device->SetRenderState(RENDER_STATE::LIGHTING, 0);
    device->SetTextureStageState(0, STAGE_STATE::ALPHAARG1, TA_TEXTURE);
    device->SetTextureStageState(0, STAGE_STATE::ALPHAARG2, TA_DIFFUSE);
    device->SetTextureStageState(0, STAGE_STATE::ALPHAOP, TOP_MODULATE);
    device->SetTextureStageState(0, STAGE_STATE::COLORARG1, TA_TEXTURE);
    device->SetTextureStageState(0, STAGE_STATE::COLORARG2, TA_DIFFUSE);
    device->SetTextureStageState(0, STAGE_STATE::COLOROP, TOP_MODULATE);
    device->SetRenderState(RENDER_STATE::ALPHABLENDENABLE, 1);
    device->SetRenderState(RENDER_STATE::SRCBLEND, BLEND_SRCALPHA);
    device->SetRenderState(RENDER_STATE::DESTBLEND, destBlend);
    device->SetRenderState(RENDER_STATE::ZWRITEENABLE, 0);
    device->SetTransform(MATRIX_SLOT::WORLD, MatrixIdentity());

    device->SetTexture(0, texture);
    device->SetFVF(PARTICLE_FVF);
    device->SetStreamSource(particleVertexBuffer.get(), 0, sizeof(PARTICLE_VERTEX));
    for (size_t start = 0; start < particles.size(); start += PARTICLE_BATCH)
        DrawBatch(static_cast<uint32_t>(start), PARTICLE_BATCH);

    device->SetRenderState(RENDER_STATE::ALPHABLENDENABLE, 0);
    device->SetRenderState(RENDER_STATE::ZWRITEENABLE, 1);
    device->SetRenderState(RENDER_STATE::POINTSPRITEENABLE, 0);
    device->SetRenderState(RENDER_STATE::POINTSCALEENABLE, 0);
}

void PARTICLE_SYSTEM::DrawBatch(uint32_t start, uint32_t count)
{
    // A batch that would reach the end starts the buffer over, so the last 512 vertices are never used.
    if (particleWritePosition + count >= PARTICLE_BUFFER_VERTICES) particleWritePosition = 0;
    const uint32_t flags = particleWritePosition == 0 ? LOCK_DISCARD : LOCK_NOOVERWRITE;
    auto* vertices = static_cast<PARTICLE_VERTEX*>(particleVertexBuffer->Lock(
        particleWritePosition * sizeof(PARTICLE_VERTEX), count * sizeof(PARTICLE_VERTEX), flags));
    if (vertices)
    {
        uint32_t written = 0;
        const size_t end = std::min<size_t>(size_t(start) + count, particles.size());
        for (size_t i = start; i < end; ++i)
        {
            const PARTICLE& p = particles[i];
            if (p.dead) continue;
            vertices[written++] = {p.position, ParticleColour(p.colour)};
        }
        particleVertexBuffer->Unlock();
        if (written > 0) device->DrawPrimitive(PRIMITIVE::POINTLIST, particleWritePosition, written);
    }
    particleWritePosition += count;
}

SMOKE::SMOKE(DEVICE* device, uint32_t count, VECTOR3 emitter) : PARTICLE_SYSTEM(device), emitter(emitter)
{
    PARTICLE particle;
    particle.acceleration = {-0.07f, 0.05f, 0.02f};
    particle.dead = true;
    particles.assign(count, particle);
    pointSize = 4.0f;
    destBlend = BLEND_INVSRCALPHA;
    texture = smokeTexture.get();
}

namespace
{
float Draw(int n)
{
    return float(Rand() % n);
}

// The draws are in a fixed order, so one seed gives the same plume everywhere.
void Rebirth(PARTICLE& p, const VECTOR3& emitter)
{
    float dx = (Draw(2000) / 1000 - 1) * 0.5f;
    float dy = (Draw(2000) / 1000 - 1) * 0.5f;
    float dz = (Draw(2000) / 1000 - 1) * 0.5f;
    dy -= Draw(200) / 1000;
    p.position = emitter + VECTOR3{dx, dy, dz};
    const float angle = Draw(6280) / 1000;
    const float speed = Draw(1000) / 1000 * 0.4f;
    const float up = (Draw(2000) / 1000 - 1) * 0.5f + 1;
    p.velocity = Vec3Normalize({std::cos(angle) * speed, up, std::sin(angle) * speed}) * 0.5f;
    const float grey = Draw(900) / 1000 + 0.1f;
    p.colour = {grey, grey, grey, 0.01f};
    p.life = Draw(6000) / 1000 + 1;
    p.dead = false;
}
} // namespace

void SMOKE::Update(float dt)
{
    liveCount = 0;
    for (PARTICLE& p : particles)
    {
        if (!p.dead)
        {
            p.life -= dt;
            p.velocity += p.acceleration * dt;
            p.position += p.velocity * dt;
            ++liveCount;
            if (p.life <= 0)
            {
                p.colour.a -= 0.05f * dt;
                if (p.colour.a <= 0)
                {
                    p.colour.a = 0;
                    p.dead = true;
                }
            }
            else if (p.life * 0.1f > p.colour.a)
                p.colour.a += 0.015f * dt;
        }
        if (p.dead && !stopEmitting) Rebirth(p, emitter);
    }
}
