// The human side's interface on the GL device with the generated Media: the panel with a farmer's three
// buttons (one lit under the cursor, one plain, one disabled), the two counters on their bar, the white
// selection rectangle, the building preview, green where it may stand and in the colour of refusal (not
// the side's red) where not, the marks of the tiles under it, the tooltip of a disabled button and the
// marker of a refused order. With VARDEK_SHOTS set the frames are kept there as "interface.png",
// "placement.png", "placement-refused.png", "placement-marks.png", "tooltip.png" and "refusal-marker.png".
#include "../platform/gl/gl_test_support.h"
#include "plain.h"
#include "platform/image/texture_loader.h"
#include "platform/random.h"
#include "players/button_tooltip.h"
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
    template <class TEST> static int Count(const PIXELS& p, RECT r, TEST test)
    {
        int count = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
            {
                const COLOR c = p.At(uint32_t(x), uint32_t(y));
                count += test(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF));
            }
        return count;
    }
    static bool Magenta(int r, int g, int b) { return r > 150 && b > 150 && g < 110; }
    static void Keep(DEVICE& device, const char* shot)
    {
        if (const char* folder = std::getenv("VARDEK_SHOTS"))
            SaveToPng(device, nullptr, std::string(folder) + "/" + shot);
    }
    // A camera over the middle of the plain at a slant, on the device.
    void LookAtTheMiddle(CAMERA& camera, float height = 14)
    {
        camera.Init(&TestDevice());
        camera.target = {20, 0, -20};
        camera.eye = {20, height, -30};
        TestDevice().SetTransform(MATRIX_SLOT::VIEW, camera.ComputeView());
        TestDevice().SetTransform(MATRIX_SLOT::PROJECTION, camera.ComputeProjection());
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
        int64_t red = 0, green = 0, blue = 0;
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
                    seen[i].red += (c >> 16) & 0xFF, seen[i].green += (c >> 8) & 0xFF,
                        seen[i].blue += c & 0xFF;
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
        // Magenta, not the side's red: the faint green of the free tiles' marks may show through.
        EXPECT_GT(part.red, 441 * 100);
        EXPECT_GT(part.blue, 441 * 100);
        EXPECT_LT(part.green, part.red / 3);
    }
    EXPECT_TRUE(control.placing); // nothing was clicked
}

TEST_F(InterfaceGl, TheMarksUnderThePreviewShowWhichTilesAreInTheWay)
{
    DEVICE& device = TestDevice();
    terrain.m_pFogOfWarTexture = MakeTexture(device, 4, 4, std::vector<COLOR>(16, 0xFFFFFFFF));
    objectVS.SetVector3(objectVS.GetConstant("mapSize"), {40, 40, 0});
    CAMERA camera;
    LookAtTheMiddle(camera, 18);
    control.placing = true;
    control.placingType = BARRACKS;
    // A rock in the footprint's border and a slope in the footprint, at its front corner.
    const MAP_POINT inTheWay[] = {{17, 20}, {21, 25}};
    for (MAP_POINT t : inTheWay)
        terrain.GetTile(t.x, t.y)->walkable = 0;
    mouse.tileX = 19, mouse.tileY = 21;
    ASSERT_EQ(BeginPixelScene(device), RESULT_OK);
    device.SetTransform(MATRIX_SLOT::VIEW, camera.ComputeView());
    device.SetTransform(MATRIX_SLOT::PROJECTION, camera.ComputeProjection());
    control.RenderPlacement(mouse, camera, objectVS, objectPS);
    device.EndScene();
    Keep(device, "placement-marks.png");
    PIXELS p = Read(device);
    auto around = [&](MAP_POINT t)
    {
        SCREEN_POINT c = control.ProjectToScreen(terrain.TileToWorld(t.x, t.y));
        return RECT{c.x - 2, c.y - 1, c.x + 3, c.y + 2};
    };
    for (MAP_POINT t : inTheWay)
        EXPECT_EQ(Count(p, around(t), Magenta), 15) << t.x << ", " << t.y;
    // A free tile of the border, left of the rock: faint green on the black clear.
    auto faintGreen = [](int r, int g, int b) { return g > 40 && g < 140 && r < 20 && b < 40; };
    EXPECT_EQ(Count(p, around({17, 23}), faintGreen), 15);
    // Beyond the border nothing is marked.
    EXPECT_EQ(Count(p, around({16, 21}), [](int r, int g, int b) { return r + g + b > 0; }), 0);
}

TEST_F(InterfaceGl, AHoveredDisabledButtonSaysWhatItMakesWhatItCostsAndWhyItIsOff)
{
    ASSERT_NE(tooltipFont, nullptr);
    DEVICE& device = TestDevice();
    side.unitLimit = 30;
    static_cast<UNIT&>(*side.AddObject(FARMER, 10, 10, false, false)).selected = true;
    side.resources = 19.5f; // nothing affordable, and no townhall: the tower lacks everything
    mouse.x = 690, mouse.y = 560;
    PIXELS tooltip = DrawPanel();
    Keep(device, "tooltip.png");
    mouse.x = 20, mouse.y = 300;
    PIXELS none = DrawPanel();
    // Five lines: the name, the cost, no money, no townhall, no barracks.
    const RECT box = ButtonTooltipBox(5);
    auto boxFill = [](int r, int g, int b) { return r == 0x10 && g == 0x18 && b == 0x28; };
    const RECT inside{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    const int area = (inside.right - inside.left) * (inside.bottom - inside.top);
    EXPECT_GT(Count(tooltip, inside, boxFill), area / 2);
    EXPECT_LT(Count(tooltip, inside, boxFill), area * 19 / 20) << "no text in the box";
    const int lines = 5, lineHeight = (box.bottom - box.top - 12) / lines;
    auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    auto reason = [](int r, int g, int b) { return r > 180 && b > 180 && g < 150; };
    const RECT name{box.left, box.top + 6, box.right, box.top + 6 + lineHeight};
    const RECT reasons{box.left, box.top + 6 + 2 * lineHeight, box.right, box.bottom - 6};
    EXPECT_GT(Count(tooltip, name, white), 30);
    EXPECT_EQ(Count(tooltip, reasons, white), 0);
    EXPECT_GT(Count(tooltip, reasons, reason), 3 * 30);
    // Its frame's top edge is gold; without the cursor on a button there is no box.
    EXPECT_GT(Count(tooltip, {box.left + 4, box.top, box.right - 4, box.top + 1},
                    [](int r, int g, int b) { return r > 150 && g > 100 && b < 120; }),
              (box.right - box.left) * 9 / 10);
    EXPECT_EQ(Differing(none, tooltip, {0, 0, 800, box.top}), 0);
    EXPECT_EQ(Count(none, inside, boxFill), 0);
}

TEST_F(InterfaceGl, ARefusedOrderIsMarkedWhereItPointedAndTheMarkFades)
{
    DEVICE& device = TestDevice();
    CAMERA camera;
    LookAtTheMiddle(camera);
    const VECTOR3 point = terrain.TileToWorld(20, 22);
    auto frame = [&](INTERFACE_CLOCK::time_point now)
    {
        EXPECT_EQ(BeginPixelScene(device), RESULT_OK);
        device.SetTransform(MATRIX_SLOT::VIEW, camera.ComputeView());
        device.SetTransform(MATRIX_SLOT::PROJECTION, camera.ComputeProjection());
        control.refusal.Draw(device, now);
        device.EndScene();
        return Read(device);
    };
    const INTERFACE_CLOCK::time_point now = INTERFACE_CLOCK::now();
    control.refusal.Show(point, now);
    PIXELS shown = frame(now);
    Keep(device, "refusal-marker.png");
    const SCREEN_POINT c = control.ProjectToScreen(point);
    EXPECT_EQ(Count(shown, {c.x - 1, c.y - 1, c.x + 2, c.y + 2}, Magenta), 9);
    // A cross facing the player: its bars run along the screen's diagonals, the ground between them clear.
    auto at = [](const PIXELS& p, int32_t x, int32_t y) { return p.At(uint32_t(x), uint32_t(y)); };
    for (auto [dx, dy] : {std::pair{8, 8}, {-8, 8}, {8, -8}, {-8, -8}})
        EXPECT_EQ(Count(shown, {c.x + dx, c.y + dy, c.x + dx + 1, c.y + dy + 1}, Magenta), 1)
            << dx << ", " << dy;
    for (auto [dx, dy] : {std::pair{10, 0}, {0, 10}, {-10, 0}, {0, -10}})
        EXPECT_EQ(at(shown, c.x + dx, c.y + dy) & 0xFFFFFF, 0u) << dx << ", " << dy;
    const SCREEN_POINT arm{c.x + 8, c.y + 8};
    PIXELS fading = frame(now + std::chrono::milliseconds(1000));
    const COLOR half = at(fading, arm.x, arm.y); // on one bar: the middle has both
    EXPECT_NEAR(int(half >> 16 & 0xFF), 136, 3); // half magenta over half of the dark rim
    EXPECT_EQ(half >> 8 & 0xFF, 0u);
    PIXELS gone = frame(now + std::chrono::milliseconds(1300));
    EXPECT_EQ(Count(gone, {0, 0, 800, 600}, [](int r, int g, int b) { return r + g + b > 0; }), 0);
}
