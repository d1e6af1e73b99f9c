// AI_CONTROLLER: the computer player of one side. Every 3 seconds it gathers the side's free objects
// into the home group and updates every group (ai/ai_group.h); every 10 seconds it re-examines its
// sector map (ai/sector_map.h), chooses the next unit to train by target shares, orders what that unit
// needs (ai/ai_action.h), and splits explore and attack groups off the home group. It only decides:
// the side's buildings and units carry the orders out. All times are the side's game time.
//
// Its difficulty sets how often it decides and when it is willing to attack, never what it knows: every
// level sees only what its own side's units report.
#pragma once

#include "ai/ai_group.h"
#include "ai/sector_map.h"

#include <memory>
#include <vector>

class PLAYER;
class TERRAIN;

enum DIFFICULTY : int32_t
{
    EASY = 0,
    NORMAL = 1, // the computer player as the game was made
    HARD = 2,
};

struct DIFFICULTY_RULES
{
    float regroupPeriod;  // game seconds between two Regroups
    float planPeriod;     // game seconds between two Plans
    float firstPlanDelay; // game seconds to the first Plan, before the side's team is added
    double firstSortieAt; // game seconds of play before any group may leave home to explore or attack
    size_t attackAbove;   // home group members above which an attack group is split off
    int32_t attackFewest; // the least units an attack group is drawn with; up to three more
};
// By DIFFICULTY. Easy decides at half the rate and sends no group out before ten minutes of the player's
// time (game time runs twice as fast); hard decides half again as often and attacks with two members fewer.
inline constexpr DIFFICULTY_RULES difficultyRules[3] = {
    {6.0f, 20.0f, 10.0f, 1200.0, 8, 3},
    {3.0f, 10.0f, 5.0f, 0.0, 8, 3},
    {3.0f, 5.0f, 3.0f, 0.0, 12, 6},
};

class AI_CONTROLLER
{
  public:
    AI_CONTROLLER(PLAYER* player, TERRAIN* terrain, int32_t difficulty = NORMAL);
    AI_CONTROLLER(const AI_CONTROLLER&) = delete;
    AI_CONTROLLER& operator=(const AI_CONTROLLER&) = delete;

    void Tick(float deltaTime);
    void Regroup();
    void Plan();
    void ChooseTraining();
    void FormGroups();
    // The footprint origin nearest (cx, cy), in square rings of radius 0 … 29, where a building of type
    // may stand, also once every building the side's farmers are on their way to lay stands; (−1, −1)
    // when there is none.
    MAP_POINT FindBuildSite(int32_t type, int32_t cx, int32_t cy) const;

    PLAYER* player = nullptr;                      // the side it plays; not owned
    TERRAIN* terrain = nullptr;                    // not owned
    SECTOR_MAP sectorMap;                          // 10 × 10 sectors of what the side has met
    AI_GROUP homeGroup;                            // every object of the side in no other group
    std::vector<std::unique_ptr<AI_GROUP>> groups; // explore and attack groups, in creation order
    float regroupTimer = 1.0f;                     // seconds to the next Regroup
    float planTimer = 0;                           // seconds to the next Plan: 5 + team at creation
    GROUP_RECT homeRect;                           // what the home group guards
    int32_t difficulty = NORMAL;                   // the DIFFICULTY it plays at, as a replay records it
    DIFFICULTY_RULES rules = difficultyRules[NORMAL];
    double playTime = 0;       // game seconds played
    double firstAttackAt = -1; // playTime when the first attack group set out; −1 before

  private:
    // The footprints of the buildings the side's farmers are on their way to lay.
    std::vector<TILE_RECT> OrderedSites() const;
    // The side's buildings' footprints grown by 5 and clamped to the map, bounded together; around the
    // home tile while the side has no building.
    GROUP_RECT HomeRectangle() const;
};
