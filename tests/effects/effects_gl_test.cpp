// Effects on screen: a spell, a burning fire with its smoke and a flying fireball drawn with the real Media
// through the GL device, read back where each should show. With VARDEK_SHOTS set the frame is kept there.
#include "../platform/gl/gl_test_support.h"
#include "effects/effect.h"
#include "effects/fire.h"
#include "effects/particles.h"
#include "objects/fireball.h"
#include "objects/mapobject.h"
#include "platform/image/texture_loader.h"
#include "platform/random.h"

#include <cstdlib>
#include <filesystem>

namespace
{
class MARK : public MAPOBJECT
{
  public:
    void Render() override {}
    void Update(float) override {}
    BOX GetBoundingBox() const override { return {}; }
    MATRIX GetWorldMatrix() const override { return MatrixIdentity(); }
    bool IsRemovable() const override { return false; }
    void TakeDamage(int32_t, MAPOBJECT*) override {}
};

// Pixels brighter than the black clear colour in the square of side 2 · half around (x, y).
int LitAround(const PIXELS& p, VECTOR3 at, int half)
{
    int lit = 0;
    for (int y = int(at.y) - half; y <= int(at.y) + half; ++y)
        for (int x = int(at.x) - half; x <= int(at.x) + half; ++x)
            if (x >= 0 && y >= 0 && x < int(p.width) && y < int(p.height) &&
                (p.At(x, y) & 0xFFFFFF) > 0x101010)
                ++lit;
    return lit;
}
} // namespace

TEST(EffectsGl, SpellFireSmokeAndFireballShowWhereTheyStand)
{
    DEVICE& device = TestDevice();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(VARDEK_BIN_DIR);
    {
        EFFECT_RESOURCES resources(device);
        SRand(7);
        const MATRIX view = MatrixLookAtLH({0, 6, -12}, {0, 1.5f, 0}, {0, 1, 0});
        const MATRIX projection = MatrixPerspectiveFovLH(0.8f, 800.0f / 600, 0.5f, 200);

        EFFECT_SPELL spell(&device, {-3.5f, 0.1f, 0});
        EFFECT_FIRE fire(&device, {3, 0, 0}, {2, 2, 4});
        for (int i = 0; i < 120; ++i) // two seconds: the spell at full size, the flame half grown, smoke up
        {
            spell.Update(1.0f / 60);
            fire.Update(1.0f / 60);
        }
        auto target = std::make_shared<MARK>();
        target->worldPos = {0, 0, 6};
        auto caster = std::make_shared<MARK>();
        const VECTOR3 staff{0, 1, -4};
        EFFECT_FIREBALL ball(&device, &staff, target, caster);
        for (int i = 0; i < 60 * 2; ++i) // gathered, then a third of its 10-unit flight
            ball.Update(1.0f / 60);

        ResetStates(device);
        device.SetTransform(MATRIX_SLOT::VIEW, view);
        device.SetTransform(MATRIX_SLOT::PROJECTION, projection);
        device.SetViewport({0, 0, BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT, 0, 1});
        device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(device.BeginScene(), RESULT_OK);
        spell.Render();
        fire.Render();
        ball.Render();
        device.EndScene();
        if (const char* folder = std::getenv("VARDEK_SHOTS"))
            SaveToPng(device, nullptr, std::string(folder) + "/effects.png");
        const PIXELS frame = Read(device);

        auto onScreen = [&](VECTOR3 world)
        { return Vec3Project(world, device.GetViewport(), projection, view, MatrixIdentity()); };
        EXPECT_GT(LitAround(frame, onScreen({-3.5f, 0.3f, 0}), 20), 100) << "spell disc";
        EXPECT_GT(LitAround(frame, onScreen(fire.transform.position), 15), 100) << "flame";
        EXPECT_GT(LitAround(frame, onScreen(fire.smoke->emitter + VECTOR3{0, 1.0f, 0}), 25), 20) << "smoke";
        EXPECT_GT(LitAround(frame, onScreen(ball.transform.position), 10), 20) << "fireball";
        EXPECT_EQ(LitAround(frame, {20, 20, 0}, 15), 0) << "nothing in the corner";
        ResetStates(device);
    }
    std::filesystem::current_path(previous);
}
