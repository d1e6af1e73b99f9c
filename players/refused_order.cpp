#include "players/refused_order.h"

#include "platform/utility/line.h"
#include "players/ground_overlay.h"
#include "terrain/terrain.h"

#include <cmath>

namespace
{
// The cross stands facing the player at a fixed size, so that it reads as a cross at every slant of the
// view; one lying flat on the ground is squashed to a smear at the usual slant.
constexpr float ARM = 11.0f;                        // pixels from the middle to each bar's end, along x and y
constexpr float BAR_WIDTH = 5.0f, RIM_WIDTH = 8.0f; // pixels
constexpr COLOR RIM_COLOUR = 0xFF200020;

const MAPOBJECT* Find(const std::vector<std::unique_ptr<PLAYER>>& sides, OBJECT_ID id)
{
    if (id.side < 0 || size_t(id.side) >= sides.size() || !sides[size_t(id.side)]) return nullptr;
    return sides[size_t(id.side)]->FindObject(id.serial);
}

// The connected area of the tile, or −1 for ground nobody stands on and tiles off the map.
int32_t RegionOf(const TERRAIN& terrain, int32_t x, int32_t y)
{
    const MAP_TILE* tile = terrain.GetTile(x, y);
    return tile && tile->walkable ? tile->region : -1;
}

bool CanCarryOut(const TERRAIN& terrain, const COMMAND& command, const MAPOBJECT& unit,
                 const MAPOBJECT* target)
{
    const int32_t own = RegionOf(terrain, unit.tile.x, unit.tile.y);
    if (!target) return own >= 0 && own == RegionOf(terrain, command.tile.x, command.tile.y);
    const TILE_RECT reach = target->GetArea(unit.attackRange);
    if (unit.tile.x >= reach.left && unit.tile.x <= reach.right && unit.tile.y >= reach.top &&
        unit.tile.y <= reach.bottom)
        return true;
    const TILE_RECT around = target->GetArea(1);
    for (int32_t y = around.top; y <= around.bottom; ++y)
        for (int32_t x = around.left; x <= around.right; ++x)
            if (own >= 0 && RegionOf(terrain, x, y) == own) return true;
    return false;
}
} // namespace

bool OrderIsRefused(const COMMAND& command, const std::vector<std::unique_ptr<PLAYER>>& sides)
{
    if (command.kind != COMMAND_KIND::MOVE && command.kind != COMMAND_KIND::ATTACK) return false;
    if (command.side < 0 || size_t(command.side) >= sides.size() || !sides[size_t(command.side)])
        return false;
    const PLAYER& side = *sides[size_t(command.side)];
    if (!side.terrain) return false;
    const MAPOBJECT* target = nullptr;
    if (command.kind == COMMAND_KIND::ATTACK)
    {
        target = Find(sides, command.object);
        if (!target || target->dead) return false;
    }
    for (OBJECT_ID id : command.units)
        if (const MAPOBJECT* unit = Find(sides, id); unit && !unit->dead && !unit->isBuilding)
            if (CanCarryOut(*side.terrain, command, *unit, target)) return false;
    return true;
}

void REFUSAL_MARKER::Show(VECTOR3 at, INTERFACE_CLOCK::time_point now)
{
    point = at;
    shownAt = now;
    shown = true;
}

float REFUSAL_MARKER::Opacity(INTERFACE_CLOCK::time_point now) const
{
    if (!shown) return 0.0f;
    const float age = std::chrono::duration<float>(now - shownAt).count();
    if (age < 0.0f || age >= SHOWN + FADING) return 0.0f;
    return age <= SHOWN ? 1.0f : 1.0f - (age - SHOWN) / FADING;
}

void REFUSAL_MARKER::Draw(DEVICE& device, INTERFACE_CLOCK::time_point now) const
{
    const float opacity = Opacity(now);
    if (opacity <= 0.0f) return;
    const VECTOR3 p = Vec3Project(point, device.GetViewport(), device.GetTransform(MATRIX_SLOT::PROJECTION),
                                  device.GetTransform(MATRIX_SLOT::VIEW), MatrixIdentity());
    if (!(p.z >= 0.0f && p.z <= 1.0f)) return; // behind the camera or beyond its far plane
    const auto alpha = COLOR(std::lround(opacity * 255.0f)) << 24;
    LINE line(device);
    line.Begin();
    // A dark rim under the magenta, so that the cross shows on light ground and on dark alike.
    for (auto [width, colour] : {std::pair{RIM_WIDTH, (RIM_COLOUR & 0x00FFFFFF) | alpha},
                                 std::pair{BAR_WIDTH, (REFUSED_COLOUR & 0x00FFFFFF) | alpha}})
    {
        line.SetWidth(width);
        for (float sign : {1.0f, -1.0f})
        {
            const VECTOR2 bar[2] = {{p.x - ARM, p.y - ARM * sign}, {p.x + ARM, p.y + ARM * sign}};
            line.Draw(bar, 2, colour);
        }
    }
    line.End();
}
