/*
 * Keeps a group's member list and turns its state and mode into orders for its units. AddMember
 * and RemoveMember keep the list and each object's aiGroup in step. Reports gather in
 * ReportEnemies until Update, which drops the dead, measures the state, gives orders and then
 * empties the reports, in that order. The order methods walk LivingMembers and skip buildings.
 */
#include "ai/ai_group.h"

#include "ai/ai_controller.h"
#include "objects/unit.h"
#include "platform/random.h"
#include "terrain/terrain.h"

#include <algorithm>

namespace
{
GROUP_RECT ToRect(const SECTOR& sector)
{
    return {sector.x0, sector.y0, sector.x1, sector.y1};
}
} // namespace

void AI_GROUP::AddMember(MAPOBJECT* object)
{
    // The object must have left its former group already: AddMember overwrites aiGroup but does
    // not touch the other group's list.
    if (!object || IndexOf(object) >= 0) return;
    object->aiGroup = this;
    members.push_back(object->Ref());
}

void AI_GROUP::RemoveMember(MAPOBJECT* object)
{
    ptrdiff_t i = IndexOf(object);
    if (i < 0) return;
    object->aiGroup = nullptr;
    members.erase(members.begin() + i);
}

void AI_GROUP::ReportEnemies(const std::vector<MAPOBJECT*>& enemies)
{
    // The limit is tested once per call, so a batch is taken whole: with a reportCap of 40 and 40
    // listed, 5 new enemies make 45, and the next call is ignored.
    if (reportedEnemies.size() > reportCap) return;
    for (MAPOBJECT* enemy : enemies)
    {
        if (!enemy) continue;
        // Compared by the object they share, which locks nothing.
        OBJECT_REF ref = enemy->Ref();
        auto same = [&ref](const OBJECT_REF& r) { return !r.owner_before(ref) && !ref.owner_before(r); };
        if (std::none_of(reportedEnemies.begin(), reportedEnemies.end(), same))
            reportedEnemies.push_back(std::move(ref));
    }
}

ptrdiff_t AI_GROUP::IndexOf(const MAPOBJECT* object) const
{
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].lock().get() == object) return ptrdiff_t(i);
    return -1;
}

AI_GROUP::~AI_GROUP()
{
    // Otherwise the objects would keep a pointer to a destroyed group. With aiGroup null, the
    // controller's next Regroup takes the living ones into the home group.
    for (const OBJECT_REF& member : members)
        if (auto object = member.lock(); object && object->aiGroup == this) object->aiGroup = nullptr;
}

void AI_GROUP::SetMode(int32_t newMode, const GROUP_RECT& area)
{
    mode = newMode;
    rect = area;
}

void AI_GROUP::SetMode(int32_t newMode, const SECTOR& sector)
{
    SetMode(newMode, ToRect(sector));
}

void AI_GROUP::RemoveAll()
{
    while (!members.empty())
    {
        if (auto first = members.front().lock())
            RemoveMember(first.get());
        else
            members.erase(members.begin());
    }
    reportedEnemies.clear();
}

MAP_POINT AI_GROUP::AveragePosition() const
{
    int32_t sumX = 0, sumY = 0, count = 0;
    for (const OBJECT_REF& member : members)
        if (auto object = member.lock()) sumX += object->tile.x, sumY += object->tile.y, ++count;
    if (count == 0) return {0, 0};
    return {sumX / count, sumY / count};
}

std::unique_ptr<AI_GROUP> AI_GROUP::SplitOff(const std::vector<int32_t>& unitTypes)
{
    if (unitTypes.empty() || members.empty()) return nullptr;
    auto split = std::make_unique<AI_GROUP>(owner, reportCap);
    // A type with no member left is skipped. Asked for {1, 1, 2} with one unit of type 1 and two
    // of type 2, the new group gets two units, one of each type.
    for (int32_t unitType : unitTypes)
    {
        if (members.empty()) break;
        for (const OBJECT_REF& member : members)
        {
            auto object = member.lock();
            if (!object || object->isBuilding || object->type != unitType) continue;
            // Leaving comes before joining, since RemoveMember sets aiGroup to null and would wipe
            // out the new group's entry.
            RemoveMember(object.get());
            split->AddMember(object.get());
            // The erase has shifted the list this loop walks, so the loop must end here.
            break;
        }
    }
    if (split->IsEmpty()) return nullptr;
    return split;
}

std::vector<std::shared_ptr<MAPOBJECT>> AI_GROUP::LivingMembers() const
{
    // The copy holds its objects, so they stay alive and the caller's loop stays valid even if an
    // order makes a member leave the group.
    std::vector<std::shared_ptr<MAPOBJECT>> living;
    living.reserve(members.size());
    for (const OBJECT_REF& member : members)
        if (auto object = member.lock(); object && !object->dead) living.push_back(std::move(object));
    return living;
}

void AI_GROUP::Update()
{
    if (members.empty() || !owner) return;
    state = CALM;
    int32_t attacking = 0, marching = 0;
    for (size_t i = 0; i < members.size();)
    {
        auto object = members[i].lock();
        if (!object || object->dead)
        {
            // A member its side has deleted has no aiGroup left to clear.
            if (object)
                RemoveMember(object.get());
            else
                members.erase(members.begin() + ptrdiff_t(i));
            continue;
        }
        object->aiGroup = this;
        if (!object->isBuilding)
        {
            const auto& unit = static_cast<const UNIT&>(*object);
            if (unit.state == UNIT::Attacking)
                ++attacking;
            else if (unit.moving)
                ++marching;
        }
        ++i;
    }
    // Buildings count in n, though only units can fight or march. With 10 members, 2 attackers
    // make the group FIGHTING; failing that, 4 walkers make it MARCHING. If every member was just
    // dropped, 0 >= 0 gives FIGHTING, which then finds nobody to order.
    double n = double(members.size());
    if (attacking >= 0.2 * n)
        state = FIGHTING;
    else if (marching >= 0.4 * n)
        state = MARCHING;

    switch (state)
    {
    case FIGHTING:
        EngageSeen();
        // Runs after EngageSeen, so a home unit outside the rectangle is called back even if it
        // has just been told to attack.
        if (mode == GROUP_HOME) ReturnInto(rect);
        break;
    case MARCHING:
        EngageSeen();
        break;
    default:
        if (mode == GROUP_IDLE || mode == GROUP_HOME)
            Wander();
        else if (mode == GROUP_ATTACK)
        {
            // The sector is looked up again from where the group now stands, so a calm group
            // follows changes in the sector map; rect is not used.
            MAP_POINT at = AveragePosition();
            SendTo(ToRect(owner->sectorMap.FindEnemy(at.x, at.y)));
        }
        else if (mode == GROUP_EXPLORE)
        {
            MAP_POINT at = AveragePosition();
            SendTo(ToRect(owner->sectorMap.FindUnexplored(at.x, at.y)));
        }
        break;
    }
    reportedEnemies.clear();
}

void AI_GROUP::EngageSeen()
{
    // Holds the enemies while the raw pointers in candidates are in use.
    std::vector<std::shared_ptr<MAPOBJECT>> seen;
    for (const OBJECT_REF& enemy : reportedEnemies)
        if (auto object = enemy.lock()) seen.push_back(std::move(object));
    std::vector<MAPOBJECT*> candidates;
    for (const auto& object : seen)
        candidates.push_back(object.get());
    for (const auto& member : LivingMembers())
    {
        if (member->isBuilding) continue;
        auto& unit = static_cast<UNIT&>(*member);
        if (unit.state != UNIT::Idle && unit.state != UNIT::Moving) continue;
        unit.Attack(unit.ChooseTarget(candidates));
    }
}

void AI_GROUP::SendUnit(UNIT& unit, const GROUP_RECT& area, int32_t order)
{
    // Also keeps the two remainders below from dividing by zero.
    if (area.x1 <= area.x0 || area.y1 <= area.y0 || !unit.terrain) return;
    int32_t dy = Rand() % (area.y1 - area.y0);
    int32_t dx = Rand() % (area.x1 - area.x0);
    MAP_POINT dest = unit.terrain->FindFreeTile(area.x0 + dx, area.y0 + dy, unit.tile.x, unit.tile.y);
    unit.target.reset();
    unit.MoveTo(dest.x, dest.y, false, true, order);
}

void AI_GROUP::SendTo(const GROUP_RECT& area)
{
    for (const auto& member : LivingMembers())
    {
        if (member->isBuilding) continue;
        auto& unit = static_cast<UNIT&>(*member);
        // Unlike ReturnInto, this leaves units that are attacking to their fight.
        if (unit.state != UNIT::Attacking) SendUnit(unit, area, UNIT::Moving);
    }
}

void AI_GROUP::ReturnInto(const GROUP_RECT& area)
{
    for (const auto& member : LivingMembers())
    {
        if (member->isBuilding) continue;
        auto& unit = static_cast<UNIT&>(*member);
        MAP_POINT t = unit.tile;
        if (t.x < area.x0 || t.x > area.x1 || t.y < area.y0 || t.y > area.y1)
            SendUnit(unit, area, UNIT::GroupMoving);
    }
    rect = area;
}

void AI_GROUP::Wander()
{
    for (const auto& member : LivingMembers())
    {
        if (member->isBuilding) continue;
        // Each unit has a 1 in 40 chance per call, so 40 units send out about one stroller at a
        // time.
        if (Rand() % 40 == 0) SendUnit(static_cast<UNIT&>(*member), rect, UNIT::Moving);
    }
}
