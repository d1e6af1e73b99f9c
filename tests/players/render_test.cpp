// Drawing a side: the object shaders bound around the draws, the fog texture on stage 1, and the camera's
// culling deciding which objects draw at all.
#include "forwarding_device.h"
#include "plain.h"
#include "players/player.h"
#include "render/camera.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// Counts the draws and notes what stage 1 and the pixel shader hold at each.
class DRAW_COUNTER : public FORWARDING_DEVICE
{
  public:
    RESULT DrawIndexedPrimitive(PRIMITIVE t, int32_t b, uint32_t mi, uint32_t vc, uint32_t si,
                                uint32_t n) override
    {
        ++draws;
        if (GetTexture(1) != expectedStage1 || !GetPixelShader()) ++drawsOutOfState;
        return FORWARDING_DEVICE::DrawIndexedPrimitive(t, b, mi, vc, si, n);
    }
    int32_t draws = 0, drawsOutOfState = 0;
    TEXTURE* expectedStage1 = nullptr;
};

class SideDrawing : public ::testing::Test
{
  protected:
    SideDrawing()
    {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(VARDEK_BIN_DIR);
        LoadBuildingMeshes(&device);
        LoadPlayerResources(&device);
        MakePlain(terrain, 100, 100);
        terrain.m_pFogOfWarTexture = device.CreateTexture(256, 256, 1, USAGE::RENDERTARGET, FORMAT::A8R8G8B8);
        device.expectedStage1 = terrain.m_pFogOfWarTexture.get();
        // Looking from above tile row 60 toward row 30, that is toward +z in the world.
        camera.eye = {10, 15, -60};
        camera.target = {10, 0, -40};
        camera.ComputeFrustum(camera.ComputeView(), camera.ComputeProjection());
    }
    ~SideDrawing() override
    {
        side.objects.clear();
        ReleasePlayerResources();
        ReleaseBuildingMeshes();
        std::filesystem::current_path(previous);
    }
    int32_t DrawsOf(PLAYER& s)
    {
        device.draws = device.drawsOutOfState = 0;
        s.Render(camera);
        EXPECT_EQ(device.drawsOutOfState, 0);
        return device.draws;
    }

    std::filesystem::path previous;
    DRAW_COUNTER device;
    TERRAIN terrain;
    CAMERA camera;
    PLAYER side{0, {1, 0, 0, 1}, &terrain, &device};
};
} // namespace

TEST_F(SideDrawing, ObjectsInViewDrawWithTheShadersAndTheFogAndOthersAreCulled)
{
    ASSERT_NE(mapObjectPS.pixelShader, nullptr);
    MAPOBJECT& ahead = *side.AddObject(TOWER, 9, 35, true, true);
    ahead.visible = true;
    int32_t one = DrawsOf(side);
    EXPECT_GT(one, 0);
    MAPOBJECT& behind = *side.AddObject(TOWER, 9, 90, true, true); // behind the eye
    behind.visible = true;
    EXPECT_EQ(DrawsOf(side), one);
    MAPOBJECT& unseen = *side.AddObject(TOWER, 14, 35, true, true); // in view, but in the fog
    EXPECT_EQ(DrawsOf(side), one);
    unseen.visible = true;
    EXPECT_EQ(DrawsOf(side), 2 * one);
    EXPECT_EQ(device.GetPixelShader(), nullptr); // unbound again after the side
}
