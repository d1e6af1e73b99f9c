#include "players/placement_marks.h"

#include "objects/building.h"
#include "players/ground_overlay.h"

#include <algorithm>

namespace
{
constexpr COLOR FREE_MARK = 0x5000FF40;                                    // faint green
constexpr COLOR BLOCKED_MARK = (REFUSED_COLOUR & 0x00FFFFFF) | 0xC0000000; // nearly opaque
constexpr COLOR BLOCKED_RIM = 0xE0FFFFFF; // white: a blocked square shows on the preview's own colour too
constexpr float HALF_SQUARE = 0.42f;      // a gap between neighbouring squares shows the tiles apart
constexpr float HALF_INSIDE_RIM = 0.3f;
constexpr float LIFT = 0.05f; // above the ground the square lies on
} // namespace

std::vector<TILE_MARK> PlacementMarks(int32_t type, int32_t x, int32_t y, const TERRAIN& terrain)
{
    const BUILDING footprint(type, 0, true, x, y, nullptr, nullptr, false, nullptr);
    const TILE_RECT r = footprint.GetArea(2);
    std::vector<TILE_MARK> marks;
    for (int32_t ty = r.top; ty <= r.bottom; ++ty)
        for (int32_t tx = r.left; tx <= r.right; ++tx)
        {
            const MAP_TILE* t = terrain.GetTile(tx, ty);
            marks.push_back({{tx, ty}, !t || t->groundType != 0 || !t->walkable});
        }
    return marks;
}

void DrawPlacementMarks(DEVICE& device, const TERRAIN& terrain, const std::vector<TILE_MARK>& marks,
                        bool blocked)
{
    if (terrain.columns <= 0 || terrain.rows <= 0) return;
    std::vector<SCREEN_VERTEX> triangles;
    for (const TILE_MARK& mark : marks)
    {
        if (mark.blocked != blocked) continue;
        // A tile off the map is marked at the height of the nearest one on it.
        const MAP_TILE* on = terrain.GetTile(std::clamp(mark.tile.x, 0, terrain.columns - 1),
                                             std::clamp(mark.tile.y, 0, terrain.rows - 1));
        const float h = (on ? on->height : 0.0f) + LIFT;
        const float cx = float(mark.tile.x), cz = -float(mark.tile.y);
        auto square = [&](float half, COLOR colour)
        {
            const VECTOR3 corners[4] = {{cx - half, h, cz - half},
                                        {cx + half, h, cz - half},
                                        {cx + half, h, cz + half},
                                        {cx - half, h, cz + half}};
            AddGroundQuad(triangles, corners, colour);
        };
        square(HALF_SQUARE, blocked ? BLOCKED_RIM : FREE_MARK);
        if (blocked) square(HALF_INSIDE_RIM, BLOCKED_MARK);
    }
    DrawOnGround(device, triangles);
}
