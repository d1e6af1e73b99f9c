// CAMERA: the orbit camera of a match. It circles a target point on the ground at a distance, yaw and
// pitch; the player scrolls it by pushing the cursor against a screen edge, turns and tilts it with the
// arrow keys, zooms with the wheel (each notch a share of the distance, so that it acts alike near and far)
// and widens or narrows the view with keypad plus and minus. The target
// rides on the ground, which the camera knows only as a height query. Each update writes the view and
// projection to the device and keeps the six frustum planes that drawing culls boxes against. Once given
// the map's bounds, the target stays over the map, so the view never drifts off into the black.
#pragma once

#include "platform/device.h"
#include "platform/input.h"
#include "platform/math.h"

#include <cstdint>
#include <functional>
#include <optional>

// What the camera reads of the mouse: the cursor inside its screen bounds, and the wheel (both wheel
// answers are false while the mouse's click delay runs).
class CAMERA_MOUSE
{
  public:
    virtual int32_t CursorX() const = 0;
    virtual int32_t CursorY() const = 0;
    virtual RECT ScreenBounds() const = 0; // left, top, right, bottom in back-buffer pixels
    virtual bool WheelForward() = 0;
    virtual bool WheelBackward() = 0;

  protected:
    ~CAMERA_MOUSE() = default;
};

// The ground under the target: its height where a ray straight down through world (x, z) meets it, or
// nothing where it meets no ground (the target then keeps its height; so does an empty query). The
// terrain answers it.
using GROUND_HEIGHT = std::function<std::optional<float>(float x, float z)>;

constexpr float WHEEL_NOTCH_KEEPS = 0.85f; // the share of the distance a notch forward keeps

// A rectangle of world ground: x from minX to maxX, z from minZ to maxZ.
struct RECT_F
{
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
};

// Frustum planes, in the order CAMERA keeps them.
enum FRUSTUM_PLANE
{
    PLANE_LEFT,
    PLANE_RIGHT,
    PLANE_TOP,
    PLANE_BOTTOM,
    PLANE_NEAR,
    PLANE_FAR,
};

class CAMERA
{
  public:
    void Init(DEVICE* device);
    void MoveTarget(float dx, float dy, float dz);
    void AddYaw(float delta);      // wraps into −2π … 2π
    void AddPitch(float delta);    // clamps to 0.3 … π/2 − 0.05
    void AddDistance(float delta); // clamps to 3 … 70
    void AddFov(float delta);      // clamps to 0.1 … π/2
    // One wheel notch: forward (closer) multiplies the distance by WHEEL_NOTCH_KEEPS, backward divides it.
    void Zoom(bool closer);
    // The target's x and z are held inside these from the next update on (both ends included).
    void SetTargetBounds(float minX, float minZ, float maxX, float maxZ);
    // Look-at from eye to target; also keeps the view's right and forward axes.
    MATRIX ComputeView();
    MATRIX ComputeProjection() const;
    void ComputeFrustum(MATRIX view, MATRIX projection);
    // True when the box, given as its maximum and minimum corners (either first), lies wholly behind one
    // frustum plane; any other pair of opposite corners can give a wrong answer.
    bool CullBox(float x1, float y1, float z1, float x2, float y2, float z2) const;
    bool CullBox(const VECTOR3& first, const VECTOR3& second) const
    {
        return CullBox(first.x, first.y, first.z, second.x, second.y, second.z);
    }
    // Scrolling, keys, wheel, eye, ground following and the device transforms, for elapsed seconds.
    void Update(CAMERA_MOUSE& mouse, const INPUT& keys, const GROUND_HEIGHT& ground, float elapsed);

    DEVICE* device = nullptr;      // receives the transforms; not owned, may be null
    float edgeScrollFactor = 1.0f; // scales the speed of scrolling at a screen edge (the player's option)
    float yaw = 0.5f;              // radians, eye around the target in the ground plane
    float pitch = 0.5f;            // radians, eye above the ground plane
    float distance = 10.0f;        // eye to target, world units
    float fov = 0.7853982f;        // vertical field of view, radians
    VECTOR3 eye{50, 50, 50};       // recomputed each update
    VECTOR3 target;                // point looked at; inside targetBounds after each update once they are set
    std::optional<RECT_F> targetBounds; // the map's ground in world x and z; none: the target roams freely
    VECTOR3 right;                 // unit right axis of the last view matrix
    VECTOR3 forward;               // unit viewing direction of the last view matrix
    PLANE planes[6];               // FRUSTUM_PLANE order, normalised, normals pointing into the frustum
};
