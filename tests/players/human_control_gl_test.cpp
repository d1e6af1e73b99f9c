// The human side's interface on the GL device with the generated Media: the panel with a farmer's three
// buttons (one lit under the cursor, one plain, one disabled), the two counters on their bar, the white
// selection rectangle, and the building preview, green where it may stand and red where not. With
// VARDEK_SHOTS set the frames are kept there as "interface.png" and "placement.png".
#include "../platform/gl/gl_test_support.h"
#include "plain.h"
#include "platform/image/texture_loader.h"
#include "platform/random.h"
#include "players/human_control.h"
#include "stand_in_mouse.h"

#include <array>
#include <cstdlib>
#include <filesystem>

namespace
{
class InterfaceGl : public ::testing::Test
{
  protected:
    InterfaceGl() { MakePlain(terrain, 40, 40); }

    static void SetUpTestSuite()
    {
        std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(VARDEK_BIN_DIR);
        LoadInterfaceResources(&TestDevice());
        LoadBuildingMeshes(&TestDevice());
        objectVS.Load(&TestDevice(), "Media/shaders/li.vs", true);
        objectPS.Load(&TestDevice(), "Media/shaders/te.ps", false);
        std::filesystem::current_path(previous);
    }
    static void TearDownTestSuite()
    {
        objectPS.Release();
        objectVS.Release();
        ReleaseBuildingMeshes();
        ReleaseInterfaceResources();
    }

    // The panel over a ground-coloured screen, as the render leaves it for the interface.
    PIXELS DrawPanel()
    {
        DEVICE& device = TestDevice();
        EXPECT_EQ(BeginPixelScene(device), RESULT_OK);
        device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, GROUND, 1.0f, 0);
        control.RenderPanel(mouse);
        device.EndScene();
        return Read(device);
    }
    // Pixels of the rectangle (right and bottom excluded) that differ between two frames.
    static int Differing(const PIXELS& a, const PIXELS& b, RECT r)
    {
        int count = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                count += a.At(x, y) != b.At(x, y);
        return count;
    }
    static int Dark(const PIXELS& p, RECT r)
    {
        int count = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                count += (p.At(x, y) & 0xFFFFFF) < 0x303030;
        return count;
    }

    static constexpr COLOR GROUND = 0xFF3C6E32;
    static inline SHADER objectVS, objectPS; // the side shaders
    TERRAIN terrain;
    PLAYER side{0, {1, 0, 0, 1}, &terrain, &TestDevice()};
    HUMAN_CONTROL control{side};
    STAND_IN_MOUSE mouse{TestDevice()};
};
} // namespace

TEST_F(InterfaceGl, ThePanelShowsTheFarmersButtonsInTheirLooksAndTheCountersOnTheirBar)
{
    ASSERT_NE(uiTexture, nullptr);
    ASSERT_NE(uiFont, nullptr);
    DEVICE& device = TestDevice();
    side.unitLimit = 30;
    UNIT& farmer = static_cast<UNIT&>(*side.AddObject(FARMER, 10, 10, false, false));
    side.AddObject(TOWNHALL, 20, 20, true, true);
    farmer.selected = true;
    side.resources = 27.39f; // a townhall and a barracks, not a tower
    mouse.x = 20, mouse.y = 300;
    PIXELS plain = DrawPanel();
    mouse.x = 690, mouse.y = 475; // over the townhall button
    PIXELS lit = DrawPanel();
    if (const char* folder = std::getenv("VARDEK_SHOTS"))
        SaveToPng(device, nullptr, std::string(folder) + "/interface.png");
    side.resources = 19.5f; // nothing affordable
    PIXELS poor = DrawPanel();

    const RECT slot0{665, 440, 715, 510}, slot1{730, 440, 785, 510}, slot2{665, 520, 715, 590};
    // The lit button differs from its plain look; the others stay as they were.
    EXPECT_GT(Differing(plain, lit, slot0), 200);
    EXPECT_EQ(Differing(plain, lit, slot1), 0);
    EXPECT_EQ(Differing(plain, lit, slot2), 0);
    // Without the money the two buttons that were enabled take the disabled look of the third.
    EXPECT_GT(Differing(plain, poor, slot0), 200);
    EXPECT_GT(Differing(plain, poor, slot1), 200);
    EXPECT_EQ(Differing(plain, poor, slot2), 0);
    // The panel covers its corner, the ground shows elsewhere.
    EXPECT_NE(plain.At(652, 432), GROUND);
    EXPECT_EQ(plain.At(400, 300), GROUND);
    // Black digits on the bar: "273" from x = 80, "1 / 30" from 162; none beyond them.
    EXPECT_GT(Dark(plain, {80, 4, 125, 24}), 40);
    EXPECT_GT(Dark(plain, {162, 4, 225, 24}), 40);
    EXPECT_EQ(Differing(plain, poor, {162, 0, 260, 30}), 0);
    EXPECT_GT(Differing(plain, poor, {80, 0, 140, 30}), 0); // "195"

    // While a building is placed the panel and counters are gone.
    control.placing = true;
    PIXELS placing = DrawPanel();
    EXPECT_EQ(placing.At(652, 432), GROUND);
    EXPECT_EQ(Dark(placing, {80, 4, 225, 24}), 0);
}

TEST_F(InterfaceGl, ADragDrawsTheSelectionRectangleInWhite)
{
    DEVICE& device = TestDevice();
    ASSERT_EQ(BeginPixelScene(device), RESULT_OK);
    mouse.left = true;
    mouse.x = 100, mouse.y = 120;
    control.RenderSelection(mouse); // open ground: the drag starts here
    ASSERT_TRUE(control.dragging);
    mouse.x = 300, mouse.y = 250;
    control.RenderSelection(mouse);
    device.EndScene();
    PIXELS p = Read(device);
    for (auto [x, y] : std::vector<std::pair<uint32_t, uint32_t>>{
             {100, 120}, {200, 120}, {300, 180}, {200, 250}, {100, 200}})
        EXPECT_EQ(p.At(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << ", " << y;
    EXPECT_EQ(p.At(200, 180) & 0xFFFFFF, 0u);
    EXPECT_EQ(p.At(200, 118) & 0xFFFFFF, 0u);
}

TEST_F(InterfaceGl, ThePreviewIsGreenWhereTheBuildingMayStandAndRedWhereNot)
{
    DEVICE& device = TestDevice();
    ASSERT_TRUE(objectVS.vertexShader && objectPS.pixelShader);
    // Nothing lies in the fog: a white fog texture.
    terrain.m_pFogOfWarTexture = MakeTexture(device, 4, 4, std::vector<COLOR>(16, 0xFFFFFFFF));
    objectVS.SetVector3(objectVS.GetConstant("mapSize"), {40, 40, 0}); // as the sides' drawing leaves it
    CAMERA camera;
    camera.Init(&device);
    camera.target = {20, 0, -20};
    camera.eye = {20, 14, -30};
    control.placing = true;
    control.placingType = BARRACKS;

    // Mean red and green over a block around a point of the preview: the walls above the footprint's
    // centre, and the roof in the side's red, which a tint multiplied into it would leave black.
    struct SEEN
    {
        int64_t red = 0, green = 0;
    };
    auto preview = [&](int32_t x, int32_t y, const char* shot)
    {
        ResetStates(device);
        device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device.SetTransform(MATRIX_SLOT::VIEW, camera.ComputeView());
        device.SetTransform(MATRIX_SLOT::PROJECTION, camera.ComputeProjection());
        mouse.tileX = x, mouse.tileY = y;
        EXPECT_EQ(device.BeginScene(), RESULT_OK);
        control.RenderPlacement(mouse, camera, objectVS, objectPS);
        device.EndScene();
        if (const char* folder = std::getenv("VARDEK_SHOTS"))
            SaveToPng(device, nullptr, std::string(folder) + "/" + shot);
        PIXELS p = Read(device);
        BUILDING at(BARRACKS, 0, true, x, y, &terrain, nullptr, false, nullptr);
        std::array<SEEN, 2> seen;
        const float heights[] = {0.8f, 2.3f};
        for (size_t i = 0; i < seen.size(); ++i)
        {
            SCREEN_POINT centre = control.ProjectToScreen(at.worldPos + VECTOR3{0, heights[i], 0});
            for (int32_t py = centre.y - 10; py <= centre.y + 10; ++py)
                for (int32_t px = centre.x - 10; px <= centre.x + 10; ++px)
                {
                    COLOR c = p.At(uint32_t(px), uint32_t(py));
                    seen[i].red += (c >> 16) & 0xFF, seen[i].green += (c >> 8) & 0xFF;
                }
        }
        return seen;
    };
    for (const SEEN& part : preview(19, 21, "placement.png"))
    {
        EXPECT_GT(part.green, 441 * 100);
        EXPECT_EQ(part.red, 0);
    }
    terrain.GetTile(20, 22)->walkable = 0; // a rock under the footprint
    for (const SEEN& part : preview(19, 21, "placement-refused.png"))
    {
        EXPECT_GT(part.red, 441 * 100);
        EXPECT_EQ(part.green, 0);
    }
    EXPECT_TRUE(control.placing); // nothing was clicked
}
