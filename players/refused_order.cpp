#include "players/refused_order.h"

#include "players/ground_overlay.h"
#include "terrain/terrain.h"

#include <cmath>

namespace
{
constexpr float ARM_LENGTH = 1.3f, ARM_WIDTH = 0.22f; // of each bar of the cross, in tiles
constexpr float LIFT = 0.15f;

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
    const COLOR colour = (REFUSED_COLOUR & 0x00FFFFFF) | COLOR(std::lround(opacity * 255.0f)) << 24;
    std::vector<SCREEN_VERTEX> triangles;
    const float y = point.y + LIFT;
    // Two bars across each other along the diagonals.
    for (float sign : {1.0f, -1.0f})
    {
        const float ax = ARM_LENGTH * 0.7071f, az = ARM_LENGTH * 0.7071f * sign;
        const float wx = -ARM_WIDTH * 0.7071f * sign, wz = ARM_WIDTH * 0.7071f;
        const VECTOR3 bar[4] = {{point.x - ax - wx, y, point.z - az - wz},
                                {point.x + ax - wx, y, point.z + az - wz},
                                {point.x + ax + wx, y, point.z + az + wz},
                                {point.x - ax + wx, y, point.z - az + wz}};
        AddGroundQuad(triangles, bar, colour);
    }
    DrawOnGround(device, triangles);
}
