// FOG_MINIMAP: the fog of war and the minimap, drawn into 256 × 256 render targets that each cover the
// whole map. Every match frame three passes on the graphics card paint what the human side sees now (its
// objects' sight discs), merge it into what it has ever seen, and compose the terrain's fog texture from
// both and the sun's light map. Whenever the terrain's fog grids change the minimap is redrawn: the
// landscape picture darkened by that fog, with a 3 × 3 dot in its side's colour for every unit seen now
// and every explored tile under a building. It is shown at the top right each frame with the ground area
// the camera sees outlined on it, and a click on it moves the camera there.
//
// The terrain, the objects and the sides are known only through templates, so the render library needs
// none of their definitions: the ground has `SetTopDownCamera`, `TileToWorld`, `columns`, `rows`, the
// `explored` and `visibleNow` grids and the `m_pFogOfWarTexture`, `m_pLandScape` and `lightMap` textures;
// an object has `DrawSightDisc`, `dead`, `isBuilding`, `tile` and `GetArea`; a side has `objects` and
// `colour`. Lists hold plain, unique or shared pointers; null entries are skipped.
#pragma once

#include "platform/device.h"
#include "platform/math.h"
#include "platform/utility/line.h"
#include "platform/utility/sprite.h"
#include "render/camera.h"
#include "render/mouse.h"
#include "render/shader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

constexpr int32_t FOG_SIZE = 256;                // pixels along each side of every fog and minimap target
constexpr RECT MINIMAP_RECT{611, 9, 791, 189};   // where the minimap is shown on the back buffer
constexpr COLOR VIEW_OUTLINE_COLOR = 0x44FFFFFF; // translucent, so the dots show through

// The minimap pixels of tile (x, y)'s dot on a map of columns × rows: 3 × 3, right and bottom exclusive.
RECT MiniMapDot(int32_t x, int32_t y, int32_t columns, int32_t rows);

// The ground the camera sees, as four corner points in pixels from the top-left of a width × height
// minimap of a columns × rows map, then the first again to close it; false when a corner ray runs parallel
// to the ground or meets it behind the near plane (the camera's planes must be current).
bool ViewOutline(CAMERA& camera, int32_t columns, int32_t rows, float width, float height, VECTOR2 points[5]);

class FOG_MINIMAP
{
  public:
    // Creates the targets and loads the shaders and the frame; each failure is logged and leaves that
    // piece out. The sprite and line drawers are the application's, shared with the rest of the screen.
    void Create(DEVICE* device, SPRITE* sprite, LINE* line);
    void Release();

    // The three fog passes for this frame; human is the human side's object list, null when there is none.
    template <class GROUND, class OBJECTS> void UpdateFog(GROUND& ground, const OBJECTS* human);
    // The minimap picture and every side's dots, from the ground's current fog grids.
    template <class GROUND, class SIDES> void RedrawMiniMap(const GROUND& ground, const SIDES& sides);
    // Shows the minimap in rect, moves the camera target to the tile clicked, outlines the view.
    template <class GROUND> void RenderMiniMap(RECT rect, MOUSE& mouse, CAMERA& camera, const GROUND& ground)
    {
        RenderMiniMap(rect, mouse, camera, ground.columns, ground.rows,
                      [&ground](int32_t x, int32_t y) { return ground.TileToWorld(x, y); });
    }

    DEVICE* device = nullptr;                   // not owned; null draws nothing
    SPRITE* sprite = nullptr;                   // the shared sprite drawer; not owned
    LINE* line = nullptr;                       // the shared line drawer, for the view outline; not owned
    std::unique_ptr<TEXTURE> m_pVisibleTexture; // what the human side sees now
    std::unique_ptr<TEXTURE> m_pVisitedTexture; // what it has ever seen
    std::unique_ptr<TEXTURE> m_pMiniMap;        // the minimap picture with its dots
    std::unique_ptr<TEXTURE> m_pMiniMapFrame;   // "Media/textures/mi.dds", drawn over the minimap
    SHADER m_visitedShader;                     // "Media/shaders/vi.ps": visible joins visited
    SHADER m_fogShader;                         // "Media/shaders/Fo.ps": the terrain's fog
    SHADER m_miniMapShader;                     // "Media/shaders/mi.ps": landscape darkened by the fog
    bool m_clearVisited = true;                 // the next fog update starts the explored area afresh
    RECT m_miniMapRect = MINIMAP_RECT;          // where RenderMiniMap is asked to draw

  private:
    // The passes after the top-down camera is set; drawDiscs paints the sight discs into the visible target.
    void DrawFog(const std::function<void()>& drawDiscs, TEXTURE* terrainFog, TEXTURE* lightMap);
    // The landscape darkened by the fog into the minimap; false (and nothing drawn) without the target.
    bool DrawMiniMapPicture(TEXTURE* landscape, TEXTURE* terrainFog);
    // One side's dots in one clear, on the minimap target.
    void DrawDots(const std::vector<RECT>& dots, COLOR_VALUE colour);
    void RenderMiniMap(RECT rect, MOUSE& mouse, CAMERA& camera, int32_t columns, int32_t rows,
                       const std::function<VECTOR3(int32_t, int32_t)>& tileToWorld);

    TEXTURE* savedTarget = nullptr; // the target to go back to once the minimap is redrawn
};

template <class GROUND, class OBJECTS> void FOG_MINIMAP::UpdateFog(GROUND& ground, const OBJECTS* human)
{
    if (!device || !m_pVisibleTexture || !m_pVisitedTexture) return;
    // A platform failure ends the fog for this frame only; the terrain keeps last frame's fog.
    try
    {
        ground.SetTopDownCamera();
        DrawFog(
            [human]
            {
                if (!human) return;
                for (const auto& object : *human)
                    if (object) object->DrawSightDisc();
            },
            ground.m_pFogOfWarTexture.get(), ground.lightMap.get());
    }
    catch (...)
    {
    }
}

template <class GROUND, class SIDES> void FOG_MINIMAP::RedrawMiniMap(const GROUND& ground, const SIDES& sides)
{
    if (!DrawMiniMapPicture(ground.m_pLandScape.get(), ground.m_pFogOfWarTexture.get())) return;
    auto seen = [&ground](const std::vector<uint8_t>& grid, int32_t x, int32_t y)
    {
        return x >= 0 && y >= 0 && x < ground.columns && y < ground.rows &&
               size_t(x + y * ground.columns) < grid.size() && grid[size_t(x + y * ground.columns)] != 0;
    };
    std::vector<RECT> dots;
    for (const auto& side : sides)
    {
        if (!side) continue;
        dots.clear();
        for (const auto& object : side->objects)
        {
            if (!object || object->dead) continue;
            if (object->isBuilding)
            {
                const auto area = object->GetArea(0);
                for (int32_t y = area.top; y <= area.bottom; ++y)
                    for (int32_t x = area.left; x <= area.right; ++x)
                        if (seen(ground.explored, x, y))
                            dots.push_back(MiniMapDot(x, y, ground.columns, ground.rows));
            }
            else if (seen(ground.visibleNow, object->tile.x, object->tile.y))
                dots.push_back(MiniMapDot(object->tile.x, object->tile.y, ground.columns, ground.rows));
        }
        DrawDots(dots, side->colour);
    }
    device->SetRenderTarget(savedTarget);
}
