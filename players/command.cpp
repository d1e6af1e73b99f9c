/*
 * Turns one command into calls on the objects it names, checking again what may have changed since
 * it was made. ApplyCommand finds the giving side and passes the command to Train, Build or
 * MoveOrAttack, which look the ids up through OwnLiving or Enemy and give no order when a check
 * fails. An object is held by shared pointer while its order runs, since an order can take it out
 * of its side's list.
 */
#include "players/command.h"

#include "players/leg_planner.h"
#include "players/player.h"
#include "players/unit_limit.h"
#include "terrain/terrain.h"

#include <algorithm>

namespace
{
// Gives null for an index out of range, for an empty place in the list and for a side whose team
// is not its own index, so callers may treat team and index as the same number.
PLAYER* SideOf(const std::vector<std::unique_ptr<PLAYER>>& sides, int32_t index)
{
    if (index < 0 || size_t(index) >= sides.size()) return nullptr;
    PLAYER* side = sides[size_t(index)].get();
    return side && side->team == index ? side : nullptr;
}

// The giving side's own living object named id, held for the order, or null.
std::shared_ptr<MAPOBJECT> OwnLiving(const PLAYER& side, OBJECT_ID id)
{
    // The serial is searched in this side's list only, so an id that names another side is dropped
    // before the search.
    if (id.side != side.team) return nullptr;
    MAPOBJECT* object = side.FindObject(id.serial);
    if (!object || object->dead) return nullptr;
    return object->shared_from_this();
}

bool OnMap(const PLAYER& side, MAP_POINT tile)
{
    return side.terrain && side.terrain->IsInside(tile.x, tile.y);
}

bool Train(PLAYER& side, const COMMAND& command)
{
    std::shared_ptr<MAPOBJECT> object = OwnLiving(side, command.object);
    // A building trains the unit with its own type number, so any other type in the command is
    // refused. The isBuilding test must stay ahead of the cast below.
    if (!object || !object->isBuilding || command.type != object->type) return false;
    auto& building = static_cast<BUILDING&>(*object);
    if (building.training || building.progress < 1.0f) return false;
    const auto living = std::count_if(side.objects.begin(), side.objects.end(),
                                      [](const auto& o) { return !o->isBuilding && !o->dead; });
    // Counts the same units as the panel's unitsTowardLimit: with a limit of 10, nine living units
    // in the list and one outside it already refuse the order.
    if (!(GetCost(command.type, false) < side.resources) || living + UnitsOutsideList(side) >= side.unitLimit)
        return false;
    building.Train(command.type);
    return true;
}

bool Build(PLAYER& side, const COMMAND& command)
{
    std::shared_ptr<MAPOBJECT> object = OwnLiving(side, command.object);
    if (!object || object->isBuilding || object->type != FARMER) return false;
    // The type is checked for range and the tile for lying on the map before CanPlaceBuilding is
    // asked about the site.
    if (command.type < TOWNHALL || command.type > TOWER || !OnMap(side, command.tile)) return false;
    if (!CanPlaceBuilding(command.type, command.tile.x, command.tile.y, side.terrain)) return false;
    static_cast<UNIT&>(*object).Build(command.type, command.tile.x, command.tile.y);
    return true;
}

// A target of another side, still in its list.
std::shared_ptr<MAPOBJECT> Enemy(const std::vector<std::unique_ptr<PLAYER>>& sides, const PLAYER& side,
                                 OBJECT_ID id)
{
    const PLAYER* other = SideOf(sides, id.side);
    if (!other || other->team == side.team) return nullptr;
    MAPOBJECT* object = other->FindObject(id.serial);
    return object ? object->shared_from_this() : nullptr;
}

bool MoveOrAttack(PLAYER& side, const COMMAND& command, const std::vector<std::unique_ptr<PLAYER>>& sides)
{
    std::shared_ptr<MAPOBJECT> target;
    if (command.kind == COMMAND_KIND::ATTACK)
    {
        target = Enemy(sides, side, command.object);
        if (!target) return false;
    }
    else if (!OnMap(side, command.tile))
        return false;
    // Units that are gone are skipped one by one; the command counts as carried out when at least
    // one unit took the order.
    bool ordered = false;
    LEG_PLANNER planner(side.terrain, command.tile);
    for (OBJECT_ID id : command.units)
    {
        // Looked up at its turn: an order before it may have taken a farmer out of the list.
        std::shared_ptr<MAPOBJECT> object = OwnLiving(side, id);
        if (!object || object->isBuilding) continue;
        auto& unit = static_cast<UNIT&>(*object);
        if (target)
            unit.Attack(target.get());
        else
        {
            // Beyond the path search's reach the unit walks the way in legs, each to its end.
            unit.legs = planner.LegsFor(unit);
            // With legs A, B and the goal the unit sets out for A at once and keeps B and the goal
            // for later. With no legs it walks straight to the command's tile.
            MAP_POINT aim = unit.legs.empty() ? command.tile : unit.legs.front();
            if (!unit.legs.empty()) unit.legs.erase(unit.legs.begin());
            unit.MoveTo(aim.x, aim.y, false, true, UNIT::Moving);
        }
        ordered = true;
    }
    return ordered;
}
} // namespace

bool ApplyCommand(const COMMAND& command, const std::vector<std::unique_ptr<PLAYER>>& sides)
{
    PLAYER* side = SideOf(sides, command.side);
    if (!side) return false;
    switch (command.kind)
    {
    case COMMAND_KIND::MOVE:
    case COMMAND_KIND::ATTACK:
        return MoveOrAttack(*side, command, sides);
    case COMMAND_KIND::BUILD:
        return Build(*side, command);
    case COMMAND_KIND::TRAIN:
        return Train(*side, command);
    case COMMAND_KIND::HAND_OVER:
        return false;
    }
    // Reached only by a kind outside the enum's values, which a number cast to COMMAND_KIND can
    // hold.
    return false;
}
