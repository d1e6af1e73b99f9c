/*
 * Reduces a match to one number by feeding its fields, in a fixed order, through a running hash.
 * StateHash first names the objects by side and place, then feeds the shared values, each side
 * with its objects and computer player, and last the map's tiles. Adding, dropping or reordering a
 * field changes the result, so hashes already kept in replays and saves would no longer match.
 */
#include "app/state_hash.h"

#include "ai/ai_controller.h"
#include "app/match.h"
#include "effects/effect.h"
#include "platform/random.h"

#include <bit>
#include <cstring>
#include <unordered_map>

namespace
{
// FNV-1a over the values' bytes, fed field by field.
class HASHER
{
  public:
    // Feeds eight bytes, lowest first, so the result does not depend on the machine's byte order.
    // The overloads below end up here.
    void Add(uint64_t value)
    {
        for (int i = 0; i < 8; ++i)
        {
            hash ^= (value >> (8 * i)) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    }
    // Goes through uint32_t so that the sign is not extended: -1 is fed as 0x00000000FFFFFFFF.
    void Add(int32_t value) { Add(uint64_t(uint32_t(value))); }
    void Add(uint32_t value) { Add(uint64_t(value)); }
    void Add(bool value) { Add(uint64_t(value)); }
    // The bits are hashed, not the numeric value, so 0.0 and -0.0 differ and two runs must agree
    // to the last bit.
    void Add(float value) { Add(uint64_t(std::bit_cast<uint32_t>(value))); }
    void Add(double value) { Add(std::bit_cast<uint64_t>(value)); }
    void Add(MAP_POINT p) { Add(p.x), Add(p.y); }
    void Add(const VECTOR3& v) { Add(v.x), Add(v.y), Add(v.z); }

    uint64_t hash = 0xCBF29CE484222325ull;
};

// Objects are named by their side and place in its list, so the hash does not depend on addresses.
class OBJECT_NAMES
{
  public:
    // The names hold for the lists as they stand now, so StateHash builds this table anew on each
    // call.
    explicit OBJECT_NAMES(const MATCH& match)
    {
        for (const auto& player : match.players)
        {
            if (!player) continue;
            for (size_t i = 0; i < player->objects.size(); ++i)
            {
                const MAPOBJECT* object = player->objects[i].get();
                // The side goes in the high half and the place in the low: team 1, place 5 gives
                // 0x100000005.
                names[object] = uint64_t(player->team) << 32 | i;
                if (object->isBuilding)
                    if (const auto& inside = static_cast<const BUILDING&>(*object).builderInside)
                        names[inside.get()] = uint64_t(player->team) << 32 | 0x80000000u | i;
            }
        }
    }
    uint64_t operator()(const MAPOBJECT* object) const
    {
        // No object gives all ones; an object found in no list gives one less, so the two cases
        // hash differently.
        if (!object) return ~0ull;
        auto found = names.find(object);
        return found == names.end() ? ~1ull : found->second;
    }
    // A reference whose object is gone locks to null, so it counts as no object.
    uint64_t operator()(const OBJECT_REF& ref) const { return (*this)(ref.lock().get()); }

  private:
    std::unordered_map<const MAPOBJECT*, uint64_t> names;
};

// view: the visible flag is hashed too; it is the fog of this game's person.
void AddObject(HASHER& h, const OBJECT_NAMES& name, const MAPOBJECT& o, bool view)
{
    h.Add(o.type), h.Add(o.isBuilding), h.Add(o.team), h.Add(o.tile), h.Add(o.sizeX), h.Add(o.sizeY);
    h.Add(o.hitPoints), h.Add(o.maxHitPoints), h.Add(o.attackRange), h.Add(o.damage), h.Add(o.sight);
    h.Add(o.dead);
    if (view) h.Add(o.visible);
    h.Add(o.worldPos), h.Add(name(o.target));
    if (o.isBuilding)
    {
        const auto& b = static_cast<const BUILDING&>(o);
        h.Add(b.progress), h.Add(b.training), h.Add(b.trainElapsed), h.Add(b.trainType), h.Add(b.deadTime);
        h.Add(uint64_t(b.fires.size()));
        // The builder's own fields are fed as part of its building, so a difference in a unit
        // hidden inside still shows.
        if (b.builderInside) AddObject(h, name, *b.builderInside, view);
        return;
    }
    const auto& u = static_cast<const UNIT&>(o);
    h.Add(u.state), h.Add(u.moving), h.Add(u.stepProgress), h.Add(u.pathIndex), h.Add(u.destination);
    h.Add(u.waitTimer), h.Add(u.attackTimer), h.Add(u.mana), h.Add(u.speed), h.Add(u.rotation);
    h.Add(u.animSet), h.Add(u.animAdvance), h.Add(u.buildType), h.Add(u.buildSite);
    h.Add(u.animController ? u.animController->GetTime() : 0.0);
    // The length goes in before the points, which marks where the list ends and the next fields
    // begin.
    h.Add(uint64_t(u.path.size()));
    for (MAP_POINT p : u.path)
        h.Add(p);
    // Only a long walk has legs; the matches without one keep the hashes they had before legs existed.
    if (!u.legs.empty()) h.Add(uint64_t(u.legs.size()));
    for (MAP_POINT p : u.legs)
        h.Add(p);
}

void AddGroup(HASHER& h, const OBJECT_NAMES& name, const AI_GROUP& group)
{
    h.Add(group.mode), h.Add(group.state);
    h.Add(group.rect.x0), h.Add(group.rect.y0), h.Add(group.rect.x1), h.Add(group.rect.y1);
    h.Add(uint64_t(group.members.size()));
    // Members are fed in list order, so the same units in another order give another hash.
    for (const OBJECT_REF& member : group.members)
        h.Add(name(member));
    h.Add(uint64_t(group.reportedEnemies.size()));
    for (const OBJECT_REF& enemy : group.reportedEnemies)
        h.Add(name(enemy));
}

void AddController(HASHER& h, const OBJECT_NAMES& name, const AI_CONTROLLER& ai)
{
    h.Add(ai.regroupTimer), h.Add(ai.planTimer);
    h.Add(ai.homeRect.x0), h.Add(ai.homeRect.y0), h.Add(ai.homeRect.x1), h.Add(ai.homeRect.y1);
    for (const SECTOR& sector : ai.sectorMap.sectors)
        h.Add(sector.status), h.Add(sector.enemyStrength), h.Add(sector.ownStrength);
    AddGroup(h, name, ai.homeGroup);
    h.Add(uint64_t(ai.groups.size()));
    for (const auto& group : ai.groups)
        AddGroup(h, name, *group);
}
} // namespace

uint64_t StateHash(const MATCH& match)
{
    HASHER h;
    OBJECT_NAMES name(match);
    // Each game of a networked match sees its own person's fog, so there only the match itself is hashed.
    const bool view = match.people == 1;
    // The generator's state reveals one random draw too many or too few, even before it has
    // changed anything else in the match.
    h.Add(RandState());
    h.Add(match.gameTime);
    h.Add(uint64_t(effectList.size()));
    for (size_t i = 0; i < match.players.size(); ++i)
    {
        const PLAYER* player = match.players[i].get();
        if (!player) continue;
        h.Add(player->team), h.Add(player->kind), h.Add(player->resources), h.Add(player->ringPhase);
        h.Add(player->thinkTimer), h.Add(player->thinkIndex), h.Add(player->unitsAdded), h.Add(player->kills);
        h.Add(uint64_t(player->objects.size()));
        for (const auto& object : player->objects)
            AddObject(h, name, *object, view);
        // Controllers share the players' index, but their list may be shorter or have an empty
        // entry for a side; nothing is fed then.
        if (i < match.controllers.size() && match.controllers[i])
            AddController(h, name, *match.controllers[i]);
    }
    for (const MAP_TILE& tile : match.terrain.tiles)
        h.Add(tile.walkable), h.Add(name(tile.occupant));
    return h.hash;
}
