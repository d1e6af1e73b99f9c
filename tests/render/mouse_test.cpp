#include "render/mouse.h"

#include "render/camera.h"

#include "plain.h"
#include "platform/headless/headless_device.h"
#include "platform/scripted/scripted_input.h"

#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <sys/stat.h>

namespace
{
// A mouse on the headless back buffer, read from a script whose clock is also the mouse's tick count.
struct SCRIPTED_MOUSE
{
    explicit SCRIPTED_MOUSE(std::vector<INPUT_EVENT> script) : input(std::move(script))
    {
        mouse.tickCount = [this] { return input.Now(); };
        mouse.clickDelayLength = 0;
        mouse.Init(device.get(), &input);
    }
    // One frame: the script runs on by milliseconds, then the mouse reads it.
    void Frame(uint32_t milliseconds = 10)
    {
        input.Advance(milliseconds);
        mouse.Update();
    }

    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    SCRIPTED_INPUT input;
    MOUSE mouse;
};
} // namespace

TEST(Mouse, InitTakesTheMouseHidesTheSystemCursorAndCentresTheCursorInTheViewport)
{
    SCRIPTED_MOUSE m({});
    EXPECT_FALSE(m.input.SystemCursorShown());
    EXPECT_EQ(m.mouse.x, 400);
    EXPECT_EQ(m.mouse.y, 300);
    const RECT bounds = m.mouse.ScreenBounds();
    EXPECT_EQ((std::vector<int32_t>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
              (std::vector<int32_t>{0, 0, 800, 600}));
}

// Whatever stands where the cursor picture should be, the mouse is set up whole and only the picture is
// left out, as when it is missing.
TEST(Mouse, ACursorPictureThatIsNoFileLeavesTheRestOfTheMouseSetUp)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    for (const char* kind : {"missing", "folder", "FIFO", "device"})
    {
        SCRATCH_FOLDER scratch;
        std::filesystem::current_path(scratch.Path(""));
        std::filesystem::create_directories("Media/cursor");
        if (kind == std::string("folder")) std::filesystem::create_directory("Media/cursor/cs.dds");
        if (kind == std::string("FIFO"))
        {
            EXPECT_EQ(mkfifo("Media/cursor/cs.dds", 0600), 0);
        }
        if (kind == std::string("device"))
            std::filesystem::create_symlink("/dev/zero", "Media/cursor/cs.dds");
        SCRIPTED_MOUSE m({});
        std::filesystem::current_path(previous);
        EXPECT_EQ(m.mouse.cursorTexture, nullptr) << kind;
        EXPECT_NE(m.mouse.sprite, nullptr) << kind;
        EXPECT_NE(m.mouse.markerMesh, nullptr) << kind;
        EXPECT_FALSE(m.input.SystemCursorShown()) << kind;
        EXPECT_EQ(m.mouse.x, 400) << kind;
    }
}

TEST(Mouse, MotionIsScaledByOneAndAHalfTruncatedAndTheCursorStopsOnTheScreenEdges)
{
    struct CASE
    {
        int32_t dx, dy; // one read's motion, from the centre
        int32_t x, y;   // where the cursor ends
    } cases[] = {
        {3, -3, 404, 296},      // 4.5 truncated toward zero both ways
        {1, -1, 401, 299},      // 1.5
        {-2, 2, 397, 303},      // exact
        {1000, 1000, 800, 600}, // held one past the last pixel
        {-1000, -1000, 0, 0},
    };
    for (const CASE& c : cases)
    {
        SCRIPTED_MOUSE m({INPUT_EVENT::Motion(5, c.dx, c.dy)});
        m.Frame();
        EXPECT_EQ(m.mouse.x, c.x) << c.dx;
        EXPECT_EQ(m.mouse.y, c.y) << c.dy;
    }
}

TEST(Mouse, IsInsideIncludesEveryEdge)
{
    SCRIPTED_MOUSE m({});
    struct CASE
    {
        int32_t x, y;
        bool inside;
    } cases[] = {{600, 150, true},  {800, 180, true},  {700, 165, true}, {599, 165, false},
                 {801, 165, false}, {700, 149, false}, {700, 181, false}};
    for (const CASE& c : cases)
    {
        m.mouse.x = c.x, m.mouse.y = c.y;
        EXPECT_EQ(m.mouse.IsInside(600, 150, 800, 180), c.inside) << c.x << ", " << c.y;
        EXPECT_EQ(m.mouse.Clicked(600, 150, 800, 180), false); // no button held
    }
}

TEST(Mouse, AHeldButtonClicksEveryFrameUntilTheClickDelayRunsAndAgainAfterIt)
{
    // Both buttons held from the start, the wheel turning one notch every frame, back and forth.
    std::vector<INPUT_EVENT> script{INPUT_EVENT::Button(0, 0, true), INPUT_EVENT::Button(0, 1, true)};
    for (uint32_t t = 5; t <= 400; t += 10)
        script.push_back(INPUT_EVENT::Wheel(t, (t / 10) % 2 ? -1 : 1));
    SCRIPTED_MOUSE m(script);
    for (int frame = 0; frame < 3; ++frame)
    {
        m.Frame();
        EXPECT_TRUE(m.mouse.LeftDown());
        EXPECT_TRUE(m.mouse.RightDown());
        EXPECT_TRUE(m.mouse.Clicked(0, 0, 800, 600));
        EXPECT_NE(m.mouse.WheelForward(), m.mouse.WheelBackward());
    }

    m.mouse.SetClickDelay(300); // at 30 ms: idle up to 329 ms
    for (uint32_t t = 40; t < 330; t += 10)
    {
        m.Frame();
        EXPECT_FALSE(m.mouse.LeftDown()) << m.input.Now();
        EXPECT_FALSE(m.mouse.RightDown()) << m.input.Now();
        EXPECT_FALSE(m.mouse.Clicked(0, 0, 800, 600)) << m.input.Now();
        EXPECT_FALSE(m.mouse.WheelForward()) << m.input.Now();
        EXPECT_FALSE(m.mouse.WheelBackward()) << m.input.Now();
    }
    m.Frame(); // 330 ms
    EXPECT_TRUE(m.mouse.LeftDown());
    EXPECT_TRUE(m.mouse.RightDown());
    EXPECT_NE(m.mouse.WheelForward(), m.mouse.WheelBackward());
}

TEST(Mouse, TheClickDelayHoldsAcrossTheTickCountsWrap)
{
    SCRIPTED_MOUSE m({INPUT_EVENT::Button(0, 0, true)});
    uint32_t now = 0;
    m.mouse.tickCount = [&now] { return now; };
    const struct
    {
        uint32_t setAt;  // tick count when the delay of 300 ms starts
        uint32_t readAt; // tick count of the frame that reads the button
        bool idle;       // the button reads idle then
    } cases[] = {
        {0xFFFFFF00u, 0xFFFFFFFFu, true}, // delay runs past the wrap
        {0xFFFFFF00u, 0x2Bu, true},       // 299 ms in, after the wrap
        {0xFFFFFF00u, 0x2Cu, false},      // 300 ms: over
        {0xFFFFFFF0u, 0x1000u, false},    // long over, after the wrap
        {0x10u, 0x20u, true},
    };
    for (const auto& c : cases)
    {
        now = c.setAt;
        m.Frame(0);
        m.mouse.SetClickDelay(300);
        now = c.readAt;
        m.Frame(0);
        EXPECT_EQ(m.mouse.LeftDown(), !c.idle) << std::hex << c.setAt << " " << c.readAt;
    }

    // A delay that ended long before the wrap is not taken for one ahead when the count comes round: the
    // game runs for days, reading the mouse every frame, with no click in between.
    now = 0x10000000u;
    m.Frame(0);
    m.mouse.SetClickDelay(300);
    for (now = 0x10000000u; now < 0xF0000000u; now += 0x01000000u)
        m.Frame(0);
    now = 5; // wrapped
    m.Frame(0);
    EXPECT_TRUE(m.mouse.LeftDown());
}

TEST(Mouse, ALostMouseHoldsTheCursorStillAndIsTakenBackWithTheFocus)
{
    SCRIPTED_MOUSE m({INPUT_EVENT::Focus(5, false), INPUT_EVENT::Motion(15, 10, 10),
                      INPUT_EVENT::Focus(25, true), INPUT_EVENT::Motion(45, 2, 0)});
    m.Frame(); // focus gone: the read fails
    m.input.ShowSystemCursor(true);
    m.Frame(); // motion while lost counts for nothing
    EXPECT_EQ(m.mouse.x, 400);
    EXPECT_TRUE(m.input.SystemCursorShown());
    m.Frame(); // focus back: taken again, the system cursor hidden, still no motion this frame
    EXPECT_EQ(m.mouse.x, 400);
    EXPECT_FALSE(m.input.SystemCursorShown());
    m.Frame();
    m.Frame();
    EXPECT_EQ(m.mouse.x, 403);
}

TEST(Mouse, SnapToCornerPicksTheNearestCornerOfTheHitCell)
{
    struct CASE
    {
        uint32_t face;
        float u, v;
        GRID_CORNER corner;
    } cases[] = {
        // Cell 7 of a 3-cell row: column 1, row 2. Even faces: (0, 0), (1, 0), (0, 1).
        {14, 0.5f, 0.5f, {1, 2}}, // both tests strict: the cell's own corner
        {14, 0.2f, 0.2f, {1, 2}},
        {14, 0.7f, 0.1f, {2, 2}},
        {14, 0.1f, 0.7f, {1, 3}},
        // Odd faces: (0, 1), (1, 0), (1, 1).
        {15, 0.5f, 0.0f, {2, 3}},
        {15, 0.2f, 0.1f, {1, 3}},
        {15, 0.7f, 0.1f, {2, 2}},
        {15, 0.1f, 0.8f, {2, 3}},
        {0, 0.0f, 0.0f, {0, 0}},
        {5, 0.6f, 0.0f, {3, 0}}, // cell 2, the row's last: its far corner ends the row
    };
    for (const CASE& c : cases)
        EXPECT_EQ(SnapToCorner(c.face, c.u, c.v, 3), c.corner) << c.face << " " << c.u << " " << c.v;
}

namespace
{
// A camera straight above world point (x, −y), the cursor in the middle of the screen: the ray goes
// straight down onto tile point (x, y).
void LookDownOn(DEVICE& device, float x, float y)
{
    const VECTOR3 ground{x, 0, -y};
    device.SetTransform(MATRIX_SLOT::VIEW, MatrixLookAtLH(ground + VECTOR3{0, 20, 0}, ground, {0, 0, 1}));
    device.SetTransform(MATRIX_SLOT::PROJECTION, MatrixPerspectiveFovLH(0.6f, 1.3333334f, 1, 1000));
}
} // namespace

TEST(Mouse, PickFindsTheNearestTileCornerOnThePatchUnderTheCursor)
{
    TERRAIN terrain;
    MakePlain(terrain, 7, 7);
    for (MAP_TILE& tile : terrain.tiles)
        tile.height = 0.1f * float(tile.x + 2 * tile.y);
    terrain.BuildPatches(2); // the second row and column of patches start past tile 0
    SCRIPTED_MOUSE m({});
    struct CASE
    {
        float x, y;     // tile point under the cursor
        MAP_POINT tile; // picked
    } cases[] = {
        {1.2f, 1.2f, {1, 1}}, {1.7f, 1.1f, {2, 1}}, {1.1f, 1.7f, {1, 2}}, // even triangle of cell (1, 1)
        {4.9f, 4.9f, {5, 5}}, {4.8f, 4.3f, {5, 4}}, {4.3f, 4.8f, {4, 5}}, // odd triangle of cell (4, 4)
        {5.6f, 0.2f, {6, 0}},
    };
    for (const CASE& c : cases)
    {
        LookDownOn(*m.device, c.x, c.y);
        m.device->SetTransform(MATRIX_SLOT::WORLD, MatrixTranslation(3, 3, 3)); // Pick resets it
        m.mouse.Pick(terrain);
        EXPECT_EQ(m.mouse.tileX, c.tile.x) << c.x << ", " << c.y;
        EXPECT_EQ(m.mouse.tileY, c.tile.y) << c.x << ", " << c.y;
        EXPECT_EQ(m.mouse.groundPoint, terrain.TileToWorld(c.tile.x, c.tile.y));
    }

    // Off the map the ray meets no patch: the last pick stands.
    LookDownOn(*m.device, -4, 3);
    m.mouse.Pick(terrain);
    EXPECT_EQ(m.mouse.tileX, 6);
    EXPECT_EQ(m.mouse.tileY, 0);
}

TEST(Mouse, UpdateWithGroundPicksAfterMovingAndNotWhileTheMouseIsLost)
{
    TERRAIN terrain;
    MakePlain(terrain, 7, 7);
    terrain.BuildPatches(1);
    SCRIPTED_MOUSE m({INPUT_EVENT::Focus(15, false)});
    LookDownOn(*m.device, 3.2f, 2.1f);
    m.input.Advance(10);
    m.mouse.Update(terrain);
    EXPECT_EQ(m.mouse.tileX, 3);
    EXPECT_EQ(m.mouse.tileY, 2);
    LookDownOn(*m.device, 5.1f, 5.1f);
    m.input.Advance(10);
    m.mouse.Update(terrain);
    EXPECT_EQ(m.mouse.tileX, 3);
}

TEST(Mouse, DrivesTheCameraFromTheScreenEdgeAndTheWheelButNotDuringTheClickDelay)
{
    // To the left edge, then the wheel: 70 notches back (one a frame), one forward during a delay.
    std::vector<INPUT_EVENT> script{INPUT_EVENT::Motion(5, -400, 0)};
    for (uint32_t t = 15; t < 715; t += 10)
        script.push_back(INPUT_EVENT::Wheel(t, -1));
    script.push_back(INPUT_EVENT::Wheel(725, 1));
    SCRIPTED_MOUSE m(script);
    CAMERA camera;
    camera.Init(nullptr);
    camera.distance = 3.0f;
    camera.right = {1, 0, 0}, camera.forward = {0, 0, 1};
    const GROUND_HEIGHT noGround;
    auto frame = [&]
    {
        m.Frame();
        const float before = camera.target.x;
        camera.Update(m.mouse, m.input, noGround, 0.5f);
        return (before - camera.target.x) / 0.5f; // scroll speed toward −right
    };

    EXPECT_FLOAT_EQ(frame(), 4.6f); // at the edge; scrolled before the first notch
    for (int notch = 1; notch < 70; ++notch)
        frame();
    EXPECT_EQ(camera.distance, 70.0f);
    EXPECT_FLOAT_EQ(frame(), 18.0f);
    m.mouse.SetClickDelay(300);
    frame();
    EXPECT_EQ(camera.distance, 70.0f); // the forward notch fell in the delay
}
