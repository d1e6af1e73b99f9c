// MOUSE: the player's pointer. It reads the relative mouse through the input interface once a frame, keeps
// its own cursor inside the screen, answers the button, wheel and rectangle questions of the menu and the
// interface, and finds the map tile under the cursor by casting a ray into the ground patches. It draws the
// cursor as a 20 × 20 cell of its sprite sheet and marks the picked ground point with a small sphere.
//
// A click is not an edge: a button reads as held in every frame until whoever acts on it starts the click
// delay, during which the buttons and the wheel read as idle. The ground is known only through a template:
// anything with `patches` (each with `boxMax`, `boxMin`, `mesh`, `x0`, `y0`, `x1`) and `TileToWorld` can
// be picked from, so the render library needs no terrain definition.
#pragma once

#include "platform/clock.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/utility/sprite.h"
#include "platform/utility/trimesh.h"
#include "render/camera.h"
#include "render/ray.h"

#include <cstdint>
#include <functional>
#include <memory>

// Source cells of the cursor sheet "Media/cursor/cs.dds", by cursorImage.
constexpr RECT CURSOR_CELLS[] = {
    {0, 0, 20, 20}, {0, 20, 20, 40}, {20, 20, 40, 40}, {0, 40, 20, 60}, {20, 40, 40, 60}};

// A grid vertex of a patch, counted from the patch's first column and row.
struct GRID_CORNER
{
    int32_t column = 0, row = 0;
    bool operator==(const GRID_CORNER&) const = default;
};

// The corner of its cell nearest to a hit on face (u, v as the mesh ray test gives them) of a patch grid
// with width cells a row. Even faces span the cell's corners (0, 0), (1, 0), (0, 1), odd faces (0, 1),
// (1, 0), (1, 1). Near the diagonal the snap goes by the triangle the ray met, not by distance alone.
GRID_CORNER SnapToCorner(uint32_t face, float u, float v, int32_t width);

class MOUSE final : public CAMERA_MOUSE
{
  public:
    MOUSE();
    ~MOUSE();
    MOUSE(const MOUSE&) = delete;
    MOUSE& operator=(const MOUSE&) = delete;

    // Loads the cursor sheet, takes the mouse, bounds the cursor by the device viewport and centres it.
    void Init(DEVICE* device, INPUT* input);
    // Reads the device and moves the cursor (the menu: no picking).
    void Update() { Move(); }
    // Reads the device, moves the cursor and picks the tile under it.
    template <class GROUND> void Update(const GROUND& ground)
    {
        if (Move()) Pick(ground);
    }

    bool LeftDown() const;
    bool RightDown() const;
    bool WheelForward() override;
    bool WheelBackward() override;
    // Is the cursor within the rectangle, every edge included?
    bool IsInside(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    bool Clicked(int32_t left, int32_t top, int32_t right, int32_t bottom) const
    {
        return LeftDown() && IsInside(left, top, right, bottom);
    }
    void SetClickDelay(uint32_t milliseconds)
    {
        clickDelayStart = tickCount();
        clickDelayLength = milliseconds;
    }

    // World-space ray through the cursor under the device's current transforms.
    RAY ComputeRay() const;
    // The nearest patch hit sets tileX, tileY and groundPoint; a miss keeps them.
    template <class GROUND> void Pick(const GROUND& ground);
    // Marker sphere at the ground point under the current transforms; drawn with the world, before the
    // interface, so that the panel and the minimap cover it and no other screen shows it.
    void DrawGroundMarker();
    // The cursor itself, over everything.
    void DrawCursor();

    int32_t CursorX() const override { return x; }
    int32_t CursorY() const override { return y; }
    RECT ScreenBounds() const override { return screenRect; }

    int32_t x = 0, y = 0;         // cursor in back-buffer pixels; may reach right and bottom themselves
    float speed = 1.5f;           // cursor pixels per unit of device motion
    int32_t cursorImage = 0;      // cell of the sheet to draw, 0 … 4; set by callers
    int32_t tileX = 0, tileY = 0; // tile under the cursor at the last pick that hit
    VECTOR3 groundPoint;          // world position of that tile
    DEVICE* device = nullptr;     // not owned; null draws and picks nothing
    INPUT* input = nullptr;       // not owned; null reads as a lost mouse
    MOUSE_STATE state;            // as read in the last update
    std::unique_ptr<TEXTURE> cursorTexture;          // the sheet; null when it did not load
    std::unique_ptr<TRIMESH> markerMesh;             // sphere of radius 0.2 marking groundPoint
    std::unique_ptr<SPRITE> sprite;                  // the cursor's own sprite drawer
    MATERIAL markerMaterial;                         // yellow, glowing
    RECT screenRect;                                 // cursor bounds: the device viewport
    std::function<uint32_t()> tickCount = TickCount; // the millisecond tick the click delay runs on
    uint32_t clickDelayStart = 0;                    // tick count when the running click delay began
    uint32_t clickDelayLength = 0; // its milliseconds; 0 when none runs, so buttons and wheel read live

  private:
    // Reads the device and moves the cursor; false (nothing moved) while the mouse is lost.
    bool Move();
    // Elapsed ticks as an unsigned difference hold across the tick count's wrap every 49.7 days; an ended
    // delay is cleared in every update, so an old start can never read as a delay again, and a delay
    // measures from its own start whichever clock the tick count is read from.
    bool Delayed() const { return tickCount() - clickDelayStart < clickDelayLength; }
};

template <class GROUND> void MOUSE::Pick(const GROUND& ground)
{
    if (!device) return;
    device->SetTransform(MATRIX_SLOT::WORLD, MatrixIdentity());
    const RAY ray = ComputeRay();
    float best = 10000.0f;
    for (const auto& patch : ground.patches)
    {
        if (!patch || !patch->mesh || patch->x1 <= patch->x0) continue;
        if (ray.DistanceToBox(patch->boxMax, patch->boxMin) <= 0) continue;
        MESH_HIT hit;
        if (!patch->mesh->Intersect(ray.origin, ray.direction, hit) || hit.distance >= best) continue;
        best = hit.distance;
        const GRID_CORNER corner = SnapToCorner(hit.faceIndex, hit.u, hit.v, patch->x1 - patch->x0);
        tileX = patch->x0 + corner.column;
        tileY = patch->y0 + corner.row;
        groundPoint = ground.TileToWorld(tileX, tileY);
    }
}
