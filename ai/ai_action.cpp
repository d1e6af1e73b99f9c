/*
 * Works out what a side still lacks before it can train a unit or raise a building, and gives the
 * order that comes next. Prerequisite only reads the side's object list through SideHas; Execute
 * acts, by starting training or sending out a farmer. Execute does not check prerequisites itself,
 * so follow Prerequisite to null first.
 */
#include "ai/ai_action.h"

#include "ai/ai_controller.h"
#include "players/player.h"

bool SideHas(const PLAYER& side, bool building, int32_t type)
{
    for (const auto& object : side.objects)
        if (object->isBuilding == building && object->type == type) return true;
    return false;
}

std::unique_ptr<AI_ACTION> TRAIN_UNIT::Prerequisite(const PLAYER& side) const
{
    switch (unitType)
    {
    case FARMER:
        // Without a farmer the answer is null even when the town hall is missing:
        // CONSTRUCT_BUILDING asks for a farmer first, so the two actions would otherwise name each
        // other without end.
        if (SideHas(side, true, TOWNHALL) || !SideHas(side, false, FARMER)) return nullptr;
        return std::make_unique<CONSTRUCT_BUILDING>(TOWNHALL);
    case SOLDIER:
        if (SideHas(side, true, BARRACKS)) return nullptr;
        return std::make_unique<CONSTRUCT_BUILDING>(BARRACKS);
    case MAGICIAN:
        if (SideHas(side, true, TOWER)) return nullptr;
        return std::make_unique<CONSTRUCT_BUILDING>(TOWER);
    default:
        return nullptr;
    }
}

void TRAIN_UNIT::Execute(PLAYER& side, const AI_CONTROLLER&) const
{
    if (GetCost(unitType, false) > side.resources) return;
    for (const auto& object : side.objects)
    {
        if (!object->isBuilding || object->type != unitType || object->dead) continue;
        auto& building = static_cast<BUILDING&>(*object);
        // Unfinished and busy buildings are passed over; if no other is left, nothing is ordered.
        if (building.progress < 1.0f || building.training) continue;
        building.Train(unitType);
        return;
    }
}

std::unique_ptr<AI_ACTION> CONSTRUCT_BUILDING::Prerequisite(const PLAYER& side) const
{
    if (!SideHas(side, false, FARMER)) return std::make_unique<TRAIN_UNIT>(FARMER);
    // With a farmer but no buildings, a magician leads to TOWER and that to TOWNHALL, which needs
    // nothing more. Once the town hall stands, TOWER leads to BARRACKS instead.
    if (buildingType != TOWNHALL && !SideHas(side, true, TOWNHALL))
        return std::make_unique<CONSTRUCT_BUILDING>(TOWNHALL);
    if (buildingType == TOWER && !SideHas(side, true, BARRACKS))
        return std::make_unique<CONSTRUCT_BUILDING>(BARRACKS);
    return nullptr;
}

void CONSTRUCT_BUILDING::Execute(PLAYER& side, const AI_CONTROLLER& ai) const
{
    if (GetCost(buildingType, true) > side.resources) return;
    MAP_POINT site = ai.FindBuildSite(buildingType, side.homeTile.x, side.homeTile.y);
    if (site.x < 0) return;
    // Chosen before the order is given: a farmer already standing on the site lays the building at once
    // and leaves the list, which must not be walked then. Held, since the list held it.
    std::shared_ptr<MAPOBJECT> chosen;
    for (const auto& object : side.objects)
        if (!object->isBuilding && object->type == FARMER && !object->dead &&
            static_cast<const UNIT&>(*object).state == UNIT::Idle)
        {
            chosen = object;
            break;
        }
    if (chosen) static_cast<UNIT&>(*chosen).Build(buildingType, site.x, site.y);
}
