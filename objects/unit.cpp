#include "objects/unit.h"

#include "mesh/skinned_mesh.h"
#include "objects/group_observer.h"
#include "objects/side.h"
#include "platform/random.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>

namespace
{
struct UNIT_TYPE_DATA
{
    const char* name;
    int32_t hitPoints, attackRange, damage;
    float sight, speed;
    float halfWidth, height; // of the bounding box
};
constexpr UNIT_TYPE_DATA unitTypes[3] = {
    {"Farmer", 100, 1, 5, 7, 1.0f, 0.3f, 1.0f},
    {"Soldier", 180, 1, 12, 8, 0.8f, 0.35f, 1.2f},
    {"Magician", 100, 4, 8, 10, 1.1f, 0.3f, 1.1f},
};

// What one kill adds, before the growth factor.
struct GROWTH
{
    float attackRange, maxHitPoints, damage, sight, speed;
};
constexpr GROWTH unitKillGrowth[3] = {{0.2f, 5, 5, 3, 0.2f}, {0.2f, 20, 20, 4, 0.5f}, {3, 4, 5, 3, 0.3f}};
constexpr GROWTH buildingKillGrowth[3] = {
    {0.4f, 10, 10, 6, 0.2f}, {0.4f, 40, 20, 8, 0.8f}, {5, 8, 10, 5, 0.5f}};

const UNIT_TYPE_DATA& TypeData(int32_t type)
{
    return unitTypes[type >= 0 && type < 3 ? type : 0];
}

SKINNED_MESH* MeshOf(int32_t type)
{
    return type >= 0 && size_t(type) < unitMeshes.size() ? unitMeshes[size_t(type)].get() : nullptr;
}

float ScaleFromDraw(int32_t r)
{
    return (float(r) / 1000.0f - 0.05f) * 0.333f + 0.2f;
}

bool IsFree(const TERRAIN& terrain, int32_t x, int32_t y)
{
    const MAP_TILE* t = terrain.GetTile(x, y);
    return t && t->walkable && !t->occupant;
}

// The terrain's free tile near (x, y), which looks two rings out; when those are full (a building laid
// over a crowd), the free tile nearest (x, y) on the first larger square ring that has one, out to the
// map's edges. (x, y) itself when the map has no free tile at all.
MAP_POINT FreeTileToStandOn(const TERRAIN& terrain, int32_t x, int32_t y)
{
    MAP_POINT near = terrain.FindFreeTile(x, y, x, y);
    if (IsFree(terrain, near.x, near.y)) return near;
    const int32_t reach = std::max(terrain.columns, terrain.rows);
    for (int32_t e = 3; e <= reach; ++e)
    {
        MAP_POINT best{-1, -1};
        float bestDistance = 0;
        for (int32_t ty = y - e; ty <= y + e; ++ty)
        {
            const bool edgeRow = ty == y - e || ty == y + e;
            for (int32_t tx = x - e; tx <= x + e; tx += edgeRow ? 1 : 2 * e)
            {
                if (!IsFree(terrain, tx, ty)) continue;
                float d = TileDistance({x, y}, tx, ty);
                if (best.x < 0 || d < bestDistance) best = {tx, ty}, bestDistance = d;
            }
        }
        if (best.x >= 0) return best;
    }
    return {x, y};
}
} // namespace

UNIT::UNIT(int32_t type_, int32_t team_, int32_t x, int32_t y, TERRAIN* terrain_, SIDE* owner_,
           DEVICE* device_)
    : owner(owner_)
{
    type = type_, team = team_, tile = {x, y}, terrain = terrain_, device = device_;
    int32_t r1 = Rand() % 100;
    int32_t r2 = Rand() % 100;
    scale = {ScaleFromDraw(r1), ScaleFromDraw(r2), ScaleFromDraw(r2)};
    worldPos = terrain ? terrain->TileToWorld(x, y) : VECTOR3{0, 0, 0};
    stepFrom = stepTo = worldPos; // a first step that is re-planned at once starts from here
    EnterTile(x, y);
    const UNIT_TYPE_DATA& data = TypeData(type);
    hitPoints = maxHitPoints = data.hitPoints;
    attackRange = data.attackRange, damage = data.damage;
    sight = data.sight, speed = data.speed;
    name = data.name;
    if (SKINNED_MESH* mesh = MeshOf(type)) animController = mesh->CloneController();
    if (animController) animController->ResetTime();
    SetAnimation("Still");
}

void UNIT::EnterTile(int32_t x, int32_t y)
{
    ReleaseTiles();
    tile = {x, y};
    if (!terrain || dead) return;
    if (MAP_TILE* entered = terrain->GetTile(x, y); entered && entered->walkable)
        terrain->SetOccupant(*entered, this);
}

void UNIT::Relocate(MAP_POINT t)
{
    rotation = FacingYaw(tile, t);
    EnterTile(t.x, t.y);
    stepFrom = stepTo = worldPos = terrain ? terrain->TileToWorld(t.x, t.y) : worldPos;
    moving = false;
    if (terrain) terrain->fogDirty = 1;
}

void UNIT::KeepStandingGround()
{
    if (!terrain) return;
    const MAP_TILE* standing = terrain->GetTile(tile.x, tile.y);
    if (!standing || !standing->walkable)
        Relocate(FreeTileToStandOn(*terrain, tile.x, tile.y));
    else if (!dead && !standing->occupant)
        EnterTile(tile.x, tile.y); // given back before the unit moved off: its own again
}

float UNIT::AnimationPeriod(int32_t index) const
{
    SKINNED_MESH* mesh = MeshOf(type);
    return mesh ? mesh->AnimationPeriod(index) : 0.0f;
}

void UNIT::SetAnimation(const char* setName)
{
    animSet = 0;
    if (!animController) return;
    for (uint32_t i = 0; i < animController->GetMaxNumAnimationSets(); ++i)
    {
        auto set = animController->GetAnimationSet(i);
        if (!set || set->GetName() != setName) continue;
        animController->SetTrackAnimationSet(0, set);
        animController->SetTrackPosition(0, 0.0);
        animController->ResetTime();
        animSet = int32_t(i);
    }
}

void UNIT::ApplyAnimationSet()
{
    if (animController) animController->SetTrackAnimationSetAt(0, uint32_t(animSet));
}

void UNIT::Pause(float seconds)
{
    SetAnimation("Still");
    waitTimer = seconds;
}

void UNIT::AdvanceAnimation()
{
    // Here rather than in Render, so that what the controller's time decides happens off screen too. It
    // consumes what the last frame asked for (Think runs after the updates), as the draw between two
    // frames did.
    if (animController && animAdvance != 0.0f)
    {
        ApplyAnimationSet();
        animController->MoveTime(double(animAdvance));
    }
    animAdvance = 0;
}

void UNIT::Update(float dt)
{
    AdvanceAnimation();
    if (type == MAGICIAN && mana < 50) mana += dt;
    // Before the pause: a paused unit built over would otherwise stand inside the building, on no tile
    // of its own, for as long as its pause lasts.
    KeepStandingGround();
    if (waitTimer > 0 && !dead)
    {
        waitTimer -= dt;
        return;
    }
    launchPoint = worldPos + VECTOR3{0, 1, 0};
    double time = animController ? animController->GetTime() : 0.0;
    if (dead)
    {
        selected = false;
        state = Dead;
        animAdvance += 0.3f * dt;
        if (sight > 0)
        {
            float before = sight;
            sight = std::max(sight - dt, 0.0f);
            if (std::trunc(before) != std::trunc(sight) && terrain) terrain->fogDirty = 1;
        }
        // Without a mesh the period is 0, so a body that has no death to play sinks at once.
        float p0 = AnimationPeriod(0) - 0.05f;
        if (time > double(p0))
        {
            worldPos.y -= 0.02f * dt;
            animAdvance = 0;
            if (animController) animController->SetTrackPosition(0, double(p0));
        }
    }
    else if (state == Attacking)
    {
        animAdvance += 0.5f * dt;
        if (animController && time > double(AnimationPeriod(1)))
        {
            animController->SetTrackPosition(0, 0.0);
            animAdvance = 0;
        }
        attackTimer += dt;
    }
    else
        animAdvance += 0.8f * dt * speed;

    if (moving && !dead)
    {
        CompleteStep(dt);
        worldPos = stepFrom * (1.0f - stepProgress) + stepTo * stepProgress;
    }
}

void UNIT::Render()
{
    SKINNED_MESH* mesh = MeshOf(type);
    if (!visible || !mesh) return;
    ApplyAnimationSet();
    mesh->Animate(GetWorldMatrix(), animController.get(), 0.0f);
    mesh->Queue();
    if (type == MAGICIAN)
        if (const BONE_FRAME* staff = mesh->FindFrame("Staff"))
            launchPoint = {staff->combined[3][0], staff->combined[3][1], staff->combined[3][2]};
}

MATRIX UNIT::GetWorldMatrix() const
{
    MATRIX world = MatrixMultiply(MatrixScaling(scale.x, scale.y, scale.z),
                                  MatrixRotationYawPitchRoll(rotation.y, rotation.x, rotation.z));
    return MatrixMultiply(world, MatrixTranslation(worldPos.x, worldPos.y, worldPos.z));
}

BOX UNIT::GetBoundingBox() const
{
    const UNIT_TYPE_DATA& data = TypeData(type);
    float c = data.halfWidth;
    return {{worldPos.x + c, worldPos.y + data.height, worldPos.z + c},
            {worldPos.x - c, worldPos.y, worldPos.z - c}};
}

bool UNIT::IsRemovable() const
{
    return dead && terrain && terrain->TileToWorld(tile.x, tile.y).y - worldPos.y > 3.0f;
}

void UNIT::TakeDamage(int32_t amount, MAPOBJECT* attacker)
{
    if (dead) return;
    hitPoints -= amount;
    if (hitPoints > 0) return;
    hitPoints = 0;
    dead = true;
    if (owner) owner->CountLoss(false);
    if (attacker && !attacker->isBuilding)
        if (auto* killer = static_cast<UNIT*>(attacker); killer->owner) AwardKill(*killer, false);
    SetAnimation("Die");
    animAdvance = 0;
    if (aiGroup) aiGroup->RemoveMember(this);
    if (!terrain) return;
    terrain->fogDirty = 1;
    ReleaseTiles();
}

void DrawQueuedUnits()
{
    for (const auto& mesh : unitMeshes)
        if (mesh) mesh->DrawQueued();
}

void AwardKill(UNIT& killer, bool victimIsBuilding)
{
    if (killer.type < 0 || killer.type > 2) return;
    if (!killer.owner) return;
    killer.owner->CountKill(victimIsBuilding);
    const GROWTH& grow = (victimIsBuilding ? buildingKillGrowth : unitKillGrowth)[killer.type];
    float g = killer.owner->GrowthFactor();
    killer.attackRange = int32_t(float(killer.attackRange) + grow.attackRange * g);
    killer.maxHitPoints = int32_t(float(killer.maxHitPoints) + grow.maxHitPoints * g);
    killer.damage = int32_t(float(killer.damage) + grow.damage * g);
    killer.sight += grow.sight * g;
    killer.speed += grow.speed * g;
}
