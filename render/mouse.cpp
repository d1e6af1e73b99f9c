#include "render/mouse.h"

#include "core/trace_log.h"
#include "platform/image/texture_loader.h"
#include "platform/utility/sphere.h"

#include <exception>
#include <string>

MOUSE::MOUSE()
{
    // No light is ever switched on, so a lit surface shows only its emissive part: the marker glows in the
    // yellow of its diffuse colour.
    markerMaterial.diffuse = markerMaterial.emissive = {1, 1, 0, 1};
    markerMaterial.ambient = markerMaterial.specular = {0, 0, 0, 1};
}

MOUSE::~MOUSE() = default;

void MOUSE::Init(DEVICE* device_, INPUT* input_)
{
    // A platform failure here leaves the rest unset: the game goes on with a cursor that does not move, and
    // the trace log says why. A missing or unreadable cursor picture is no failure: it is drawn without.
    try
    {
        device = device_;
        input = input_;
        if (device)
        {
            std::string error;
            cursorTexture = LoadTexture(*device, "Media/cursor/cs.dds", error);
            sprite = std::make_unique<SPRITE>(*device);
        }
        if (input && input->AcquireMouse()) input->ShowSystemCursor(false);
        const VIEWPORT view =
            device ? device->GetViewport() : VIEWPORT{0, 0, BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT};
        screenRect = {int32_t(view.x), int32_t(view.y), int32_t(view.x + view.width),
                      int32_t(view.y + view.height)};
        x = int32_t(view.x + view.width / 2);
        y = int32_t(view.y + view.height / 2);
        markerMesh = CreateSphere(device, 0.2f, 5, 5);
    }
    catch (const std::exception& failure)
    {
        TRACE_LOG().Write((std::string("Mouse set-up failed: ") + failure.what()).c_str());
    }
}

bool MOUSE::Move()
{
    if (!Delayed()) clickDelayLength = 0;
    state = MOUSE_STATE{};
    if (!input || !input->ReadMouse(state))
    {
        // Lost with the focus: take it back when the window has it again, and keep the cursor still.
        if (input && input->AcquireMouse()) input->ShowSystemCursor(false);
        return false;
    }
    x += int32_t(float(state.dx) * speed);
    y += int32_t(float(state.dy) * speed);
    if (x < screenRect.left) x = screenRect.left;
    if (y < screenRect.top) y = screenRect.top;
    if (x > screenRect.right) x = screenRect.right;
    if (y > screenRect.bottom) y = screenRect.bottom;
    return true;
}

bool MOUSE::LeftDown() const
{
    return !Delayed() && state.buttons[0] != 0;
}
bool MOUSE::RightDown() const
{
    return !Delayed() && state.buttons[1] != 0;
}
bool MOUSE::WheelForward()
{
    return !Delayed() && state.wheel > 0;
}
bool MOUSE::WheelBackward()
{
    return !Delayed() && state.wheel < 0;
}

bool MOUSE::IsInside(int32_t left, int32_t top, int32_t right, int32_t bottom) const
{
    return left <= x && x <= right && top <= y && y <= bottom;
}

RAY MOUSE::ComputeRay() const
{
    RAY ray;
    if (!device) return ray;
    const MATRIX projection = device->GetTransform(MATRIX_SLOT::PROJECTION);
    const MATRIX view = device->GetTransform(MATRIX_SLOT::VIEW);
    const MATRIX world = device->GetTransform(MATRIX_SLOT::WORLD);
    const float vx = (2.0f * float(x) / float(screenRect.right - screenRect.left) - 1.0f) / projection[0][0];
    const float vy = (-2.0f * float(y) / float(screenRect.bottom - screenRect.top) + 1.0f) / projection[1][1];
    MATRIX inverse;
    if (!MatrixInverse(inverse, MatrixMultiply(world, view))) return ray;
    ray.origin = Vec3TransformCoord({0, 0, 0}, inverse);
    ray.direction = Vec3Normalize(Vec3TransformNormal({vx, vy, 1}, inverse));
    return ray;
}

GRID_CORNER SnapToCorner(uint32_t face, float u, float v, int32_t width)
{
    const int32_t cell = int32_t(face / 2);
    GRID_CORNER corner{cell % width, cell / width};
    if (face % 2 == 0)
    {
        if (u > 0.5f)
            ++corner.column;
        else if (v > 0.5f)
            ++corner.row;
    }
    else if (u + v < 0.5f)
        ++corner.row;
    else
    {
        ++corner.column;
        if (u <= 0.5f) ++corner.row;
    }
    return corner;
}

void MOUSE::DrawGroundMarker()
{
    if (!device) return;
    device->SetTransform(MATRIX_SLOT::WORLD, MatrixTranslation(groundPoint.x, groundPoint.y, groundPoint.z));
    device->SetMaterial(markerMaterial);
    device->SetTexture(0, nullptr);
    // The effects and the interface leave lighting off, which would show the sphere in plain white.
    const uint32_t lighting = device->GetRenderState(RENDER_STATE::LIGHTING);
    device->SetRenderState(RENDER_STATE::LIGHTING, 1);
    if (markerMesh) markerMesh->DrawSubset(0);
    device->SetRenderState(RENDER_STATE::LIGHTING, lighting);
}

void MOUSE::DrawCursor()
{
    if (!cursorTexture || !sprite) return;
    const int32_t cell = cursorImage >= 0 && cursorImage < int32_t(std::size(CURSOR_CELLS)) ? cursorImage : 0;
    const VECTOR3 position{float(x), float(y), 0};
    sprite->Begin(SPRITE_ALPHABLEND);
    sprite->Draw(cursorTexture.get(), &CURSOR_CELLS[cell], nullptr, &position, 0xFFFFFFFF);
    sprite->End();
}
