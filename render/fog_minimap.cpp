#include "render/fog_minimap.h"

#include "core/trace_log.h"
#include "platform/image/texture_loader.h"

#include <algorithm>
#include <string>

constexpr COLOR WHITE = 0xFFFFFFFF;
constexpr uint32_t CLEAR_BOTH = CLEAR_TARGET | CLEAR_ZBUFFER;

RECT MiniMapDot(int32_t x, int32_t y, int32_t columns, int32_t rows)
{
    const int32_t px = int32_t(float(x) / float(columns) * float(FOG_SIZE));
    const int32_t py = int32_t(float(y) / float(rows) * float(FOG_SIZE));
    return {px - 1, py - 1, px + 2, py + 2};
}

bool ViewOutline(CAMERA& camera, int32_t columns, int32_t rows, float width, float height, VECTOR2 points[5])
{
    const MATRIX view = camera.ComputeView();
    const MATRIX projection = camera.ComputeProjection();
    // Rays a little inside the corners of the view, so the outline sits within what is on screen.
    const float a = projection[0][0] / projection[1][1] * 0.4f;
    const VECTOR3 corners[4] = {{-0.4f, a, 1}, {0.4f, a, 1}, {0.4f, -a, 1}, {-0.4f, -a, 1}};
    MATRIX inverse;
    if (!MatrixInverse(inverse, view)) return false;
    const VECTOR3 eye = Vec3TransformCoord({0, 0, 0}, inverse);
    const PLANE ground = PlaneFromPointNormal({0, 0, 0}, {0, 1, 0});
    for (int i = 0; i < 4; ++i)
    {
        const VECTOR3 along = Vec3Normalize(Vec3TransformNormal(corners[i], inverse)) * 1000.0f;
        VECTOR3 point;
        if (!PlaneIntersectLine(point, ground, eye, eye + along)) return false;
        if (PlaneDotCoord(camera.planes[PLANE_NEAR], point) < 0) return false;
        points[i] = {point.x / float(columns) * width, -point.z / float(rows) * height};
    }
    points[4] = points[0];
    return true;
}

void FOG_MINIMAP::Create(DEVICE* device_, SPRITE* sprite_, LINE* line_)
{
    device = device_, sprite = sprite_, line = line_;
    if (!device) return;
    auto target = [this](const char* name)
    {
        auto texture = device->CreateTexture(FOG_SIZE, FOG_SIZE, 1, USAGE::RENDERTARGET, FORMAT::A8R8G8B8);
        if (!texture) TRACE_LOG().Write((std::string("Failed to create texture: ") + name).c_str());
        return texture;
    };
    m_pVisibleTexture = target("m_pVisibleTexture");
    m_pVisitedTexture = target("m_pVisitedTexture");
    m_visitedShader.Load(device, "Media/shaders/vi.ps", false);
    m_fogShader.Load(device, "Media/shaders/Fo.ps", false);
    m_clearVisited = true;
    m_pMiniMap = target("m_pMiniMap");
    std::string error;
    m_pMiniMapFrame = LoadTexture(*device, "Media/textures/mi.dds", error);
    if (!m_pMiniMapFrame) TRACE_LOG().Write("Could not load minimap.dds");
    m_miniMapShader.Load(device, "Media/shaders/mi.ps", false);
    m_miniMapRect = MINIMAP_RECT;
}

void FOG_MINIMAP::Release()
{
    m_pVisibleTexture.reset();
    m_pVisitedTexture.reset();
    m_pMiniMap.reset();
    m_pMiniMapFrame.reset();
    m_visitedShader.Release();
    m_fogShader.Release();
    m_miniMapShader.Release();
}

void FOG_MINIMAP::DrawFog(const std::function<void()>& drawDiscs, TEXTURE* terrainFog, TEXTURE* lightMap)
{
    TEXTURE* const saved = device->GetRenderTarget();
    // Each disc texel counts twice, so overlapping discs saturate instead of averaging out.
    device->SetTextureStageState(0, STAGE_STATE::ALPHAARG1, TA_TEXTURE);
    device->SetTextureStageState(0, STAGE_STATE::ALPHAARG2, TA_TEXTURE);
    device->SetTextureStageState(0, STAGE_STATE::ALPHAOP, TOP_ADD);
    device->SetTextureStageState(0, STAGE_STATE::COLORARG1, TA_TEXTURE);
    device->SetTextureStageState(0, STAGE_STATE::COLORARG2, TA_TEXTURE);
    device->SetTextureStageState(0, STAGE_STATE::COLOROP, TOP_ADD);
    device->SetRenderState(RENDER_STATE::ZWRITEENABLE, 0);
    device->SetRenderState(RENDER_STATE::ALPHABLENDENABLE, 1);
    device->SetRenderState(RENDER_STATE::SRCBLEND, BLEND_SRCALPHA);
    device->SetRenderState(RENDER_STATE::DESTBLEND, BLEND_DESTALPHA);

    device->SetRenderTarget(m_pVisibleTexture.get());
    device->Clear(0, nullptr, CLEAR_BOTH, 0x00000000, 1.0f, 0);
    device->BeginScene();
    drawDiscs();
    device->EndScene();

    device->SetRenderState(RENDER_STATE::ZWRITEENABLE, 1);
    device->SetRenderState(RENDER_STATE::ALPHABLENDENABLE, 0);
    device->SetTextureStageState(0, STAGE_STATE::ALPHAOP, TOP_SELECTARG1);
    device->SetTextureStageState(0, STAGE_STATE::COLOROP, TOP_SELECTARG1);

    // One full-target quad through a pixel shader, which sees the three fog inputs on its samplers.
    auto compose = [this](SHADER& shader)
    {
        sprite->Begin(0);
        shader.Activate();
        const VECTOR3 origin{0, 0, 0};
        sprite->Draw(m_pVisibleTexture.get(), nullptr, nullptr, &origin, WHITE);
        sprite->End();
        shader.Deactivate();
    };

    device->SetRenderTarget(m_pVisitedTexture.get());
    if (m_clearVisited)
    {
        device->Clear(0, nullptr, CLEAR_BOTH, 0x00000000, 1.0f, 0);
        m_clearVisited = false;
    }
    device->BeginScene();
    device->SetTexture(0, m_pVisibleTexture.get());
    device->SetTexture(1, m_pVisitedTexture.get());
    if (sprite) compose(m_visitedShader);
    device->EndScene();

    if (terrainFog)
    {
        device->SetRenderTarget(terrainFog);
        device->Clear(0, nullptr, CLEAR_BOTH, 0x00000000, 1.0f, 0);
        device->BeginScene();
        device->SetTexture(0, m_pVisibleTexture.get());
        device->SetTexture(1, m_pVisitedTexture.get());
        device->SetTexture(2, lightMap);
        if (sprite) compose(m_fogShader);
        device->EndScene();
    }
    device->SetRenderTarget(saved);
}

bool FOG_MINIMAP::DrawMiniMapPicture(TEXTURE* landscape, TEXTURE* terrainFog)
{
    if (!device || !m_pMiniMap) return false;
    savedTarget = device->GetRenderTarget();
    device->SetRenderTarget(m_pMiniMap.get());
    device->Clear(0, nullptr, CLEAR_BOTH, 0x00000000, 1.0f, 0);
    device->BeginScene();
    device->SetTexture(0, landscape);
    device->SetTexture(1, terrainFog);
    if (sprite)
    {
        sprite->Begin(0);
        m_miniMapShader.Activate();
        const VECTOR3 origin{0, 0, 0};
        sprite->Draw(landscape, nullptr, nullptr, &origin, WHITE);
        sprite->End();
        m_miniMapShader.Deactivate();
    }
    device->EndScene();
    return true;
}

void FOG_MINIMAP::DrawDots(const std::vector<RECT>& dots, COLOR_VALUE colour)
{
    if (dots.empty()) return;
    auto channel = [](float value) { return COLOR(uint8_t(int32_t(value * 255.0f))); };
    const COLOR color = 0xFF000000 | channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
    device->Clear(uint32_t(dots.size()), dots.data(), CLEAR_BOTH, color, 1.0f, 0);
}

void FOG_MINIMAP::RenderMiniMap(RECT rect, MOUSE& mouse, CAMERA& camera, int32_t columns, int32_t rows,
                                const std::function<VECTOR3(int32_t, int32_t)>& tileToWorld)
{
    if (!device) return;
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0 || columns <= 0 || rows <= 0) return;

    if (sprite)
    {
        const float sx = float(width) * 0.00390625f, sy = float(height) * 0.00390625f;
        sprite->SetTransform(MatrixScaling(sx, sy, 1));
        sprite->Begin(0);
        const VECTOR3 at{float(rect.left) / sx, float(rect.top) / sy, 0};
        sprite->Draw(m_pMiniMap.get(), nullptr, nullptr, &at, WHITE);
        sprite->End();
        sprite->SetTransform(MatrixIdentity());
    }

    // No click delay: holding the button on the minimap drags the view along. The bottom and right edges
    // count as inside, and land on the last tile rather than one past the map.
    if (mouse.Clicked(rect.left, rect.top, rect.right, rect.bottom))
    {
        const int32_t tileX = int32_t(float(mouse.x - rect.left) / float(width) * float(columns));
        const int32_t tileY = int32_t(float(mouse.y - rect.top) / float(height) * float(rows));
        camera.target = tileToWorld(std::min(tileX, columns - 1), std::min(tileY, rows - 1));
    }

    VECTOR2 outline[5];
    if (ViewOutline(camera, columns, rows, float(width), float(height), outline) && line)
    {
        const VIEWPORT screen = device->GetViewport();
        device->SetViewport(
            {uint32_t(rect.left), uint32_t(rect.top), uint32_t(width), uint32_t(height), 0, 1});
        line->SetWidth(1.0f);
        line->SetAntialias(true);
        line->Begin();
        line->Draw(outline, 5, VIEW_OUTLINE_COLOR);
        line->End();
        device->SetViewport(screen);
    }

    if (sprite)
    {
        const VECTOR3 at{float(device->GetViewport().width) - float(FOG_SIZE), 0, 0};
        sprite->Begin(SPRITE_ALPHABLEND);
        sprite->Draw(m_pMiniMapFrame.get(), nullptr, nullptr, &at, WHITE);
        sprite->End();
    }
}
