// A mouse for the human control's tests: the cursor, the picked tile and the buttons are set by the test,
// and the ray is made from the device's transforms as the game's mouse makes it, so a test puts the cursor
// on an object by projecting the object's position.
#pragma once

#include "players/human_control.h"

// Buttons and a click delay that lasts until the test lets a frame pass with Wait.
class STAND_IN_MOUSE : public CONTROL_MOUSE
{
  public:
    explicit STAND_IN_MOUSE(DEVICE& device) : device(device) {}

    int32_t CursorX() const override { return x; }
    int32_t CursorY() const override { return y; }
    int32_t TileX() const override { return tileX; }
    int32_t TileY() const override { return tileY; }
    bool LeftDown() override { return left && !delayed; }
    bool RightDown() override { return right && !delayed; }
    bool IsInside(int32_t l, int32_t t, int32_t r, int32_t b) const override
    {
        return l <= x && x <= r && t <= y && y <= b;
    }
    bool Clicked(int32_t l, int32_t t, int32_t r, int32_t b) override
    {
        return LeftDown() && IsInside(l, t, r, b);
    }
    void SetClickDelay(uint32_t) override { delayed = true; }
    // Through the cursor on an 800 × 600 screen, from the device's projection, view and world.
    RAY ComputeRay() override
    {
        MATRIX p = device.GetTransform(MATRIX_SLOT::PROJECTION);
        VECTOR3 v{(2.0f * x / 800 - 1) / p[0][0], (-2.0f * y / 600 + 1) / p[1][1], 1};
        MATRIX inverse;
        MatrixInverse(inverse, MatrixMultiply(device.GetTransform(MATRIX_SLOT::WORLD),
                                              device.GetTransform(MATRIX_SLOT::VIEW)));
        return {Vec3TransformCoord({0, 0, 0}, inverse), Vec3Normalize(Vec3TransformNormal(v, inverse))};
    }
    void Wait() { delayed = false; } // the delay has run out
    void Release() { left = right = false; }

    DEVICE& device;
    int32_t x = 400, y = 300, tileX = 0, tileY = 0;
    bool left = false, right = false, delayed = false;
};
