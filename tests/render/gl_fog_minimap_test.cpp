// The fog passes and the minimap on the GL device, on a generated match map with a red human side and a
// green computer side, read back where a player would look. With VARDEK_SHOTS set, the three fog
// textures, the minimap and the frame are kept there as pictures.
#include "render/fog_minimap.h"

#include "match_map.h"
#include "platform/image/texture_loader.h"
#include "platform/scripted/scripted_input.h"
#include "players/player.h"
#include "tests/platform/gl/gl_test_support.h"

#include <cstdlib>
#include <string>

namespace
{
int Red(COLOR c)
{
    return int((c >> 16) & 0xFF);
}
int Green(COLOR c)
{
    return int((c >> 8) & 0xFF);
}
int Blue(COLOR c)
{
    return int(c & 0xFF);
}

// The fog and minimap of one match, with what a match frame does around them.
class FogGl : public MATCH_MAP_TEST
{
  protected:
    void SetUp() override
    {
        MATCH_MAP_TEST::SetUp();
        DEVICE& device = TestDevice();
        ResetStates(device);
        for (uint32_t sampler = 0; sampler < 8; ++sampler) // as the application sets them up
        {
            device.SetSamplerState(sampler, SAMPLER_STATE::MAGFILTER, FILTER_LINEAR);
            device.SetSamplerState(sampler, SAMPLER_STATE::MINFILTER, FILTER_LINEAR);
            device.SetSamplerState(sampler, SAMPLER_STATE::MIPFILTER, FILTER_POINT);
        }
        meshes = std::make_unique<TERRAIN_MESHES>(device);
        LoadMapObjectResources(&device);
        BuildMatchMap(terrain, device, 7);
        human = std::make_unique<PLAYER>(0, COLOR_VALUE{1, 0, 0, 1}, &terrain, &device);
        computer = std::make_unique<PLAYER>(1, COLOR_VALUE{0, 1, 0, 1}, &terrain, &device);
        sprite = std::make_unique<SPRITE>(device);
        line = std::make_unique<LINE>(device);
        fog.Create(&device, sprite.get(), line.get());
        mouse.Init(&device, &input);
        camera.Init(&device);
        camera.distance = 50.0f, camera.fov = 0.6f;
    }
    void TearDown() override
    {
        fog.Release();
        human.reset(), computer.reset();
        ReleaseMapObjectResources();
        meshes.reset();
        ResetStates(TestDevice());
        MATCH_MAP_TEST::TearDown();
    }

    // Update and render of one match frame, as far as the fog and the minimap take part.
    void Frame(bool humanSideExists = true)
    {
        DEVICE& device = TestDevice();
        fog.UpdateFog(terrain, humanSideExists ? &human->objects : nullptr);
        const GROUND_HEIGHT ground = [this](float x, float z) { return terrain.GroundHeight(x, z); };
        input.Advance(10);
        mouse.Update(terrain);
        camera.Update(mouse, input, ground, 0.0f);
        if (terrain.fogDirty)
        {
            terrain.fogDirty = 0;
            terrain.UpdateFogGrids(human->objects);
            std::vector<PLAYER*> sides{human.get(), computer.get()};
            fog.RedrawMiniMap(terrain, sides);
        }
        device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(device.BeginScene(), RESULT_OK);
        terrain.Render(camera);
        fog.RenderMiniMap(fog.m_miniMapRect, mouse, camera, terrain);
        device.EndScene();
    }
    static void Keep(TEXTURE* target, const char* name)
    {
        if (const char* folder = std::getenv("VARDEK_SHOTS"))
            SaveToPng(TestDevice(), target, std::string(folder) + "/" + name);
    }
    // The fog-texture pixel of tile (x, y): tile centres span the whole target.
    static COLOR FogAt(const PIXELS& p, int32_t x, int32_t y)
    {
        return p.At(uint32_t(float(x) / 149.0f * 255.0f), uint32_t(float(y) / 149.0f * 255.0f));
    }

    std::unique_ptr<TERRAIN_MESHES> meshes;
    TERRAIN terrain;
    std::unique_ptr<PLAYER> human, computer;
    std::unique_ptr<SPRITE> sprite;
    std::unique_ptr<LINE> line;
    FOG_MINIMAP fog;
    SCRIPTED_INPUT input;
    MOUSE mouse;
    CAMERA camera;
};
} // namespace

TEST_F(FogGl, TheHumanSidesSightLightsTheFogAndTheMiniMapShowsWhatItHasSeen)
{
    DEVICE& device = TestDevice();
    ASSERT_NE(fog.m_pVisibleTexture, nullptr);
    ASSERT_NE(fog.m_pMiniMap, nullptr);
    ASSERT_NE(fog.m_pMiniMapFrame, nullptr);
    ASSERT_NE(fog.m_visitedShader.pixelShader, nullptr);
    ASSERT_NE(fog.m_fogShader.pixelShader, nullptr);
    ASSERT_NE(fog.m_miniMapShader.pixelShader, nullptr);
    human->AddObject(FARMER, 30, 30, false, false);
    human->AddObject(SOLDIER, 36, 33, false, false);
    human->AddObject(TOWNHALL, 24, 24, true, true);
    computer->AddObject(SOLDIER, 33, 34, false, false); // in the human side's sight
    computer->AddObject(FARMER, 120, 30, false, false); // far away
    computer->AddObject(BARRACKS, 116, 26, true, true); // never explored
    camera.target = terrain.TileToWorld(30, 30);
    Frame();
    Keep(fog.m_pVisibleTexture.get(), "fog-visible.png");
    Keep(fog.m_pVisitedTexture.get(), "fog-visited.png");
    Keep(terrain.m_pFogOfWarTexture.get(), "fog-terrain.png");
    Keep(fog.m_pMiniMap.get(), "minimap.png");
    Keep(nullptr, "fog-frame.png");

    const PIXELS visible = Read(device, fog.m_pVisibleTexture.get());
    EXPECT_GE(Red(FogAt(visible, 30, 30)), 250);
    EXPECT_GE(Red(FogAt(visible, 36, 33)), 200);
    EXPECT_EQ(Red(FogAt(visible, 120, 30)), 0);
    EXPECT_EQ(Red(FogAt(visible, 75, 75)), 0);

    const PIXELS terrainFog = Read(device, terrain.m_pFogOfWarTexture.get());
    EXPECT_GE(Red(FogAt(terrainFog, 30, 30)), 60); // lit, at least as in shadow
    EXPECT_EQ(Red(FogAt(terrainFog, 120, 30)), 0);

    // The minimap: red and green dots where the human side sees units, the landscape around them, and
    // nothing of the far side of the map.
    const PIXELS map = Read(device, fog.m_pMiniMap.get());
    const RECT farmer = MiniMapDot(30, 30, 150, 150), enemy = MiniMapDot(33, 34, 150, 150);
    EXPECT_EQ(map.At(uint32_t(farmer.left + 1), uint32_t(farmer.top + 1)), 0xFFFF0000u);
    EXPECT_EQ(map.At(uint32_t(enemy.left + 1), uint32_t(enemy.top + 1)), 0xFF00FF00u);
    const COLOR ground =
        map.At(uint32_t(MiniMapDot(32, 28, 150, 150).left), uint32_t(MiniMapDot(32, 28, 150, 150).top));
    EXPECT_GT(Red(ground) + Green(ground) + Blue(ground), 60) << "lit landscape around the start";
    const RECT far = MiniMapDot(120, 30, 150, 150);
    EXPECT_EQ(map.At(uint32_t(far.left + 1), uint32_t(far.top + 1)) & 0xFFFFFF, 0u) << "unseen unit";
    const RECT barracks = MiniMapDot(117, 27, 150, 150);
    EXPECT_EQ(map.At(uint32_t(barracks.left + 1), uint32_t(barracks.top + 1)) & 0xFFFFFF, 0u);

    // On screen the minimap fills its rectangle inside the frame: the farmer's dot at 180 / 256 scale.
    const PIXELS frame = Read(device);
    const uint32_t dotX = uint32_t(611 + (farmer.left + 1.5f) * 180 / 256);
    const uint32_t dotY = uint32_t(9 + (farmer.top + 1.5f) * 180 / 256);
    EXPECT_GT(Red(frame.At(dotX, dotY)), 150);
    EXPECT_LT(Green(frame.At(dotX, dotY)), 100);
}

TEST_F(FogGl, TheVisitedTextureKeepsWhatWasSeenUntilANewMatchClearsIt)
{
    DEVICE& device = TestDevice();
    human->AddObject(FARMER, 30, 30, false, false);
    Frame();
    // The human side loses sight of everything: the visible texture goes black, the visited one keeps
    // the farmer's disc, and the terrain's fog dims there without going dark.
    Frame(false);
    PIXELS visible = Read(device, fog.m_pVisibleTexture.get());
    PIXELS visited = Read(device, fog.m_pVisitedTexture.get());
    EXPECT_EQ(Red(FogAt(visible, 30, 30)), 0);
    EXPECT_GE(Red(FogAt(visited, 30, 30)), 250);
    const int dimmed = Red(FogAt(Read(device, terrain.m_pFogOfWarTexture.get()), 30, 30));
    EXPECT_GT(dimmed, 20);
    EXPECT_LT(dimmed, 130);
    Keep(terrain.m_pFogOfWarTexture.get(), "fog-terrain-remembered.png");

    fog.m_clearVisited = true; // as a new match sets it
    Frame(false);
    visited = Read(device, fog.m_pVisitedTexture.get());
    EXPECT_EQ(Red(FogAt(visited, 30, 30)), 0);
    EXPECT_FALSE(fog.m_clearVisited);
    Frame();
    Frame(false);
    visited = Read(device, fog.m_pVisitedTexture.get());
    EXPECT_GE(Red(FogAt(visited, 30, 30)), 250); // cleared once, not every frame
}

TEST_F(FogGl, TheCursorHangsFromItsTopLeftCornerAndAYellowMarkerSitsOnThePickedTile)
{
    DEVICE& device = TestDevice();
    ASSERT_NE(mouse.cursorTexture, nullptr);
    camera.target = terrain.TileToWorld(30, 30);
    Frame();
    mouse.x = 300, mouse.y = 200;
    mouse.groundPoint = terrain.TileToWorld(31, 31);
    const COLOR clear = 0xFF406080;
    device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, clear, 1.0f, 0);
    ASSERT_EQ(device.BeginScene(), RESULT_OK);
    device.SetRenderState(RENDER_STATE::LIGHTING, 0); // as the effects and the interface leave it
    mouse.DrawGroundMarker();
    mouse.DrawCursor();
    device.EndScene();
    Keep(nullptr, "cursor.png");
    const PIXELS frame = Read(device);
    EXPECT_NE(frame.At(301, 201), clear);
    for (auto [x, y] : {std::pair{298u, 198u}, {302u, 198u}, {298u, 202u}, {325u, 225u}})
        EXPECT_EQ(frame.At(x, y), clear) << x << ", " << y;
    const VECTOR3 marker =
        Vec3Project(mouse.groundPoint, device.GetViewport(), device.GetTransform(MATRIX_SLOT::PROJECTION),
                    device.GetTransform(MATRIX_SLOT::VIEW), MatrixIdentity());
    const COLOR markerColour = frame.At(uint32_t(marker.x), uint32_t(marker.y));
    EXPECT_EQ(markerColour & 0xFFFFFF, 0xFFFF00u) << std::hex << markerColour; // yellow, not white
    EXPECT_EQ(device.GetRenderState(RENDER_STATE::LIGHTING), 0u);
}
