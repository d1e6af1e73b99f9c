/*
 * Gathers the bars of all sides as rectangles sorted by colour, then fills each colour with a
 * single Clear, so bars need neither textures nor shaders. For each object DrawHealthBars decides
 * which bars it carries, drops it if the camera culls its box, projects a point just above that
 * box and lets AddBar append a black back and a coloured part. The batches are filled in list
 * order, so the black one must stay first or it would cover the colours.
 */
#include "players/health_bars.h"

#include "terrain/terrain.h"

#include <algorithm>

namespace
{
constexpr COLOR BAR_BACK = 0xFF000000, BAR_GREEN = 0xFF30D030, BAR_YELLOW = 0xFFE0D020, BAR_RED = 0xFFE02020;
constexpr COLOR TRAINING_BLUE = 0xFF40A0FF;
constexpr int32_t UNIT_BAR_WIDTH = 24, BUILDING_BAR_WIDTH = 48, BAR_HEIGHT = 4;
constexpr float ABOVE_BOX = 0.3f; // world units between the top of the box and the bar

// The bars of one colour, cleared in one call.
struct BAR_BATCH
{
    COLOR colour;
    std::vector<RECT> rects;
};

// An enemy building stays drawn where it was once explored, but its hit points are news only where the
// human side sees it now.
bool SeenNow(const MAPOBJECT& object)
{
    const TERRAIN* terrain = object.terrain;
    // The sight map is indexed like the tiles; while its size differs from theirs nothing counts
    // as seen, which also keeps the index below within it.
    if (!terrain || terrain->visibleNow.size() != terrain->tiles.size()) return false;
    const TILE_RECT area = object.GetArea(0);
    // The area's right and bottom tiles belong to it, and a single tile in sight is enough.
    for (int32_t y = area.top; y <= area.bottom; ++y)
        for (int32_t x = area.left; x <= area.right; ++x)
            if (terrain->IsInside(x, y) &&
                terrain->visibleNow[size_t(x) + size_t(y) * size_t(terrain->columns)])
                return true;
    return false;
}

void AddBar(std::vector<BAR_BATCH>& batches, int32_t x, int32_t y, int32_t width, float share, COLOR colour)
{
    const int32_t left = x - width / 2;
    // Batch 0 is the black back, one pixel larger on each side: a 24 pixel bar centred on x = 100
    // runs from 88 to 112 and its back from 87 to 113.
    batches[0].rects.push_back({left - 1, y - 1, left + width + 1, y + BAR_HEIGHT + 1});
    // Rounded to the nearest pixel, but anything above zero keeps one: a share of 0.01 on 24
    // pixels rounds to 0 and is raised to 1. A share above 1 stops at the full width.
    const int32_t filled = std::clamp(int32_t(float(width) * share + 0.5f), share > 0 ? 1 : 0, width);
    for (BAR_BATCH& batch : batches)
        if (batch.colour == colour) batch.rects.push_back({left, y, left + filled, y + BAR_HEIGHT});
}
} // namespace

HEALTH_BARS NextHealthBars(HEALTH_BARS bars)
{
    switch (bars)
    {
    case HEALTH_BARS::SELECTED:
        return HEALTH_BARS::DAMAGED;
    case HEALTH_BARS::DAMAGED:
        return HEALTH_BARS::ALL;
    case HEALTH_BARS::ALL:
        break;
    }
    return HEALTH_BARS::SELECTED;
}

bool ShowsHealthBar(HEALTH_BARS bars, const MAPOBJECT& object, int32_t humanTeam)
{
    if (object.dead || !object.visible || object.maxHitPoints <= 0) return false;
    // Only enemy buildings need this test; for everything else the visible flag checked above is
    // enough.
    if (object.team != humanTeam && object.isBuilding && !SeenNow(object)) return false;
    switch (bars)
    {
    case HEALTH_BARS::SELECTED:
        return object.selected;
    case HEALTH_BARS::DAMAGED:
        return object.selected || object.hitPoints < object.maxHitPoints;
    case HEALTH_BARS::ALL:
        return true;
    }
    return false;
}

COLOR HealthBarColour(float share)
{
    // Both limits are exclusive: 60 of 100 hit points is already yellow and 30 of 100 already red.
    return share > 0.6f ? BAR_GREEN : share > 0.3f ? BAR_YELLOW : BAR_RED;
}

float TrainingShare(const BUILDING& building)
{
    // A training time of zero is caught here, before it would be divided by.
    if (!building.training || building.dead || building.trainTime <= 0) return 0;
    return std::clamp(building.trainElapsed / building.trainTime, 0.0f, 1.0f);
}

void DrawHealthBars(DEVICE& device, const CAMERA& camera, const std::vector<std::unique_ptr<PLAYER>>& sides,
                    int32_t humanTeam, HEALTH_BARS bars)
{
    // Every colour handed to AddBar needs an entry here; for one without, only the black back
    // would be drawn.
    std::vector<BAR_BATCH> batches = {
        {BAR_BACK, {}}, {BAR_GREEN, {}}, {BAR_YELLOW, {}}, {BAR_RED, {}}, {TRAINING_BLUE, {}}};
    const VIEWPORT viewport = device.GetViewport();
    const MATRIX projection = device.GetTransform(MATRIX_SLOT::PROJECTION);
    const MATRIX view = device.GetTransform(MATRIX_SLOT::VIEW);
    for (const auto& side : sides)
    {
        if (!side) continue;
        for (const auto& object : side->objects)
        {
            const BUILDING* training = object->isBuilding && object->team == humanTeam
                                           ? static_cast<const BUILDING*>(object.get())
                                           : nullptr;
            if (training && (!training->training || training->dead || !training->visible)) training = nullptr;
            const bool health = ShowsHealthBar(bars, *object, humanTeam);
            if (!health && !training) continue;
            const BOX box = object->GetBoundingBox();
            if (camera.CullBox(box.boxMax, box.boxMin)) continue;
            const VECTOR3 top{object->worldPos.x, box.boxMax.y + ABOVE_BOX, object->worldPos.z};
            // The point is already in world coordinates, hence the identity as world matrix.
            const VECTOR3 p = Vec3Project(top, viewport, projection, view, MatrixIdentity());
            if (p.z < 0 || p.z > 1) continue; // behind the eye or past the far plane
            const int32_t x = int32_t(p.x), y = int32_t(p.y) - BAR_HEIGHT;
            const int32_t width = object->isBuilding ? BUILDING_BAR_WIDTH : UNIT_BAR_WIDTH;
            // Computed even when only the training bar is drawn, so the maximum is raised to at
            // least 1 to keep the division defined.
            const float share = float(object->hitPoints) / float(std::max(object->maxHitPoints, 1));
            if (health) AddBar(batches, x, y, width, share, HealthBarColour(share));
            // Six pixels lower, the training bar's back begins at y + 5, exactly where the health
            // bar's back ends, so the two touch without overlapping.
            if (training)
                AddBar(batches, x, y + BAR_HEIGHT + 2, width, TrainingShare(*training), TRAINING_BLUE);
        }
    }
    for (const BAR_BATCH& batch : batches)
        if (!batch.rects.empty())
            device.Clear(uint32_t(batch.rects.size()), batch.rects.data(), CLEAR_TARGET, batch.colour, 1.0f,
                         0);
}
