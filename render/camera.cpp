#include "render/camera.h"

#include <algorithm>
#include <cmath>

constexpr float TWO_PI = 6.2831855f;
constexpr float PITCH_LOW = 0.3f, PITCH_HIGH = 1.5207964f; // just short of straight down
constexpr float DISTANCE_LOW = 3.0f, DISTANCE_HIGH = 70.0f;
constexpr float FOV_LOW = 0.1f, FOV_HIGH = 1.5707964f;
constexpr int32_t EDGE = 10; // pixels from a screen edge at which the view scrolls

void CAMERA::Init(DEVICE* device_)
{
    *this = CAMERA{};
    device = device_;
}

void CAMERA::MoveTarget(float dx, float dy, float dz)
{
    target += VECTOR3{dx, dy, dz};
}

void CAMERA::AddYaw(float delta)
{
    yaw += delta;
    if (yaw > TWO_PI) yaw -= TWO_PI;
    if (yaw < -TWO_PI) yaw += TWO_PI;
}

void CAMERA::AddPitch(float delta)
{
    pitch = std::clamp(pitch + delta, PITCH_LOW, PITCH_HIGH);
}
void CAMERA::AddDistance(float delta)
{
    distance = std::clamp(distance + delta, DISTANCE_LOW, DISTANCE_HIGH);
}
void CAMERA::Zoom(bool closer)
{
    distance = std::clamp(closer ? distance * WHEEL_NOTCH_KEEPS : distance / WHEEL_NOTCH_KEEPS, DISTANCE_LOW,
                          DISTANCE_HIGH);
}

void CAMERA::SetTargetBounds(float minX, float minZ, float maxX, float maxZ)
{
    targetBounds =
        RECT_F{std::min(minX, maxX), std::min(minZ, maxZ), std::max(minX, maxX), std::max(minZ, maxZ)};
}

void CAMERA::AddFov(float delta)
{
    fov = std::clamp(fov + delta, FOV_LOW, FOV_HIGH);
}

MATRIX CAMERA::ComputeView()
{
    MATRIX view = MatrixLookAtLH(eye, target, {0, 1, 0});
    right = Vec3Normalize({view[0][0], view[1][0], view[2][0]});
    forward = Vec3Normalize({view[0][2], view[1][2], view[2][2]});
    return view;
}

MATRIX CAMERA::ComputeProjection() const
{
    return MatrixPerspectiveFovLH(fov, 1.3333334f, 1.0f, 1000.0f);
}

void CAMERA::ComputeFrustum(MATRIX view, MATRIX projection)
{
    const MATRIX m = MatrixMultiply(view, projection);
    // Plane from column 4 plus or minus column c (or column 3 alone for the near plane).
    auto combine = [&m](int column, float sign)
    {
        return PLANE{m[0][3] + sign * m[0][column], m[1][3] + sign * m[1][column],
                     m[2][3] + sign * m[2][column], m[3][3] + sign * m[3][column]};
    };
    planes[PLANE_LEFT] = combine(0, 1.0f);
    planes[PLANE_RIGHT] = combine(0, -1.0f);
    planes[PLANE_TOP] = combine(1, -1.0f);
    planes[PLANE_BOTTOM] = combine(1, 1.0f);
    planes[PLANE_NEAR] = PLANE{m[0][2], m[1][2], m[2][2], m[3][2]};
    planes[PLANE_FAR] = combine(2, -1.0f);
    for (PLANE& plane : planes)
        plane = PlaneNormalize(plane);
}

bool CAMERA::CullBox(float x1, float y1, float z1, float x2, float y2, float z2) const
{
    for (const PLANE& plane : planes)
    {
        // The corners furthest along and against the normal; which is a and which b depends on the order
        // the corners came in, and both must be behind.
        VECTOR3 a{plane.a > 0 ? x1 : x2, plane.b > 0 ? y1 : y2, plane.c > 0 ? z1 : z2};
        VECTOR3 b{plane.a > 0 ? x2 : x1, plane.b > 0 ? y2 : y1, plane.c > 0 ? z2 : z1};
        if (PlaneDotCoord(plane, a) < 0 && PlaneDotCoord(plane, b) < 0) return true;
    }
    return false;
}

void CAMERA::Update(CAMERA_MOUSE& mouse, const INPUT& keys, const GROUND_HEIGHT& ground, float elapsed)
{
    right.y = 0, forward.y = 0;
    right = Vec3Normalize(right);
    forward = Vec3Normalize(forward);

    const float speed = (distance * 0.2f + 4.0f) * edgeScrollFactor;
    auto scroll = [&](const VECTOR3& along)
    { MoveTarget(along.x * elapsed * speed, along.y * elapsed * speed, along.z * elapsed * speed); };
    const RECT bounds = mouse.ScreenBounds();
    const int32_t x = mouse.CursorX(), y = mouse.CursorY();
    if (x < bounds.left + EDGE) scroll(-right);
    if (x > bounds.right - EDGE) scroll(right);
    if (y < bounds.top + EDGE) scroll(forward);
    if (y > bounds.bottom - EDGE) scroll(-forward);

    if (keys.KeyDown(KEY_LEFT)) AddYaw(-elapsed);
    if (keys.KeyDown(KEY_RIGHT)) AddYaw(elapsed);
    if (keys.KeyDown(KEY_UP)) AddPitch(elapsed);
    if (keys.KeyDown(KEY_DOWN)) AddPitch(-elapsed);
    if (keys.KeyDown(KEY_ADD)) AddFov(-elapsed);
    if (keys.KeyDown(KEY_SUBTRACT)) AddFov(elapsed);

    if (mouse.WheelForward()) Zoom(true);
    if (mouse.WheelBackward()) Zoom(false);
    // Clamped before the eye is placed: the minimap's clicks and the alert key move the target too.
    if (targetBounds)
    {
        target.x = std::clamp(target.x, targetBounds->minX, targetBounds->maxX);
        target.z = std::clamp(target.z, targetBounds->minZ, targetBounds->maxZ);
    }

    const float r = std::cos(pitch) * distance;
    eye = {std::cos(yaw) * r + target.x, std::sin(pitch) * distance + target.y, std::sin(yaw) * r + target.z};

    if (ground)
        if (std::optional<float> height = ground(target.x, target.z)) target.y = *height;

    if (!device) return;
    MATRIX view = ComputeView(), projection = ComputeProjection();
    device->SetTransform(MATRIX_SLOT::VIEW, view);
    device->SetTransform(MATRIX_SLOT::PROJECTION, projection);
    ComputeFrustum(view, projection);
}
