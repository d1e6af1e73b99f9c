/*
 * Draws plain coloured triangles on the ground with the screen drawing state but the camera's
 * matrices. Callers gather vertices with AddGroundQuad and hand them over in one DrawOnGround
 * call.
 */
#include "players/ground_overlay.h"

void DrawOnGround(DEVICE& device, const std::vector<SCREEN_VERTEX>& triangles)
{
    if (triangles.size() < 3) return;
    // Read before SetScreenState and set again after it, so the marks go through the camera
    // whatever matrices that state brings.
    const MATRIX view = device.GetTransform(MATRIX_SLOT::VIEW);
    const MATRIX projection = device.GetTransform(MATRIX_SLOT::PROJECTION);
    SAVED_SCREEN_STATE saved(device);
    SHADER_OBJECT* pixelShader = device.GetPixelShader();
    SetScreenState(device, true);
    device.SetPixelShader(nullptr);
    device.SetTexture(0, nullptr);
    device.SetTransform(MATRIX_SLOT::VIEW, view);
    device.SetTransform(MATRIX_SLOT::PROJECTION, projection);
    device.DrawPrimitiveUP(PRIMITIVE::TRIANGLELIST, uint32_t(triangles.size() / 3), triangles.data(),
                           sizeof(SCREEN_VERTEX));
    device.SetPixelShader(pixelShader);
}

void AddGroundQuad(std::vector<SCREEN_VERTEX>& triangles, const VECTOR3 (&c)[4], COLOR colour)
{
    auto vertex = [colour](const VECTOR3& p) { return SCREEN_VERTEX{p.x, p.y, p.z, colour}; };
    // The halves 0 1 2 and 0 2 3 share the diagonal from corner 0 to corner 2; corners given out
    // of order round the quad would make them overlap.
    triangles.insert(triangles.end(),
                     {vertex(c[0]), vertex(c[1]), vertex(c[2]), vertex(c[0]), vertex(c[2]), vertex(c[3])});
}
