// Particle systems: how batches share the one vertex buffer, what a vertex holds, and how a smoke plume
// is born, fades and thins out.
#include "effect_device.h"
#include "effects/particles.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ParticleColour, ChannelsClampAndRoundIntoArgb)
{
    struct CASE
    {
        COLOR_VALUE colour;
        COLOR argb;
    } cases[] = {{{1.2f, 0.5f, -0.1f, 0.01f}, 0x03FF8000},
                 {{1.0f, 0.0f, 0.998f, 1.0f}, 0xFFFF00FE},
                 {{0.1f, 0.2f, 0.3f, 0.4f}, 0x661A334D},
                 {{0.0019f, 0.002f, 1e-9f, -5.0f}, 0x00000100}};
    for (const CASE& c : cases)
        EXPECT_EQ(ParticleColour(c.colour), c.argb) << std::hex << c.argb;
}

namespace
{
// The shared buffer replaced by one that records its locks, on a device that records the draws.
class ParticleBatchTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        LoadParticleResources(&device);
        auto recorder = std::make_unique<RECORDING_BUFFER>(std::move(particleVertexBuffer));
        buffer = recorder.get();
        particleVertexBuffer = std::move(recorder);
    }
    void TearDown() override { ReleaseParticleResources(); }

    EFFECT_DEVICE device;
    RECORDING_BUFFER* buffer = nullptr;
};

PARTICLE LiveParticle(float x)
{
    PARTICLE p;
    p.position = {x, 2, 3};
    p.colour = {1, 0.5f, 0, 1};
    return p;
}
} // namespace

TEST_F(ParticleBatchTest, BatchesTakePositions0_512_1024ThenWrap)
{
    PARTICLE_SYSTEM system(&device);
    system.particles.assign(1000, LiveParticle(1));
    system.Render(); // two batches: 512, then the remaining 488
    system.Render(); // 1024, then 1536 + 512 reaches the end: back to 0

    struct BATCH
    {
        uint32_t position, flags, drawn;
    } expected[] = {{0, LOCK_DISCARD, 512},
                    {512, LOCK_NOOVERWRITE, 488},
                    {1024, LOCK_NOOVERWRITE, 512},
                    {0, LOCK_DISCARD, 488}};
    ASSERT_EQ(buffer->locks.size(), 4u);
    ASSERT_EQ(device.draws.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(buffer->locks[i].offset, expected[i].position * 16) << i;
        EXPECT_EQ(buffer->locks[i].size, 512u * 16) << i;
        EXPECT_EQ(buffer->locks[i].flags, expected[i].flags) << i;
        EXPECT_EQ(device.draws[i].type, PRIMITIVE::POINTLIST) << i;
        EXPECT_EQ(device.draws[i].startVertex, expected[i].position) << i;
        EXPECT_EQ(device.draws[i].count, expected[i].drawn) << i;
    }
    EXPECT_EQ(particleWritePosition, 512u);
}

TEST_F(ParticleBatchTest, DeadParticlesAreSkippedButTheBatchStillTakesItsPlace)
{
    PARTICLE_SYSTEM system(&device);
    for (int i = 0; i < 600; ++i)
        system.particles.push_back(LiveParticle(float(i)));
    for (int i = 0; i < 512; i += 2)
        system.particles[i].dead = true;
    for (int i = 512; i < 600; ++i) // the whole second batch is dead: locked, nothing drawn
        system.particles[i].dead = true;
    system.Render();

    ASSERT_EQ(buffer->locks.size(), 2u);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].count, 256u);
    EXPECT_EQ(particleWritePosition, 1024u);

    // The live ones are packed from the batch's start, position then colour.
    auto* vertices = static_cast<const PARTICLE_VERTEX*>(buffer->inner->Lock(0, 0, LOCK_READONLY));
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(vertices[0].position, (VECTOR3{1, 2, 3}));
    EXPECT_EQ(vertices[1].position, (VECTOR3{3, 2, 3}));
    EXPECT_EQ(vertices[255].position, (VECTOR3{511, 2, 3}));
    EXPECT_EQ(vertices[0].colour, 0xFFFF8000u);
    buffer->inner->Unlock();

    PARTICLE_SYSTEM empty(&device);
    empty.Render();
    EXPECT_EQ(buffer->locks.size(), 2u); // no particles: nothing locked, nothing drawn
}

TEST_F(ParticleBatchTest, SmokeIsBornAroundItsEmitterAtHalfSpeedAndFadesIn)
{
    SRand(1234);
    const VECTOR3 emitter{10, 1.8f, 10};
    SMOKE smoke(&device, 100, emitter);
    EXPECT_EQ(smoke.texture, smokeTexture.get());
    EXPECT_EQ(smoke.destBlend, uint32_t(BLEND_INVSRCALPHA));
    EXPECT_EQ(smoke.pointSize, 4.0f);
    EXPECT_EQ(smoke.liveCount, 1);

    smoke.Update(0.1f); // every particle is born, none moved
    EXPECT_EQ(smoke.liveCount, 0);
    for (const PARTICLE& p : smoke.particles)
    {
        ASSERT_FALSE(p.dead);
        EXPECT_GE(p.position.x, emitter.x - 0.5f);
        EXPECT_LT(p.position.x, emitter.x + 0.5f);
        EXPECT_GE(p.position.y, emitter.y - 0.7f);
        EXPECT_LT(p.position.y, emitter.y + 0.5f);
        EXPECT_NEAR(Vec3Length(p.velocity), 0.5f, 1e-5f);
        EXPECT_GT(p.velocity.y, 0.0f);
        EXPECT_GE(p.life, 1.0f);
        EXPECT_LT(p.life, 7.0f);
        EXPECT_EQ(p.colour.a, 0.01f);
        EXPECT_EQ(p.colour.r, p.colour.b);
    }
    const PARTICLE before = smoke.particles[7];
    smoke.Update(0.1f);
    EXPECT_EQ(smoke.liveCount, 100);
    const PARTICLE& after = smoke.particles[7];
    VECTOR3 velocity = before.velocity + VECTOR3{-0.07f, 0.05f, 0.02f} * 0.1f;
    EXPECT_NEAR(after.position.y, before.position.y + velocity.y * 0.1f, 1e-5f); // with the new velocity
    EXPECT_NEAR(after.life, before.life - 0.1f, 1e-5f);
    EXPECT_NEAR(after.colour.a, 0.01f + 0.0015f, 1e-6f);

    // The same seed gives the same plume.
    SRand(1234);
    SMOKE again(&device, 100, emitter);
    again.Update(0.1f);
    EXPECT_EQ(again.particles[7].position, before.position);
}

TEST_F(ParticleBatchTest, AfterStopEmittingThePlumeThinsOutAndNeverGrows)
{
    SRand(99);
    SMOKE smoke(&device, 50, {0, 0, 0});
    smoke.Update(0.1f);
    smoke.stopEmitting = true;
    int previous = 50;
    for (int i = 0; i < 2000 && previous > 0; ++i)
    {
        smoke.Update(0.5f);
        EXPECT_LE(smoke.liveCount, previous);
        previous = smoke.liveCount;
    }
    EXPECT_EQ(previous, 0); // life at most 7 s, then alpha at most 0.7 fading at 0.05 a second

    SMOKE none(&device, 0, {0, 0, 0});
    none.Update(0.1f);
    EXPECT_EQ(none.liveCount, 0);
}
