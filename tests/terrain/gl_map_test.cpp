#include "match_map.h"

#include "platform/gl/gl_device.h"
#include "platform/headless/headless_device.h"
#include "platform/image/image.h"
#include "platform/image/image_files.h"
#include "platform/image/texture_loader.h"
#include "platform/scripted/scripted_input.h"
#include "render/camera.h"

// The map must not depend on the device it was built on: the mask picture, the meshes and every
// computation give the same grid on screen as in the headless runs.
TEST_F(MATCH_MAP_TEST, GlAndHeadlessDevicesBuildTheSameMapFromTheSameSeed)
{
    RESULT result = RESULT_FAIL;
    std::unique_ptr<DEVICE> gl = CreateGLDevice(BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT, "Vardek", result);
    ASSERT_NE(gl, nullptr) << "no display";
    std::unique_ptr<DEVICE> headless = CreateHeadlessDevice();
    TERRAIN onScreen, offScreen;
    {
        TERRAIN_MESHES meshes(*gl);
        BuildMatchMap(onScreen, *gl, 4242);
    }
    TERRAIN_MESHES meshes(*headless);
    BuildMatchMap(offScreen, *headless, 4242);
    // The objects of onScreen point at meshes that are gone; only their placement is compared.

    ASSERT_EQ(onScreen.tiles.size(), offScreen.tiles.size());
    for (size_t i = 0; i < onScreen.tiles.size(); ++i)
    {
        const MAP_TILE &a = onScreen.tiles[i], &b = offScreen.tiles[i];
        ASSERT_EQ(a.height, b.height) << i;
        ASSERT_EQ(a.groundType, b.groundType) << i;
        ASSERT_EQ(a.cost, b.cost) << i;
        ASSERT_EQ(a.walkable, b.walkable) << i;
        ASSERT_EQ(a.region, b.region) << i;
    }
    ASSERT_EQ(onScreen.terrainObjects.size(), offScreen.terrainObjects.size());
    for (size_t i = 0; i < onScreen.terrainObjects.size(); ++i)
    {
        EXPECT_EQ(onScreen.terrainObjects[i].instance.rotation,
                  offScreen.terrainObjects[i].instance.rotation);
        EXPECT_EQ(onScreen.terrainObjects[i].boxMax,
                  offScreen.terrainObjects[i].boxMax); // computed at creation
    }
    EXPECT_EQ(onScreen.alphaBytes, offScreen.alphaBytes);
    EXPECT_EQ(onScreen.lightBytes, offScreen.lightBytes);
}

// Counts back-buffer pixels that differ from the clear colour, through a screenshot.
static int DrawnPixels(DEVICE& device, COLOR clear)
{
    const std::string path = (std::filesystem::temp_directory_path() / "vardek-terrain-frame.png").string();
    IMAGE image;
    std::string error;
    if (!SaveToPng(device, nullptr, path) || !ReadImageFile(path, image, error) ||
        !ConvertImage(image, FORMAT::X8R8G8B8, image))
        return -1;
    std::filesystem::remove(path);
    int drawn = 0;
    const uint8_t* bytes = image.levels[0].data();
    for (size_t i = 0; i < size_t(image.width) * image.height; ++i)
    {
        COLOR pixel =
            0xFF000000u | uint32_t(bytes[i * 4 + 2]) << 16 | uint32_t(bytes[i * 4 + 1]) << 8 | bytes[i * 4];
        drawn += pixel != clear;
    }
    return drawn;
}

namespace
{
// A mouse that rests in the middle of the screen, so the camera moves only as a test sets it.
struct STILL_MOUSE : CAMERA_MOUSE
{
    int32_t CursorX() const override { return 400; }
    int32_t CursorY() const override { return 300; }
    RECT ScreenBounds() const override { return {0, 0, 800, 600}; }
    bool WheelForward() override { return false; }
    bool WheelBackward() override { return false; }
};

// The camera's view from where a test has put it, with the mouse resting and no key down.
void Look(CAMERA& camera, const TERRAIN& terrain)
{
    STILL_MOUSE mouse;
    const SCRIPTED_INPUT keys;
    camera.Update(
        mouse, keys, [&](float x, float z) { return terrain.GroundHeight(x, z); }, 0.0f);
}

// The camera at distance over the middle of the map, all of which is seen: nothing has painted the fog
// yet, and drawn ground must not come out black.
void OverlookTheMiddle(CAMERA& camera, DEVICE& device, TERRAIN& terrain, float distance)
{
    device.SetRenderTarget(terrain.m_pFogOfWarTexture.get());
    device.Clear(0, nullptr, CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    device.SetRenderTarget(nullptr);
    camera.Init(&device);
    camera.distance = distance;
    camera.target = {75, 0, -75};
    Look(camera, terrain);
}
} // namespace

TEST_F(MATCH_MAP_TEST, OnlyExploredPatchesInViewAreDrawn)
{
    RESULT result = RESULT_FAIL;
    std::unique_ptr<DEVICE> gl = CreateGLDevice(BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT, "Vardek", result);
    ASSERT_NE(gl, nullptr) << "no display";
    TERRAIN_MESHES meshes(*gl);
    TERRAIN terrain;
    BuildMatchMap(terrain, *gl, 4242);
    CAMERA camera;
    OverlookTheMiddle(camera, *gl, terrain, 50.0f);
    const COLOR clear = 0xFF203040;
    auto frame = [&]
    {
        gl->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, clear, 1.0f, 0);
        gl->BeginScene();
        terrain.Render(camera);
        gl->EndScene();
        return DrawnPixels(*gl, clear);
    };
    struct SCOUT
    {
        MAP_POINT tile;
        float sight;
    } scout{{75, 75}, 12.0f};
    std::vector<const SCOUT*> nobody, seen{&scout};
    // Patches count as seen until the first fog update, which a match runs before its first frame.
    EXPECT_GT(frame(), 20000);
    terrain.UpdateFogGrids(nobody);
    EXPECT_EQ(frame(), 0); // in view but never explored

    terrain.UpdateFogGrids(seen);
    EXPECT_GT(frame(), 20000); // explored and in view

    camera.target = {-2000, 0, -2000}; // looking away from the map: the explored patches are out of view
    Look(camera, terrain);
    EXPECT_EQ(frame(), 0);
}

// Where the alpha map gives one ground the whole weight, ter1.ps draws what ter.ps's blend does: a view
// across the borders between the grounds and the whole map from above, both with the one-ground faces
// drawn by ter1.ps and with every face drawn by the blend, are the same pixels.
TEST_F(MATCH_MAP_TEST, OneGroundFacesShowWhatTheBlendShowsThere)
{
    RESULT result = RESULT_FAIL;
    std::unique_ptr<DEVICE> gl = CreateGLDevice(BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT, "Vardek", result);
    ASSERT_NE(gl, nullptr) << "no display";
    for (uint32_t stage = 0; stage < STAGE_COUNT; ++stage) // the game's filtering
    {
        gl->SetSamplerState(stage, SAMPLER_STATE::MAGFILTER, FILTER_LINEAR);
        gl->SetSamplerState(stage, SAMPLER_STATE::MINFILTER, FILTER_LINEAR);
        gl->SetSamplerState(stage, SAMPLER_STATE::MIPFILTER, FILTER_POINT);
    }
    TERRAIN_MESHES meshes(*gl);
    TERRAIN terrain;
    BuildMatchMap(terrain, *gl, 4242);
    uint32_t faces[PATCH_ONE_GROUND + 3] = {};
    for (const auto& patch : terrain.patches)
    {
        ASSERT_NE(patch->drawMesh, nullptr);
        for (const ATTRIBUTE_RANGE& range : patch->drawMesh->AttributeTable())
            faces[range.attribId] += range.faceCount;
    }
    EXPECT_GT(faces[PATCH_BLEND], 1000u);
    EXPECT_GT(faces[PATCH_ONE_GROUND], 1000u);     // grass
    EXPECT_GT(faces[PATCH_ONE_GROUND + 1], 1000u); // stone
    CAMERA camera;
    OverlookTheMiddle(camera, *gl, terrain, 40.0f);
    struct PICTURES
    {
        std::vector<COLOR> view, map;
    };
    auto draw = [&]
    {
        PICTURES pictures;
        uint32_t width, height;
        gl->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        gl->BeginScene();
        terrain.Render(camera);
        gl->EndScene();
        EXPECT_TRUE(gl->ReadPixels(nullptr, pictures.view, width, height));
        terrain.RenderLandscape();
        EXPECT_TRUE(gl->ReadPixels(terrain.m_pLandScape.get(), pictures.map, width, height));
        return pictures;
    };
    auto differing = [](const std::vector<COLOR>& a, const std::vector<COLOR>& b)
    {
        size_t count = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            count += a[i] != b[i];
        return count;
    };
    const PICTURES oneGround = draw();
    terrain.oneGroundPS.Release();
    const PICTURES blend = draw();
    ASSERT_EQ(oneGround.view.size(), blend.view.size());
    EXPECT_EQ(differing(oneGround.view, blend.view), 0u);
    ASSERT_EQ(oneGround.map.size(), blend.map.size());
    EXPECT_EQ(differing(oneGround.map, blend.map), 0u);
}
