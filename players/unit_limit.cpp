#include "players/unit_limit.h"

#include "players/player.h"

int32_t UnitsOutsideList(const PLAYER& side)
{
    int32_t count = 0;
    for (const auto& object : side.objects)
    {
        if (!object->isBuilding || object->dead) continue;
        const auto& building = static_cast<const BUILDING&>(*object);
        count += int32_t(building.training) + int32_t(building.builderInside != nullptr);
    }
    return count;
}
