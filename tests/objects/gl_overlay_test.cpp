// The map objects' own drawing on the GL device: the sight disc painted into a render target as the fog
// pass paints it, and the selection marker and training beam drawn over the ground, read back.
#include "flat_map.h"

#include "tests/platform/gl/gl_test_support.h"

#include <filesystem>

namespace
{
// A flat map seen straight from above, world +x to the right and −z (rows) downwards, 8 pixels a unit on
// a 256 × 256 target and 25 on the back buffer.
class ObjectsGl : public FLAT_MAP
{
  protected:
    ObjectsGl() : FLAT_MAP(40, &TestDevice()) {}

    static void SetUpTestSuite()
    {
        std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(VARDEK_BIN_DIR);
        LoadEffectResources(&TestDevice());
        LoadMapObjectResources(&TestDevice());
        LoadBuildingMeshes(&TestDevice()); // the beam floats over the model's height
        std::filesystem::current_path(previous);
    }
    static void TearDownTestSuite()
    {
        ReleaseBuildingMeshes();
        ReleaseMapObjectResources();
        ReleaseEffectResources();
    }
    void LookDownAt(VECTOR3 centre, float width, float height)
    {
        DEVICE& device = TestDevice();
        ResetStates(device);
        device.SetTransform(MATRIX_SLOT::VIEW,
                            MatrixLookAtLH(centre + VECTOR3{0, 20, 0}, centre, VECTOR3{0, 0, 1}));
        device.SetTransform(MATRIX_SLOT::PROJECTION, MatrixOrthoLH(width, height, 1, 100));
        device.SetRenderState(RENDER_STATE::ZENABLE, 0);
    }
    static int Channel(COLOR c, int shift) { return int((c >> shift) & 0xFF); }
};
} // namespace

TEST_F(ObjectsGl, TheSightDiscIsBrightestAtTheUnitAndDarkBeyondItsSight)
{
    DEVICE& device = TestDevice();
    UNIT& scout = Unit(red, FARMER, 20, 20); // sight 7
    std::unique_ptr<TEXTURE> fog = device.CreateTexture(256, 256, 1, USAGE::RENDERTARGET, FORMAT::A8R8G8B8);
    ASSERT_NE(fog, nullptr);
    LookDownAt(scout.worldPos, 32, 32);
    ASSERT_EQ(device.SetRenderTarget(fog.get()), RESULT_OK);
    device.Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device.SetRenderState(RENDER_STATE::LIGHTING, 0);
    ASSERT_EQ(device.BeginScene(), RESULT_OK);
    scout.DrawSightDisc();
    device.EndScene();
    PIXELS p = Read(device, fog.get());
    device.SetRenderTarget(nullptr);

    EXPECT_GE(Channel(p.At(128, 128), 16), 250);
    // Half the sight away the disc has fallen to about 165 (the texel 16 from the middle).
    for (COLOR c : {p.At(128 + 28, 128), p.At(128, 128 - 28)})
        EXPECT_NEAR(Channel(c, 8), 165, 20);
    for (COLOR c : {p.At(128 + 60, 128), p.At(128, 128 + 60), p.At(10, 10)})
        EXPECT_EQ(Channel(c, 8), 0);
}

TEST_F(ObjectsGl, TheMarkerOfASelectedUnitRunsFromGreenToRedAndTheBeamShowsOverATrainingBuilding)
{
    DEVICE& device = TestDevice();
    UNIT& farmer = Unit(red, FARMER, 20, 20);
    auto drawOverlay = [&](MAPOBJECT& object)
    {
        LookDownAt(object.worldPos, 32, 24);
        device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        EXPECT_EQ(device.BeginScene(), RESULT_OK);
        object.DrawOverlay(0.3f);
        device.EndScene();
        return Read(device);
    };
    // The brightest pixel of the 60 × 60 block around the middle.
    auto brightest = [](const PIXELS& p, int shift)
    {
        int best = 0;
        for (uint32_t y = 270; y < 330; ++y)
            for (uint32_t x = 370; x < 430; ++x)
                best = std::max(best, Channel(p.At(x, y), shift));
        return best;
    };

    EXPECT_EQ(brightest(drawOverlay(farmer), 8), 0); // not selected: nothing
    farmer.selected = true;
    PIXELS healthy = drawOverlay(farmer);
    EXPECT_GT(brightest(healthy, 8), 20);
    EXPECT_EQ(brightest(healthy, 16), 0);
    farmer.hitPoints = 10;
    PIXELS dying = drawOverlay(farmer);
    EXPECT_GT(brightest(dying, 16), 2 * brightest(dying, 8));

    BUILDING& tower = Building(red, TOWER, 5, 5);
    red.resources = 15;
    tower.Train(MAGICIAN);
    for (int frame = 0; frame < 40; ++frame)
        tower.Update(0.5f); // the beam grows to full size and training is two thirds done
    ASSERT_TRUE(tower.training);
    LookDownAt(tower.worldPos, 32, 24);
    // From the side, level with the beam's twelve upright planes.
    device.SetTransform(MATRIX_SLOT::VIEW,
                        MatrixLookAtLH(tower.worldPos + VECTOR3{0, 4, -15}, tower.worldPos + VECTOR3{0, 6, 0},
                                       VECTOR3{0, 1, 0}));
    device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device.BeginScene(), RESULT_OK);
    tower.DrawOverlay(0);
    device.EndScene();
    PIXELS beam = Read(device);
    // Twelve additive planes pile up where they cross, so compare the whole picture, not one pixel.
    int64_t blue = 0, redness = 0;
    for (COLOR c : beam.argb)
        blue += Channel(c, 0), redness += Channel(c, 16);
    EXPECT_GT(blue, 255 * 100);
    EXPECT_GT(blue, 3 * redness);

    // Destroyed while training, it sinks; its beam goes with it at once, not left floating over the hole.
    tower.TakeDamage(tower.hitPoints, nullptr);
    tower.Update(0.5f);
    device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device.BeginScene(), RESULT_OK);
    tower.DrawOverlay(0);
    device.EndScene();
    PIXELS sunk = Read(device);
    int64_t left = 0;
    for (COLOR c : sunk.argb)
        left += Channel(c, 0);
    EXPECT_EQ(left, 0) << "the beam of a destroyed tower";
}
