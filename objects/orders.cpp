// The unit's orders: the decision step, walking, getting past units in the way, targets, healing and the
// farmer's building order.
#include "effects/effect.h"
#include "objects/building.h"
#include "objects/fireball.h"
#include "objects/group_observer.h"
#include "objects/side.h"
#include "objects/unit.h"
#include "platform/random.h"
#include "terrain/terrain.h"

#include <numbers>

namespace
{
bool Contains(const TILE_RECT& area, MAP_POINT p)
{
    return p.x >= area.left && p.x <= area.right && p.y >= area.top && p.y <= area.bottom;
}
} // namespace

bool UNIT::InReach(const MAPOBJECT& object) const
{
    return Contains(object.GetArea(attackRange), tile);
}

bool UNIT::Think(bool fromStep)
{
    if (dead) return false;
    std::vector<MAPOBJECT*> enemies = FindEnemiesInRange(int32_t(sight));
    if (aiGroup && !enemies.empty()) aiGroup->ReportEnemies(enemies);
    bool result = false;
    switch (state)
    {
    case Idle:
        animSet = 4;
        if (!enemies.empty())
        {
            MAPOBJECT* chosen = ChooseTarget(enemies);
            target = chosen ? chosen->Ref() : OBJECT_REF{};
            if (chosen)
            {
                state = Attacking;
                result = true;
            }
        }
        TryHeal();
        break;
    case Moving:
        animSet = 2;
        if (!moving) animSet = 4, state = Idle;
        break;
    case Chasing:
    {
        if (enemies.size() >= 2)
        {
            MAPOBJECT* chosen = ChooseTarget(enemies);
            target = chosen ? chosen->Ref() : OBJECT_REF{};
        }
        std::shared_ptr<MAPOBJECT> victim = target.lock();
        if (!victim || victim->dead)
        {
            state = Idle;
            break;
        }
        if (!fromStep && moving) break;
        if (InReach(*victim))
        {
            state = Attacking;
            SetAnimation("Attack");
            attackTimer = 0;
            moving = false;
            animAdvance = AnimationPeriod(1);
            rotation = FacingYaw(tile, victim->tile);
            result = true;
            break;
        }
        MAP_POINT t = victim->FindFreeTileAround(tile.x, tile.y);
        if (!terrain || !terrain->IsInside(t.x, t.y))
        {
            state = Idle;
            break;
        }
        if (moving && t == destination) break;
        MoveTo(t.x, t.y, TileDistance(tile, victim->tile.x, victim->tile.y) <= 5.0f, true, Chasing);
        break;
    }
    case Attacking:
    {
        std::shared_ptr<MAPOBJECT> victim = target.lock();
        if (!victim || victim->dead)
        {
            state = Idle;
            return false;
        }
        TryHeal();
        if (!InReach(*victim))
            state = Chasing;
        else if (attackTimer > 3)
        {
            animAdvance = 0;
            animSet = 1;
            attackTimer = 0;
            rotation = FacingYaw(tile, victim->tile);
            if (animController) animController->ResetTime();
            if (type == MAGICIAN)
                effectList.push_back(std::make_unique<EFFECT_FIREBALL>(device, &launchPoint, target, Ref()));
            else
                victim->TakeDamage(damage, this);
        }
        break;
    }
    case GroupMoving:
        if (!moving) state = Idle;
        break;
    case GoingToBuild:
    {
        // Asked again at every decision on the way, arrival included: a building laid since the order
        // (another farmer's, on a site that was free then) or ground that changed makes the farmer give up,
        // and it pays nothing. The placement test ignores units, so the farmer on its own site does not
        // count.
        if (!CanPlaceBuilding(buildType, buildSite.x, buildSite.y, terrain))
        {
            GiveUpBuilding();
            break;
        }
        if (!moving) MoveTo(buildSite.x, buildSite.y, false, true, GoingToBuild);
        BUILDING footprint(buildType, team, true, buildSite.x, buildSite.y, nullptr, nullptr, false, nullptr);
        if (Contains(footprint.GetArea(0), tile))
        {
            if (owner && GetCost(buildType, true) <= owner->Resources())
                StartBuilding();
            else
                state = Idle;
        }
        break;
    }
    case BuildStarted:
        state = Idle;
        break;
    default:
        break;
    }
    return result;
}

void UNIT::StartBuilding()
{
    selected = false;
    // Inside, the farmer stops where it entered: a step's end that brought it here walks no further.
    path.clear();
    moving = false;
    // The side's list held the only owner; the building holds the farmer while it waits inside.
    std::shared_ptr<MAPOBJECT> self = owner->RemoveObject(this);
    if (!self) self = weak_from_this().lock();
    auto* building =
        static_cast<BUILDING*>(owner->AddObject(buildType, buildSite.x, buildSite.y, true, false));
    building->TakeInBuilder(std::move(self));
    owner->Spend(GetCost(buildType, true));
    state = BuildStarted;
}

void UNIT::GiveUpBuilding()
{
    // The step under way ends where it goes; nothing follows it, not even the walk back to destination.
    state = Idle;
    path.clear();
    destination = tile;
}

void UNIT::MoveTo(int32_t x, int32_t y, bool avoidUnits, bool setDestination, int32_t order)
{
    if (!terrain || dead || !terrain->IsInside(x, y)) return;
    if (setDestination) destination = {x, y};
    path.clear();
    bool wasMoving = moving;
    pathIndex = 0;
    state = order;
    std::vector<MAP_POINT> found = terrain->FindPath(tile.x, tile.y, x, y, avoidUnits, this);
    if (wasMoving)
    {
        // tile is already where the running step ends: that step finishes and the new path goes on from it.
        path.reserve(found.size() + 1);
        path.push_back(tile);
        path.insert(path.end(), found.begin(), found.end());
        return;
    }
    path = std::move(found);
    if (path.empty())
    {
        Pause(0.1f);
        return;
    }
    moving = true;
    if (ResolveBlockedStep(path[0].x, path[0].y)) return;
    StepTo(path[0].x, path[0].y);
    SetAnimation("Run");
}

void UNIT::StepTo(int32_t x, int32_t y)
{
    if (!terrain || !terrain->IsInside(x, y)) return;
    if (TileDistance(tile, x, y) >= 2.0f)
    {
        state = Idle;
        StepTo(tile.x, tile.y);
        moving = false;
        return;
    }
    stepFrom = terrain->TileToWorld(tile.x, tile.y);
    rotation = FacingYaw(tile, {x, y});
    EnterTile(x, y);
    stepProgress = 0;
    stepTo = terrain->TileToWorld(x, y);
    terrain->fogDirty = 1;
}

void UNIT::CompleteStep(float dt)
{
    if (stepProgress < 1.0f) stepProgress = std::min(stepProgress + speed * dt, 1.0f);
    if (stepProgress != 1.0f) return;
    if (TakeNextLeg()) return;
    if (size_t(pathIndex) + 1 < path.size())
    {
        MAP_POINT next = path[size_t(pathIndex) + 1];
        if (ResolveBlockedStep(next.x, next.y) || Think(true)) return;
        if (size_t(pathIndex) + 1 < path.size())
        {
            MAP_POINT replanned = path[size_t(pathIndex) + 1];
            if (!(replanned == next) && ResolveBlockedStep(replanned.x, replanned.y)) return;
            ++pathIndex;
            SetAnimation("Run");
            StepTo(path[size_t(pathIndex)].x, path[size_t(pathIndex)].y);
        }
        else
        {
            moving = false;
            SetAnimation("Still");
        }
        return;
    }
    moving = false;
    SetAnimation("Still");
    if (!(tile == destination)) MoveTo(destination.x, destination.y, false, true, state);
}

bool UNIT::TakeNextLeg()
{
    // Near, not on: a crowd sent the same way cannot all stand on a leg's end, and each one's detour to a
    // free tile beside it makes that tile its destination.
    constexpr float LEG_END_REACHED = 3.0f;
    if (legs.empty() || state != Moving || TileDistance(tile, destination.x, destination.y) > LEG_END_REACHED)
        return false;
    MAP_POINT next = legs.front();
    legs.erase(legs.begin());
    MoveTo(next.x, next.y, false, true, Moving);
    return true;
}

bool UNIT::ResolveBlockedStep(int32_t x, int32_t y)
{
    const MAP_TILE* next = terrain ? terrain->GetTile(x, y) : nullptr;
    if (!next || dead || !next->occupant || next->occupant == this) return false;
    if (!next->occupant->isBuilding)
    {
        const auto* other = static_cast<const UNIT*>(next->occupant);
        if (other->moving && other->waitTimer <= 0 && other->speed >= speed)
        {
            Pause(float(Rand() % 200 + 100) / 1000.0f);
            path.clear();
            return true;
        }
    }
    for (size_t i = size_t(pathIndex) + 1; i < path.size(); ++i)
    {
        const MAP_TILE* further = terrain->GetTile(path[i].x, path[i].y);
        if (!further || !further->walkable || further->occupant) continue;
        if (path[i] == tile) break;
        MAP_POINT free = path[i];
        MoveTo(free.x, free.y, true, false, state);
        // No way past the units in between: the detour has failed as a move from a standstill fails, so the
        // unit stands and waits 0.1 s. Left moving with nothing ahead of its own tile, it would ask again
        // every frame and the units behind would wait on it as on a walker, a jam that lasts as long as the
        // crowd.
        if (path.size() < 2) moving = false, Pause(0.1f);
        return true;
    }
    MAP_POINT around = terrain->FindFreeTile(destination.x, destination.y, tile.x, tile.y);
    if (around == tile || TileDistance(tile, destination.x, destination.y) < 2.0f ||
        !terrain->IsInside(around.x, around.y))
    {
        moving = false;
        SetAnimation("Still");
        state = Idle;
    }
    else
        MoveTo(around.x, around.y, false, true, state);
    return true;
}

VECTOR3 UNIT::FacingYaw(MAP_POINT from, MAP_POINT to) const
{
    constexpr float pi = std::numbers::pi_v<float>;
    int32_t dx = to.x - from.x, dy = to.y - from.y;
    if (dx == 0 && dy == 0) return rotation;
    // By the signs of dx and dy, each −1, 0 or +1, offset to 0 … 2.
    static constexpr float yaws[3][3] = {
        {3 * pi / 4, pi / 2, pi / 4}, // dx < 0: dy < 0, 0, > 0
        {pi, 0, 0},                   // dx = 0
        {-3 * pi / 4, -pi / 2, -pi / 4},
    };
    int32_t sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    return {0, yaws[sx + 1][sy + 1], 0};
}

MAPOBJECT* UNIT::ChooseTarget(const std::vector<MAPOBJECT*>& candidates)
{
    MAPOBJECT* best = nullptr;
    int32_t bestScore = 10000;
    for (MAPOBJECT* candidate : candidates)
    {
        if (!candidate || candidate->dead) continue;
        MAP_POINT t = candidate->FindFreeTileAround(tile.x, tile.y);
        if (!terrain || !terrain->IsInside(t.x, t.y) || !terrain->CanReach(this, t.x, t.y)) continue;
        auto score = int32_t(TileDistance(tile, candidate->tile.x, candidate->tile.y) * 30.0f +
                             float(candidate->hitPoints));
        if (score < bestScore) best = candidate, bestScore = score;
    }
    return best;
}

void UNIT::TryHeal()
{
    if (type != MAGICIAN || mana <= 40 || !terrain) return;
    TILE_RECT area = GetArea(int32_t(sight) - 1);
    UNIT* patient = nullptr;
    float lowest = 0.6f;
    for (int32_t y = area.top; y <= area.bottom; ++y)
        terrain->ForEachOccupied(y, area.left, area.right,
                                 [&](const MAP_TILE& held)
                                 {
                                     MAPOBJECT* occupant = held.occupant;
                                     if (occupant->dead || occupant->team != team || occupant->isBuilding ||
                                         occupant->hitPoints >= occupant->maxHitPoints)
                                         return;
                                     float health =
                                         float(occupant->hitPoints) / float(occupant->maxHitPoints);
                                     if (health < lowest)
                                         lowest = health, patient = static_cast<UNIT*>(occupant);
                                 });
    if (!patient) return;
    patient->hitPoints =
        std::min(patient->hitPoints + int32_t(float(patient->maxHitPoints) * 0.5f), patient->maxHitPoints);
    effectList.push_back(std::make_unique<EFFECT_SPELL>(device, patient->worldPos + VECTOR3{0, 0.1f, 0}));
    Pause(3);
    patient->Pause(5);
    patient->animSet = 4;
    mana -= 40;
}

void UNIT::Attack(MAPOBJECT* newTarget)
{
    if (dead || !newTarget) return;
    legs.clear();
    target = newTarget->Ref();
    state = Chasing;
    Think(false);
}

void UNIT::Build(int32_t buildingType, int32_t x, int32_t y)
{
    if (type != FARMER) return;
    legs.clear();
    MoveTo(x, y, false, true, GoingToBuild);
    buildType = buildingType;
    buildSite = {x, y};
    Think(false);
}
