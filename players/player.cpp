#include "players/player.h"

#include "platform/random.h"
#include "terrain/terrain.h"

#include <algorithm>

namespace
{
constexpr int32_t START_AREA = 10; // the first farmer stands in the 10 × 10 tiles from start − 5

bool IsFree(const TERRAIN& terrain, int32_t x, int32_t y)
{
    const MAP_TILE* tile = terrain.GetTile(x, y);
    return tile && tile->walkable && !tile->occupant;
}

// The first free tile of the smallest square ring around (cx, cy) that has one, rows top to bottom;
// (−1, −1) when the map has none.
MAP_POINT NearestFreeTile(const TERRAIN& terrain, int32_t cx, int32_t cy)
{
    int32_t reach = std::max(terrain.columns, terrain.rows);
    for (int32_t r = 1; r <= reach; ++r)
        for (int32_t y = cy - r; y <= cy + r; ++y)
        {
            bool edgeRow = y == cy - r || y == cy + r;
            for (int32_t x = cx - r; x <= cx + r; x += edgeRow ? 1 : 2 * r)
                if (IsFree(terrain, x, y)) return {x, y};
        }
    return {-1, -1};
}
} // namespace

PLAYER::PLAYER(int32_t team_, COLOR_VALUE colour_, TERRAIN* terrain_, DEVICE* device_, SIDE_RULES rules)
    : unitLimit(rules.unitLimit), growthFactor(rules.growthFactor), device(device_), colour(colour_),
      terrain(terrain_), team(team_)
{
}

PLAYER::PLAYER(int32_t team_, int32_t kind_, COLOR_VALUE colour_, int32_t startX, int32_t startY,
               TERRAIN* terrain_, DEVICE* device_, SIDE_RULES rules)
    : PLAYER(team_, colour_, terrain_, device_, rules)
{
    homeTile = {startX, startY};
    kind = kind_;
    if (terrain) PlaceFirstFarmer(startX, startY);
}

PLAYER::~PLAYER()
{
    // Objects hold their tiles until they die; a side that goes with living ones (a new set of sides on
    // the same map) must not leave them behind as occupants.
    for (const auto& object : objects)
        object->ReleaseTiles();
    objects.clear();
}

MAPOBJECT* PLAYER::AddObject(int32_t type, int32_t x, int32_t y, bool building, bool finished)
{
    std::shared_ptr<MAPOBJECT> object;
    if (building)
        object = std::make_shared<BUILDING>(type, team, finished, x, y, terrain, this, true, device),
        ++buildingsAdded;
    else
        object = std::make_shared<UNIT>(type, team, x, y, terrain, this, device), ++unitsAdded;
    object->id = {team, ++serialsGiven};
    objects.push_back(object);
    return object.get();
}

std::shared_ptr<MAPOBJECT> PLAYER::RemoveObject(const MAPOBJECT* object)
{
    auto found =
        std::find_if(objects.begin(), objects.end(), [object](const auto& o) { return o.get() == object; });
    if (found == objects.end() || IsLeaving(object)) return nullptr;
    if (updatingObjects)
    {
        leaving.push_back(object);
        return *found;
    }
    std::shared_ptr<MAPOBJECT> taken = std::move(*found);
    objects.erase(found);
    return taken;
}

bool PLAYER::IsLeaving(const MAPOBJECT* object) const
{
    return std::find(leaving.begin(), leaving.end(), object) != leaving.end();
}

void PLAYER::ReturnObject(std::shared_ptr<MAPOBJECT> object)
{
    objects.push_back(std::move(object));
}

void PLAYER::PlaceFirstFarmer(int32_t startX, int32_t startY)
{
    // The draws repeat until they hit a free tile; with none in the area they would repeat forever, so
    // the area is looked over first. A full area puts the farmer on the first free tile of the nearest
    // square ring around it, and a map with none leaves the side without one (it is out at once).
    bool anyFree = false;
    for (int32_t y = startY - 5; y < startY - 5 + START_AREA && !anyFree; ++y)
        for (int32_t x = startX - 5; x < startX - 5 + START_AREA && !anyFree; ++x)
            anyFree = IsFree(*terrain, x, y);
    MAP_POINT at{-1, -1};
    if (anyFree) do
        {
            at.x = startX + Rand() % 10 - 5;
            at.y = startY + Rand() % 10 - 5;
        } while (!IsFree(*terrain, at.x, at.y));
    else
        at = NearestFreeTile(*terrain, startX, startY);
    if (at.x < 0) return;
    startTile = at;
    AddObject(FARMER, at.x, at.y, false, false);
}

void PLAYER::Update(float dt)
{
    ringPhase += 0.05f * dt;
    if (ringPhase > 1.0f) ringPhase -= 1.0f;
    resources = std::min(resources + 0.75f * dt, MONEY_CEILING);
    // By index, each object held for its own update: an update may append to the list (a finished
    // building lets its builder out, a training ends), and appended objects are updated too. An object
    // taken out meanwhile (a farmer starts a building) leaves only after the walk, or the one after it
    // would slip into its index and miss this frame.
    updatingObjects = true;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        std::shared_ptr<MAPOBJECT> object = objects[i];
        object->Update(dt);
    }
    updatingObjects = false;
    TakeOutLeaving();
    auto removable =
        std::find_if(objects.begin(), objects.end(), [](const auto& o) { return o->IsRemovable(); });
    if (removable != objects.end()) objects.erase(removable);
    thinkTimer -= dt;
    if (thinkTimer < 0 && !objects.empty()) GiveTurn();
}

void PLAYER::TakeOutLeaving()
{
    for (const MAPOBJECT* object : leaving)
    {
        auto found = std::find_if(objects.begin(), objects.end(),
                                  [object](const auto& o) { return o.get() == object; });
        if (found != objects.end()) objects.erase(found);
    }
    leaving.clear();
}

void PLAYER::GiveTurn()
{
    if (size_t(++thinkIndex) >= objects.size()) thinkIndex = 0;
    thinkTimer = 0.5f / float(objects.size());
    // Held: a turn can take the farmer out of the list (it starts a building).
    std::shared_ptr<MAPOBJECT> object = objects[size_t(thinkIndex)];
    if (!object->isBuilding) static_cast<UNIT&>(*object).Think(false);
}

bool PLAYER::IsAlive() const
{
    return std::any_of(objects.begin(), objects.end(),
                       [](const auto& o) { return !o->dead && (o->isBuilding || o->type == FARMER); });
}

bool PLAYER::InCombat() const
{
    int32_t units = 0, fighting = 0;
    for (const auto& object : objects)
    {
        if (object->isBuilding) continue;
        ++units;
        int32_t state = static_cast<const UNIT&>(*object).state;
        if (state == UNIT::Chasing || state == UNIT::Attacking) ++fighting;
    }
    return units > 0 && float(fighting) / float(units) > 0.3f;
}

void PLAYER::UpdateVisibility()
{
    if (!terrain) return;
    auto gridAt = [this](const std::vector<uint8_t>& grid, int32_t x, int32_t y)
    {
        return terrain->IsInside(x, y) && grid.size() == terrain->tiles.size() &&
               grid[size_t(x) + size_t(y) * size_t(terrain->columns)];
    };
    for (const auto& object : objects)
    {
        if (!object->isBuilding)
        {
            object->visible = gridAt(terrain->visibleNow, object->tile.x, object->tile.y);
            continue;
        }
        TILE_RECT area = object->GetArea(0);
        bool seen = false;
        for (int32_t y = area.top; y <= area.bottom && !seen; ++y)
            for (int32_t x = area.left; x <= area.right && !seen; ++x)
                seen = gridAt(terrain->explored, x, y);
        object->visible = seen;
    }
}

MAPOBJECT* PLAYER::FindObject(uint32_t serial) const
{
    if (serial == 0) return nullptr;
    auto found = std::find_if(objects.begin(), objects.end(),
                              [serial](const auto& o) { return o->id.serial == serial; });
    return found == objects.end() ? nullptr : found->get();
}

MAP_POINT PLAYER::AveragePosition() const
{
    if (objects.empty()) return {0, 0};
    int64_t sumX = 0, sumY = 0;
    for (const auto& object : objects)
        sumX += object->tile.x, sumY += object->tile.y;
    auto count = int64_t(objects.size());
    return {int32_t(sumX / count), int32_t(sumY / count)};
}
