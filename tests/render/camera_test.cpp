#include "render/camera.h"

#include "platform/headless/headless_device.h"
#include "platform/scripted/scripted_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

// The mouse as the camera reads it: a cursor inside 800 × 600 and a wheel that turns when told.
class STAND_IN_MOUSE : public CAMERA_MOUSE
{
  public:
    int32_t CursorX() const override { return x; }
    int32_t CursorY() const override { return y; }
    RECT ScreenBounds() const override { return {0, 0, 800, 600}; }
    bool WheelForward() override { return wheel > 0; }
    bool WheelBackward() override { return wheel < 0; }

    int32_t x = 400, y = 300, wheel = 0;
};

// No ground anywhere: the target keeps its height.
const GROUND_HEIGHT noGround = [](float, float) { return std::optional<float>{}; };
const SCRIPTED_INPUT noKeys;

static CAMERA LevelCamera()
{
    CAMERA camera;
    camera.Init(nullptr);
    camera.right = {1, 0, 0};
    camera.forward = {0, 0, 1};
    return camera;
}

TEST(Camera, InitSetsTheDefaults)
{
    CAMERA camera;
    camera.yaw = 3;
    camera.Init(nullptr);
    EXPECT_EQ(camera.yaw, 0.5f);
    EXPECT_EQ(camera.pitch, 0.5f);
    EXPECT_EQ(camera.distance, 10.0f);
    EXPECT_EQ(camera.fov, 0.7853982f);
    EXPECT_EQ(camera.eye, (VECTOR3{50, 50, 50}));
    EXPECT_EQ(camera.target, (VECTOR3{0, 0, 0}));
}

TEST(Camera, PitchDistanceAndFovStopAtTheirLimitsAndYawWraps)
{
    CAMERA camera = LevelCamera();
    for (int i = 0; i < 100; ++i)
        camera.AddPitch(0.1f);
    EXPECT_EQ(camera.pitch, 1.5207964f);
    for (int i = 0; i < 100; ++i)
        camera.AddPitch(-0.1f);
    EXPECT_EQ(camera.pitch, 0.3f);
    for (int i = 0; i < 100; ++i)
        camera.AddFov(-0.1f);
    EXPECT_EQ(camera.fov, 0.1f);
    for (int i = 0; i < 100; ++i)
        camera.AddFov(0.1f);
    EXPECT_EQ(camera.fov, 1.5707964f);

    // Held right arrow: 1 radian a second for just over 2π seconds.
    camera.yaw = 0;
    for (int i = 0; i < 63; ++i)
        camera.AddYaw(0.1f);
    EXPECT_GT(camera.yaw, 0.0f);
    EXPECT_LT(camera.yaw, 0.1f);
    for (int i = 0; i < 130; ++i)
        camera.AddYaw(-0.1f);
    EXPECT_GE(camera.yaw, -6.2831855f);
}

TEST(Camera, WheelStepsClampTheDistanceAndSetTheScrollSpeed)
{
    STAND_IN_MOUSE mouse;
    const struct
    {
        int32_t wheel;
        float distance, speed;
    } cases[] = {{1, 3.0f, 4.6f}, {-1, 70.0f, 18.0f}};
    for (const auto& c : cases)
    {
        CAMERA camera = LevelCamera();
        mouse.x = 400, mouse.y = 300, mouse.wheel = c.wheel;
        for (int i = 0; i < 100; ++i)
            camera.Update(mouse, noKeys, noGround, 0.0f);
        EXPECT_EQ(camera.distance, c.distance);
        mouse.wheel = 0;
        mouse.x = 5; // against the left edge for one second
        camera.Update(mouse, noKeys, noGround, 1.0f);
        EXPECT_NEAR(camera.target.x, -c.speed, 1e-5f);
        EXPECT_EQ(camera.target.z, 0.0f);
    }
}

TEST(Camera, AWheelNotchIsAShareOfTheDistanceSoFifteenNotchesCrossMostOfTheRange)
{
    STAND_IN_MOUSE mouse;
    CAMERA camera = LevelCamera();
    camera.distance = 50.0f;
    mouse.wheel = 1;
    camera.Update(mouse, noKeys, noGround, 0.0f);
    EXPECT_FLOAT_EQ(camera.distance, 42.5f);
    for (int i = 1; i < 15; ++i)
        camera.Update(mouse, noKeys, noGround, 0.0f);
    EXPECT_LT(camera.distance, 5.0f) << "15 notches from the far view reach a close one";
    // Back out by as many notches lands where it began.
    camera.distance = 20.0f;
    for (int i = 0; i < 4; ++i)
        camera.Update(mouse, noKeys, noGround, 0.0f);
    mouse.wheel = -1;
    for (int i = 0; i < 4; ++i)
        camera.Update(mouse, noKeys, noGround, 0.0f);
    EXPECT_NEAR(camera.distance, 20.0f, 1e-4f);
}

TEST(Camera, TheTargetStaysOverTheMapWhereverItIsPushed)
{
    STAND_IN_MOUSE mouse;
    const struct
    {
        VECTOR3 start;
        int32_t x, y; // cursor, at an edge or not
        VECTOR3 expected;
    } cases[] = {
        {{2, 0, -2}, 0, 300, {0, 0, -2}},        // scrolled left off the map: held at its edge
        {{5, 0, -5}, 400, 0, {5, 0, 0}},         // and off its far edge
        {{500, 3, 500}, 400, 300, {149, 3, -0}}, // a minimap click or a jump far outside: brought back
        {{-9, 0, -900}, 400, 300, {0, 0, -149}}, // the opposite corner
        {{70, 0, -70}, 400, 300, {70, 0, -70}},  // inside, untouched
    };
    for (const auto& c : cases)
    {
        CAMERA camera = LevelCamera();
        camera.SetTargetBounds(0, 0, 149, -149);
        camera.target = c.start;
        mouse.x = c.x, mouse.y = c.y;
        camera.Update(mouse, noKeys, noGround, 10.0f);
        EXPECT_EQ(camera.target.x, c.expected.x) << c.start.x << "," << c.start.z;
        EXPECT_EQ(camera.target.z, c.expected.z) << c.start.x << "," << c.start.z;
        EXPECT_EQ(camera.target.y, c.expected.y);
    }
}

TEST(Camera, EdgeScrollingMovesAlongTheFlattenedViewAxesAndCornersScrollBoth)
{
    STAND_IN_MOUSE mouse;
    const struct
    {
        int32_t x, y;
        float dx, dz; // in units of speed × elapsed
    } cases[] = {{0, 0, -1, 1},     {9, 300, -1, 0},  {10, 300, 0, 0},
                 {791, 599, 1, -1}, {400, 590, 0, 0}, {400, 591, 0, -1}};
    for (const auto& c : cases)
    {
        CAMERA camera = LevelCamera();
        camera.right = {0, 0.5f, 2}; // tilted axes are flattened and normalised first
        camera.forward = {3, 7, 0};
        mouse.x = c.x, mouse.y = c.y;
        camera.Update(mouse, noKeys, noGround, 0.5f);
        const float step = (10.0f * 0.2f + 4.0f) * 0.5f;
        EXPECT_NEAR(camera.target.x, c.dz * step, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(camera.target.z, c.dx * step, 1e-5f) << c.x << "," << c.y;
        EXPECT_EQ(camera.target.y, 0.0f);
    }
}

TEST(Camera, EyeCirclesTheTargetAndTheTargetRidesOnTheGround)
{
    // A slope that ends at x = 10: the camera asks for the ground under the target only.
    std::vector<VECTOR2> asked;
    const GROUND_HEIGHT slope = [&](float x, float z) -> std::optional<float>
    {
        asked.push_back({x, z});
        if (x >= 10) return std::nullopt;
        return x * 0.5f + 3.0f;
    };
    STAND_IN_MOUSE mouse;
    CAMERA camera = LevelCamera();
    camera.target = {2.5f, 0, -6.25f};
    camera.Update(mouse, noKeys, slope, 0.0f);
    // The eye uses the height from before the ground was found.
    const float r = std::cos(0.5f) * 10.0f;
    EXPECT_NEAR(camera.eye.x, std::cos(0.5f) * r + 2.5f, 1e-5f);
    EXPECT_NEAR(camera.eye.y, std::sin(0.5f) * 10.0f, 1e-5f);
    EXPECT_NEAR(camera.eye.z, std::sin(0.5f) * r - 6.25f, 1e-5f);
    EXPECT_EQ(camera.target.y, 4.25f);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].x, 2.5f);
    EXPECT_EQ(asked[0].y, -6.25f);

    camera.target = {20, 7, -2}; // beyond the ground: the height stays
    camera.Update(mouse, noKeys, slope, 0.0f);
    EXPECT_EQ(camera.target.y, 7.0f);
    camera.Update(mouse, noKeys, GROUND_HEIGHT{}, 0.0f); // and with no ground query at all
    EXPECT_EQ(camera.target.y, 7.0f);
}

TEST(Camera, ArrowKeysTurnAndTiltAndKeypadPlusAndMinusNarrowAndWidenWhileHeld)
{
    STAND_IN_MOUSE mouse;
    const struct
    {
        int32_t key;
        float yaw, pitch, fov; // after the key was held for 0.5 s from the defaults
    } cases[] = {
        {KEY_LEFT, 0.0f, 0.5f, 0.7853982f},   {KEY_RIGHT, 1.0f, 0.5f, 0.7853982f},
        {KEY_UP, 0.5f, 1.0f, 0.7853982f},     {KEY_DOWN, 0.5f, 0.3f, 0.7853982f},
        {KEY_ADD, 0.5f, 0.5f, 0.2853982f},    {KEY_SUBTRACT, 0.5f, 0.5f, 1.2853982f},
        {KEY_ESCAPE, 0.5f, 0.5f, 0.7853982f}, // a key the camera does not read
    };
    for (const auto& c : cases)
    {
        // Pressed 100 ms in, let go 600 ms in; frames of 50 ms for a whole second.
        SCRIPTED_INPUT keys({INPUT_EVENT::Key(100, c.key, true), INPUT_EVENT::Key(600, c.key, false)});
        CAMERA camera = LevelCamera();
        for (int frame = 0; frame < 20; ++frame)
        {
            keys.Advance(50);
            camera.Update(mouse, keys, noGround, 0.05f);
        }
        EXPECT_NEAR(camera.yaw, c.yaw, 1e-5f) << c.key;
        EXPECT_NEAR(camera.pitch, c.pitch, 1e-5f) << c.key;
        EXPECT_NEAR(camera.fov, c.fov, 1e-5f) << c.key;
    }

    // Both arrows of a pair held: they cancel.
    SCRIPTED_INPUT both({INPUT_EVENT::Key(0, KEY_LEFT, true), INPUT_EVENT::Key(0, KEY_RIGHT, true)});
    CAMERA camera = LevelCamera();
    both.Advance(0);
    camera.Update(mouse, both, noGround, 0.25f);
    EXPECT_EQ(camera.yaw, 0.5f);
}

TEST(Camera, WithADeviceWritesTheTransformsAndThePlanes)
{
    STAND_IN_MOUSE mouse;
    CAMERA camera = LevelCamera();
    camera.Update(mouse, noKeys, noGround, 0.0f);
    for (const PLANE& plane : camera.planes)
        EXPECT_EQ(plane, PLANE{}); // no device: untouched

    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    camera.device = device.get();
    camera.Update(mouse, noKeys, noGround, 0.0f);
    EXPECT_EQ(device->GetTransform(MATRIX_SLOT::VIEW), camera.ComputeView());
    EXPECT_EQ(device->GetTransform(MATRIX_SLOT::PROJECTION), camera.ComputeProjection());
    EXPECT_FALSE(camera.CullBox(camera.target, camera.target));
    EXPECT_NEAR(Vec3Length(camera.right), 1.0f, 1e-6f);
    EXPECT_NEAR(Vec3Dot(camera.forward, Vec3Normalize(camera.target - camera.eye)), 1.0f, 1e-5f);
}

// From the eye at the origin looking down +Z with a 90° field of view, near 1 and far 100: a point ahead is
// inside all six planes, a point beside, behind or beyond is outside the matching one.
TEST(Camera, FrustumPlanesBoundTheView)
{
    CAMERA camera;
    camera.ComputeFrustum(MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}),
                          MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 2, 1.0f, 1.0f, 100.0f));
    for (const PLANE& p : camera.planes)
        EXPECT_GE(PlaneDotCoord(p, {0, 0, 50}), 0.0f);
    const struct
    {
        FRUSTUM_PLANE plane;
        VECTOR3 outside;
    } cases[] = {{PLANE_LEFT, {-60, 0, 50}},   {PLANE_RIGHT, {60, 0, 50}}, {PLANE_TOP, {0, 60, 50}},
                 {PLANE_BOTTOM, {0, -60, 50}}, {PLANE_NEAR, {0, 0, 0.5f}}, {PLANE_FAR, {0, 0, 101}}};
    for (const auto& c : cases)
    {
        EXPECT_LT(PlaneDotCoord(camera.planes[c.plane], c.outside), 0.0f) << c.plane;
        for (const auto& other : cases)
        {
            if (other.plane == c.plane) continue;
            EXPECT_GE(PlaneDotCoord(camera.planes[other.plane], c.outside), 0.0f)
                << c.plane << " " << other.plane;
        }
    }
    // Normalised: the side planes lean at 45°, the near plane is z = 1 and the far plane z = 100.
    EXPECT_NEAR(camera.planes[PLANE_LEFT].a, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(camera.planes[PLANE_LEFT].c, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(camera.planes[PLANE_NEAR].d, -1.0f, 1e-5f);
    EXPECT_NEAR(camera.planes[PLANE_FAR].d, 100.0f, 1e-3f);
}

TEST(Camera, CullBoxRejectsOnlyBoxesWhollyBehindAPlaneInEitherCornerOrder)
{
    CAMERA camera = LevelCamera();
    camera.eye = {0, 0, 0}; // looking down +Z: the near plane is z = 1
    camera.target = {0, 0, 1};
    camera.ComputeFrustum(camera.ComputeView(), camera.ComputeProjection());
    const struct
    {
        VECTOR3 boxMax, boxMin;
        bool culled;
    } cases[] = {
        {{1, 1, 11}, {-1, -1, 9}, false},     // ahead
        {{1, 1, -2}, {-1, -1, -4}, true},     // behind the eye
        {{1, 1, 1}, {-1, -1, -1}, false},     // touching the near plane
        {{1, 1, 0.99f}, {-1, -1, -1}, true},  // just short of it
        {{200, 1, 11}, {100, -1, 9}, true},   // off to the right
        {{1, 1, 1200}, {-1, -1, 1100}, true}, // past the far plane
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(camera.CullBox(c.boxMax, c.boxMin), c.culled) << c.boxMax.x << "," << c.boxMax.z;
        EXPECT_EQ(camera.CullBox(c.boxMin, c.boxMax), c.culled) << c.boxMax.x << "," << c.boxMax.z;
    }
}
