// The effect base and the simple effects: the marker's colour, the beam's growth, the spell's course, the
// effect list's walk, and what every effect draws on a device with the real Media loaded.
#include "effect_device.h"
#include "effects/effect.h"
#include "effects/fire.h"
#include "effects/particles.h"
#include "objects/fireball.h"
#include "objects/mapobject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace
{
constexpr float STEP = 1.0f / 64; // exact in binary, so step counts give exact times

void ExpectColour(const COLOR_VALUE& c, float r, float g, float b, float a)
{
    EXPECT_NEAR(c.r, r, 1e-6f);
    EXPECT_NEAR(c.g, g, 1e-6f);
    EXPECT_NEAR(c.b, b, 1e-6f);
    EXPECT_NEAR(c.a, a, 1e-6f);
}
} // namespace

TEST(EffectSelected, ColourRunsFromGreenToRedAtHalfAlpha)
{
    struct CASE
    {
        float f, r, g;
    } cases[] = {{1.0f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.5f}, {0.0f, 1.0f, 0.0f}, {0.25f, 0.75f, 0.25f}};
    EFFECT_SELECTED marker(nullptr);
    for (const CASE& c : cases)
    {
        marker.Place(c.f, {1, 2, 3}, 0.7f, 4.0f);
        ExpectColour(marker.colour, c.r, c.g, 0.2f, 0.5f);
    }
    EXPECT_EQ(marker.transform.position, (VECTOR3{1, 2, 3}));
    EXPECT_EQ(marker.transform.rotation, (VECTOR3{0, 0.7f, 0}));
    EXPECT_EQ(marker.transform.scale, (VECTOR3{4, 1, 4}));
}

TEST(EffectTraining, GrowsToTwoThenHoldsWhileTurning)
{
    EFFECT_TRAINING beam(nullptr);
    EXPECT_EQ(beam.transform.scale, (VECTOR3{0, 0, 0}));
    float previous = 0;
    for (int i = 0; i < 64 * 5; ++i)
    {
        beam.Update(STEP);
        EXPECT_GE(beam.transform.scale.x, previous); // never shrinks
        previous = beam.transform.scale.x;
    }
    EXPECT_FLOAT_EQ(beam.transform.scale.x, 2.0f); // stops at the first update that reaches 2
    EXPECT_FLOAT_EQ(beam.transform.rotation.y, 5.0f);
    beam.SetProgress(0.5f, {1, 2, 3});
    ExpectColour(beam.colour, 0.05f, 0.05f, 0.5f, 1.0f);
    EXPECT_EQ(beam.transform.position, (VECTOR3{1, 2, 3}));
}

TEST(EffectSpell, AlphaFollowsTheDiscGrowingHoldingAndShrinking)
{
    EFFECT_SPELL spell(nullptr, {0, 0, 0});
    EXPECT_EQ(spell.colour.a, 0.0f);
    EXPECT_EQ(spell.disc.position, (VECTOR3{0, 0.1f, 0}));
    EXPECT_NEAR(spell.pillars[0].position.y, 0.7f, 1e-6f);
    EXPECT_NEAR(spell.pillars[0].position.x, 0.1f, 1e-6f);
    // (time, alpha): grows for 1.5 s to about 0.32, holds to 4.5 s, then shrinks.
    struct CASE
    {
        float time, alpha;
    } cases[] = {{0.75f, 0.16f}, {1.5f, 0.315f}, {3.0f, 0.315f},
                 {4.5f, 0.315f}, {5.5f, 0.115f}, {6.0f, 0.015f}};
    float time = 0;
    for (const CASE& c : cases)
    {
        while (time < c.time)
        {
            spell.Update(STEP);
            time += STEP;
        }
        EXPECT_NEAR(spell.colour.a, c.alpha, 0.01f) << c.time;
        EXPECT_FALSE(spell.IsFinished()) << c.time;
    }
    while (!spell.IsFinished() && time < 7)
    {
        spell.Update(STEP);
        time += STEP;
    }
    EXPECT_GT(time, 6.05f);
    EXPECT_LT(time, 6.12f);
    EXPECT_NEAR(spell.pillars[3].rotation.y, 3 * 0.62831855f - time, 1e-3f); // the pillars turn the other way
}

namespace
{
// An effect that counts its updates and finishes after a given number of them.
class COUNTING_EFFECT : public EFFECT
{
  public:
    COUNTING_EFFECT(int lifetime, std::vector<int>& log, int id, int& destroyed)
        : EFFECT(nullptr), lifetime(lifetime), log(log), id(id), destroyed(destroyed)
    {
    }
    ~COUNTING_EFFECT() override { ++destroyed; }
    void Update(float) override
    {
        ++updates;
        log.push_back(id);
        if (onUpdate) onUpdate();
    }
    void Render() override { log.push_back(-id); }
    bool IsFinished() const override { return updates >= lifetime; }

    int lifetime, updates = 0;
    std::vector<int>& log;
    int id;
    int& destroyed;
    std::function<void()> onUpdate;
};
} // namespace

TEST(EffectList, EveryEffectIsUpdatedOnceAndFinishedOnesLeaveInOrder)
{
    std::vector<int> log;
    int destroyed = 0;
    EFFECT_LIST list;
    // The first finishes in the first frame, the third in the second.
    for (auto [id, lifetime] : {std::pair{1, 1}, {2, 3}, {3, 2}, {4, 3}})
        list.push_back(std::make_unique<COUNTING_EFFECT>(lifetime, log, id, destroyed));

    UpdateEffects(list, 0.1f);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4})); // the one after the removed one is not skipped
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(destroyed, 1);

    log.clear();
    UpdateEffects(list, 0.1f);
    RenderEffects(list);
    EXPECT_EQ(log, (std::vector<int>{2, 3, 4, -2, -4}));

    ClearEffects(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(destroyed, 4);
    UpdateEffects(list, 0.1f); // an empty list does nothing
}

TEST(EffectList, AnEffectAppendedDuringTheWalkIsUpdatedInTheSameFrame)
{
    std::vector<int> log;
    int destroyed = 0;
    EFFECT_LIST list;
    auto first = std::make_unique<COUNTING_EFFECT>(1, log, 1, destroyed);
    first->onUpdate = [&] { list.push_back(std::make_unique<COUNTING_EFFECT>(5, log, 2, destroyed)); };
    list.push_back(std::move(first));
    UpdateEffects(list, 0.1f);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(destroyed, 1);
}

namespace
{
// Runs from the folder holding the generated Media, with every effect resource loaded on a recording
// headless device.
class EffectResourcesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(VARDEK_BIN_DIR);
        resources = std::make_unique<EFFECT_RESOURCES>(device);
        device.SetTransform(MATRIX_SLOT::VIEW, MatrixLookAtLH({0, 5, -10}, {0, 0, 0}, {0, 1, 0}));
        device.SetTransform(MATRIX_SLOT::PROJECTION, MatrixPerspectiveFovLH(0.8f, 4.0f / 3, 0.5f, 200));
    }
    void TearDown() override
    {
        resources.reset();
        std::filesystem::current_path(previous);
    }

    // The states every pass must leave as the scene's other draws expect them.
    void ExpectStatesRestored(const char* what)
    {
        EXPECT_EQ(device.GetRenderState(RENDER_STATE::ALPHABLENDENABLE), 0u) << what;
        EXPECT_EQ(device.GetRenderState(RENDER_STATE::ZWRITEENABLE), 1u) << what;
        EXPECT_EQ(device.GetRenderState(RENDER_STATE::POINTSPRITEENABLE), 0u) << what;
        EXPECT_EQ(device.GetVertexShader(), nullptr) << what;
        EXPECT_EQ(device.GetPixelShader(), nullptr) << what;
    }

    EFFECT_DEVICE device;
    std::unique_ptr<EFFECT_RESOURCES> resources;
    std::filesystem::path previous;
};

// The smallest map object a fireball can aim at.
class DUMMY : public MAPOBJECT
{
  public:
    void Render() override {}
    void Update(float) override {}
    BOX GetBoundingBox() const override { return {}; }
    MATRIX GetWorldMatrix() const override { return MatrixIdentity(); }
    bool IsRemovable() const override { return false; }
    void TakeDamage(int32_t, MAPOBJECT*) override {}
};
} // namespace

TEST_F(EffectResourcesTest, MediaHoldsEveryTextureAndShaderConstant)
{
    ASSERT_NE(effectQuad, nullptr);
    EXPECT_EQ(effectQuad->FaceCount(), 2u);
    EXPECT_EQ(effectQuad->BytesPerVertex(), 32u);
    const EFFECT_TEXTURES& t = effectTextures;
    for (TEXTURE* texture : {t.spellDisc.get(), t.spellPillar.get(), t.fireball.get(), t.flame.get(),
                             t.flameNoise.get(), t.marker.get(), t.beam.get(), smokeTexture.get()})
        EXPECT_NE(texture, nullptr);
    const EFFECT_SHADERS& s = effectShaders;
    for (CONSTANT_HANDLE handle : {s.effectWorld, s.effectViewProjection, s.effectColour, s.fireWorld,
                                   s.fireViewProjection, s.fireTime, s.fireOffset, s.fireDirToCam})
        EXPECT_NE(handle, nullptr);
    ASSERT_NE(particleVertexBuffer, nullptr);
    EXPECT_EQ(particleVertexBuffer->Size(), 2048u * 16);
}

TEST_F(EffectResourcesTest, EachEffectDrawsItsQuadsAndPutsTheStatesBack)
{
    auto target = std::make_shared<DUMMY>();
    target->worldPos = {6, 0, 0};
    auto caster = std::make_shared<DUMMY>();
    const VECTOR3 staff{0, 1, 0};
    EFFECT_FIREBALL ball(&device, &staff, target, caster);
    for (int i = 0; i < 80; ++i) // launched
        ball.Update(STEP);
    EFFECT_SELECTED marker(&device);
    EFFECT_TRAINING beam(&device);
    EFFECT_SPELL spell(&device, {0, 0.1f, 0});
    EFFECT_FIRE fire(&device, {0, 0, 0}, {2, 2, 4});
    fire.Update(STEP);

    struct CASE
    {
        const char* what;
        EFFECT* effect;
        size_t quads;
        uint32_t destBlend;
        TEXTURE* texture; // of the last quad
    } cases[] = {{"marker", &marker, 1, BLEND_ONE, effectTextures.marker.get()},
                 {"beam", &beam, 12, BLEND_ONE, effectTextures.beam.get()},
                 {"spell", &spell, 11, BLEND_ONE, effectTextures.spellPillar.get()},
                 {"fireball", &ball, 20, BLEND_ONE, effectTextures.fireball.get()},
                 {"fire", &fire, 7, BLEND_INVSRCALPHA, effectTextures.flame.get()}};
    for (const CASE& c : cases)
    {
        device.draws.clear();
        c.effect->Render();
        size_t quads = 0;
        TEXTURE* last = nullptr;
        for (const auto& draw : device.draws)
            if (draw.type == PRIMITIVE::TRIANGLELIST)
            {
                ++quads;
                last = draw.texture;
                EXPECT_EQ(draw.count, 2u) << c.what;
                EXPECT_TRUE(draw.shaded) << c.what;
                EXPECT_EQ(draw.destBlend, c.destBlend) << c.what;
            }
        EXPECT_EQ(quads, c.quads) << c.what;
        EXPECT_EQ(last, c.texture) << c.what;
        ExpectStatesRestored(c.what);
    }
    // The fire's smoke follows its flame: point sprites through the fixed pipeline.
    device.draws.clear();
    fire.Render();
    ASSERT_FALSE(device.draws.empty());
    EXPECT_EQ(device.draws.back().type, PRIMITIVE::POINTLIST);
    EXPECT_TRUE(device.draws.back().pointSprites);
    EXPECT_FALSE(device.draws.back().shaded);
    EXPECT_EQ(device.draws.back().texture, smokeTexture.get());
}

TEST_F(EffectResourcesTest, WithoutTheQuadNothingIsDrawnAndEffectsStillRun)
{
    effectQuad.reset();
    EFFECT_SPELL spell(&device, {0, 0, 0});
    EFFECT_FIRE fire(&device, {0, 0, 0}, {2, 2, 4});
    spell.Update(STEP);
    fire.Update(STEP);
    device.draws.clear();
    spell.Render();
    fire.Render(); // not even the smoke
    EXPECT_TRUE(device.draws.empty());
    EXPECT_GT(spell.colour.a, 0.0f);
}

TEST_F(EffectResourcesTest, ShaderConstantsCarryTheCameraTheColourAndTheFlamePhase)
{
    const MATRIX view = device.GetTransform(MATRIX_SLOT::VIEW);
    const MATRIX viewProjection = MatrixMultiply(view, device.GetTransform(MATRIX_SLOT::PROJECTION));
    auto floats = [](SHADER& shader, CONSTANT_HANDLE handle) { return shader.constants->GetFloats(*handle); };
    auto matrix = [](const MATRIX& m) { return std::vector<float>(&m.m[0][0], &m.m[0][0] + 16); };
    EFFECT_SHADERS& s = effectShaders;

    EFFECT_SELECTED marker(&device);
    marker.Place(0.5f, {1, 2, 3}, 0.3f, 2);
    marker.Render();
    EXPECT_EQ(floats(s.effectVS, s.effectViewProjection), matrix(viewProjection));
    EXPECT_EQ(floats(s.effectVS, s.effectColour), (std::vector<float>{0.5f, 0.5f, 0.2f, 0.5f}));
    EXPECT_EQ(floats(s.effectVS, s.effectWorld), matrix(marker.transform.WorldMatrix()));

    EFFECT_FIRE fire(&device, {4, 0, 5}, {2, 2, 4});
    for (int i = 0; i < 64; ++i)
        fire.Update(STEP);
    fire.Render();
    EXPECT_EQ(floats(s.fireVS, s.fireViewProjection), matrix(viewProjection));
    EXPECT_EQ(floats(s.fireVS, s.fireTime), (std::vector<float>{fire.age}));
    const float lastYaw = 6 * 3.14159265f * 0.1428f + fire.age * 0.3f;
    EXPECT_NEAR(floats(s.fireVS, s.fireOffset)[0], lastYaw + 4 + 5, 1e-4f); // each plane its own phase
    const VECTOR3 flat = Vec3Normalize({view[0][2], 0, view[2][2]});
    EXPECT_EQ(floats(s.fireVS, s.fireDirToCam), (std::vector<float>{flat.x, flat.y, flat.z}));
}
