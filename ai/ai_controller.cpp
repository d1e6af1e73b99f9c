#include "ai/ai_controller.h"

#include "ai/ai_action.h"
#include "core/countdown.h"
#include "objects/building.h"
#include "platform/random.h"
#include "players/player.h"
#include "players/unit_limit.h"
#include "terrain/terrain.h"

#include <algorithm>

namespace
{
// Target shares of the side's units: farmers, soldiers, magicians.
constexpr float trainingShares[3] = {0.1f, 0.5f, 0.4f};
constexpr int32_t HOME_MARGIN = 5; // tiles a building's footprint is grown by for the home rectangle
constexpr int32_t SITE_RINGS = 30; // rings FindBuildSite searches
} // namespace

AI_CONTROLLER::AI_CONTROLLER(PLAYER* player_, TERRAIN* terrain_, int32_t difficulty_)
    : player(player_), terrain(terrain_), sectorMap(terrain_, player_, 10, 10),
      homeGroup(this, size_t(2 * std::max(player_ ? player_->unitLimit : 0, 0))),
      difficulty(difficulty_ >= EASY && difficulty_ <= HARD ? difficulty_ : NORMAL),
      rules(difficultyRules[difficulty])
{
    planTimer = rules.firstPlanDelay + float(player_ ? player_->team : 0);
}

void AI_CONTROLLER::Tick(float dt)
{
    if (!player || !terrain) return;
    playTime += double(dt);
    if (CountDown(regroupTimer, rules.regroupPeriod, dt)) Regroup();
    if (CountDown(planTimer, rules.planPeriod, dt)) Plan();
}

GROUP_RECT AI_CONTROLLER::HomeRectangle() const
{
    GROUP_RECT area{10000, 10000, -10000, -10000};
    for (const auto& object : player->objects)
    {
        if (!object->isBuilding) continue;
        TILE_RECT grown = object->GetArea(HOME_MARGIN);
        area.x0 = std::min(area.x0, grown.left), area.y0 = std::min(area.y0, grown.top);
        area.x1 = std::max(area.x1, grown.right), area.y1 = std::max(area.y1, grown.bottom);
    }
    if (area.x0 <= area.x1) return area;
    // No building, so no home to guard but the start: the home tile grown as a building would be, so
    // the orders never draw from an empty range.
    MAP_POINT home = player->homeTile;
    return {std::max(home.x - HOME_MARGIN, 0), std::max(home.y - HOME_MARGIN, 0),
            std::min(home.x + HOME_MARGIN, terrain->columns - 1),
            std::min(home.y + HOME_MARGIN, terrain->rows - 1)};
}

void AI_CONTROLLER::Regroup()
{
    for (size_t i = 0; i < player->objects.size(); ++i)
    {
        MAPOBJECT& object = *player->objects[i];
        if (!object.dead && !object.aiGroup) homeGroup.AddMember(&object);
    }
    homeRect = HomeRectangle();
    homeGroup.SetMode(GROUP_HOME, homeRect);
    homeGroup.Update();
    for (size_t i = 0; i < groups.size(); ++i)
        groups[i]->Update();
    auto empty = std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g->IsEmpty(); });
    if (empty != groups.end()) groups.erase(empty);
}

void AI_CONTROLLER::Plan()
{
    sectorMap.Evaluate();
    ChooseTraining();
    FormGroups();
}

void AI_CONTROLLER::ChooseTraining()
{
    int32_t counts[3] = {0, 0, 0}, total = 0;
    for (const auto& object : player->objects)
    {
        if (object->isBuilding) continue;
        if (object->type >= 0 && object->type < 3) ++counts[object->type];
        ++total;
    }
    // Units in training and farmers inside buildings count too, or two buildings start at one below the
    // limit.
    if (total + UnitsOutsideList(*player) >= player->unitLimit || total == 0) return;
    float best = -1.0f;
    int32_t chosen = -1;
    for (int32_t t = 0; t < 3; ++t)
    {
        int32_t deficit = int32_t(float(total) * trainingShares[t]) - counts[t];
        float ratio = float(deficit) / float(total);
        if (ratio > best) best = ratio, chosen = t;
    }
    std::unique_ptr<AI_ACTION> action = std::make_unique<TRAIN_UNIT>(chosen);
    while (std::unique_ptr<AI_ACTION> first = action->Prerequisite(*player))
        action = std::move(first);
    action->Execute(*player, *this);
}

void AI_CONTROLLER::FormGroups()
{
    int32_t exploring = 0, attacking = 0;
    for (const auto& group : groups)
    {
        if (group->mode == GROUP_EXPLORE) ++exploring;
        if (group->mode == GROUP_ATTACK) ++attacking;
    }
    if (playTime < rules.firstSortieAt) return;
    MAP_POINT home = player->homeTile;
    if (homeGroup.members.size() > 4 && exploring < 2)
    {
        const SECTOR& sector = sectorMap.FindUnexplored(home.x, home.y);
        int32_t unitType = 1 + Rand() % 2;
        if (auto group = homeGroup.SplitOff({unitType}))
        {
            group->SetMode(GROUP_EXPLORE, sector);
            groups.push_back(std::move(group));
        }
    }
    if (homeGroup.members.size() > rules.attackAbove && attacking == 0)
    {
        const SECTOR& sector = sectorMap.FindEnemy(home.x, home.y);
        int32_t n = rules.attackFewest + Rand() % 4;
        std::vector<int32_t> unitTypes;
        for (int32_t i = 0; i < n; ++i)
            unitTypes.push_back(1 + Rand() % 2);
        auto group = homeGroup.SplitOff(unitTypes);
        if (!group) return;
        MAP_POINT at = group->AveragePosition();
        if (sector.IsReachableFrom(*terrain, at.x, at.y))
        {
            if (firstAttackAt < 0) firstAttackAt = playTime;
            group->SetMode(GROUP_ATTACK, sector);
            groups.push_back(std::move(group));
        }
        else
            group->RemoveAll();
    }
}

MAP_POINT AI_CONTROLLER::FindBuildSite(int32_t type, int32_t cx, int32_t cy) const
{
    // The placement test makes a throw-away building for every place it looks at. The origin and the
    // corners of the footprint grown by 2 are among the tiles it requires to be walkable grass, so a
    // place where one of those is not can be passed over without it; the answer is the same.
    const BUILDING probe(type, 0, true, 0, 0, nullptr, nullptr, false, nullptr);
    auto grass = [this](int32_t x, int32_t y)
    {
        const MAP_TILE* tile = terrain->GetTile(x, y);
        return tile && tile->walkable && tile->groundType == 0;
    };
    auto canStand = [&](int32_t x, int32_t y)
    {
        int32_t x0 = x - 2, y0 = y - 2, x1 = x + probe.sizeX + 2, y1 = y + probe.sizeY + 2;
        return grass(x, y) && grass(x0, y0) && grass(x1, y0) && grass(x0, y1) && grass(x1, y1) &&
               CanPlaceBuilding(type, x, y, terrain);
    };
    const std::vector<TILE_RECT> ordered = OrderedSites();
    auto unordered = [&](int32_t x, int32_t y)
    {
        // The placement test would refuse this site once an ordered one is laid (or refuse that one once
        // this is): the footprint grown by 2 must stay clear of it.
        TILE_RECT grown{x - 2, y - 2, x + probe.sizeX + 2, y + probe.sizeY + 2};
        return std::none_of(ordered.begin(), ordered.end(),
                            [&](const TILE_RECT& o) {
                                return grown.left <= o.right && o.left <= grown.right &&
                                       grown.top <= o.bottom && o.top <= grown.bottom;
                            });
    };
    auto fits = [&](int32_t x, int32_t y) { return canStand(x, y) && unordered(x, y); };
    for (int32_t r = 0; r < SITE_RINGS; ++r)
    {
        for (int32_t x = cx - r; x <= cx + r; ++x)
        {
            if (fits(x, cy - r)) return {x, cy - r};
            if (fits(x, cy + r)) return {x, cy + r};
        }
        for (int32_t y = cy - r; y <= cy + r; ++y)
        {
            if (fits(cx - r, y)) return {cx - r, y};
            if (fits(cx + r, y)) return {cx + r, y};
        }
    }
    return {-1, -1};
}

std::vector<TILE_RECT> AI_CONTROLLER::OrderedSites() const
{
    std::vector<TILE_RECT> sites;
    for (const auto& object : player->objects)
    {
        if (object->isBuilding || object->dead) continue;
        const auto& farmer = static_cast<const UNIT&>(*object);
        if (farmer.state != UNIT::GoingToBuild) continue;
        const BUILDING footprint(farmer.buildType, 0, true, farmer.buildSite.x, farmer.buildSite.y, nullptr,
                                 nullptr, false, nullptr);
        sites.push_back(footprint.GetArea(0));
    }
    return sites;
}
