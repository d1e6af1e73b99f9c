// The computer player's controller: its timers, what it trains and builds, where it builds, and the
// groups it forms.
#include "ai/ai_action.h"
#include "sides_map.h"

#include <algorithm>

namespace
{
class Controller : public SIDES_MAP
{
  protected:
    // The side's three buildings, finished and idle, far from everything else.
    void AllBuildings()
    {
        Building(red, TOWNHALL, 60, 10);
        Building(red, BARRACKS, 70, 10);
        Building(red, TOWER, 80, 10);
    }
    const BUILDING* Training()
    {
        for (const auto& o : red.objects)
            if (o->isBuilding && static_cast<BUILDING&>(*o).training) return static_cast<BUILDING*>(o.get());
        return nullptr;
    }
};
} // namespace

TEST_F(Controller, TrainingFollowsTheLargestShortfallOfTheShares)
{
    struct CASE
    {
        int32_t farmers, soldiers, magicians, limit;
        int32_t trained; // building type that starts training, −1 for none
    };
    const CASE cases[] = {
        {3, 5, 2, 30, TOWER},    // deficits −2, 0, 2
        {1, 1, 0, 30, BARRACKS}, // −1, 0, 0: the tie goes to the earlier type
        {1, 0, 0, 30, BARRACKS}, // a lone farmer: 0 beats −1
        {0, 0, 0, 30, -1},       // no units, no ratio
        {3, 5, 2, 10, -1},       // at the limit, whatever stands idle
        {0, 10, 10, 30, TOWNHALL},
    };
    for (const CASE& c : cases)
    {
        TERRAIN local;
        MakePlain(local, 150, 150);
        PLAYER side(0, {}, &local, nullptr, {c.limit});
        side.homeTile = {30, 30};
        AI_CONTROLLER ai(&side, &local);
        side.resources = 100;
        side.AddObject(TOWNHALL, 60, 10, true, true);
        side.AddObject(BARRACKS, 70, 10, true, true);
        side.AddObject(TOWER, 80, 10, true, true);
        int32_t x = 10;
        for (auto [type, n] : {std::pair{FARMER, c.farmers}, {SOLDIER, c.soldiers}, {MAGICIAN, c.magicians}})
            for (int32_t i = 0; i < n; ++i, x += 2)
                side.AddObject(type, x, 100, false, false);
        ai.ChooseTraining();
        int32_t trained = -1;
        for (const auto& o : side.objects)
            if (o->isBuilding && static_cast<BUILDING&>(*o).training) trained = o->type;
        EXPECT_EQ(trained, c.trained) << c.farmers << " " << c.soldiers << " " << c.magicians;
    }
}

TEST_F(Controller, UnitsInTrainingCountTowardTheLimit)
{
    // Two buildings of each kind, so that whatever the shares choose, a second one stands idle for it.
    for (int32_t repeat = 0; repeat < 3; ++repeat)
    {
        const int32_t inList = 28 + repeat % 2; // 28, 29, 28
        TERRAIN local;
        MakePlain(local, 150, 150);
        PLAYER side(0, {}, &local, nullptr, {30});
        side.homeTile = {30, 30};
        AI_CONTROLLER controller(&side, &local);
        side.resources = 500;
        for (int32_t type : {TOWNHALL, BARRACKS, TOWER})
            for (int32_t x : {40, 60})
                side.AddObject(type, x + 10 * type, 10 + 20 * (x == 60), true, true);
        for (int32_t i = 0; i < inList; ++i)
            side.AddObject(i % 3, 10 + 2 * (i % 30), 100 + i / 30, false, false);
        if (repeat == 2)
        {
            // A farmer waiting inside the townhall it lays counts like one in the list.
            MAPOBJECT* farmer = side.AddObject(FARMER, 120, 120, false, false);
            std::shared_ptr<MAPOBJECT> held = side.RemoveObject(farmer);
            static_cast<BUILDING*>(side.AddObject(TOWNHALL, 110, 130, true, false))
                ->TakeInBuilder(std::move(held));
        }
        for (int i = 0; i < 4; ++i)
            controller.ChooseTraining();
        int32_t training = 0;
        for (const auto& o : side.objects)
            training += o->isBuilding && static_cast<BUILDING&>(*o).training;
        EXPECT_EQ(training, 30 - inList - (repeat == 2)) << inList << " in the list";
    }
}

TEST_F(Controller, EachWishNamesWhatItNeedsFirst)
{
    auto chain = [this](std::unique_ptr<AI_ACTION> action)
    {
        std::vector<std::string> steps;
        while (action)
        {
            if (auto* t = dynamic_cast<TRAIN_UNIT*>(action.get()))
                steps.push_back("train " + std::to_string(t->unitType));
            else
                steps.push_back("build " +
                                std::to_string(static_cast<CONSTRUCT_BUILDING&>(*action).buildingType));
            action = action->Prerequisite(red);
        }
        return steps;
    };
    using STEPS = std::vector<std::string>;
    EXPECT_EQ(chain(std::make_unique<TRAIN_UNIT>(FARMER)), STEPS{"train 0"}); // no farmer: none to build with
    EXPECT_EQ(chain(std::make_unique<TRAIN_UNIT>(SOLDIER)), (STEPS{"train 1", "build 1", "train 0"}));
    Unit(red, FARMER, 60, 60);
    EXPECT_EQ(chain(std::make_unique<TRAIN_UNIT>(FARMER)), (STEPS{"train 0", "build 0"}));
    EXPECT_EQ(chain(std::make_unique<TRAIN_UNIT>(MAGICIAN)), (STEPS{"train 2", "build 2", "build 0"}));
    Building(red, TOWNHALL, 40, 40, false); // unfinished counts
    EXPECT_EQ(chain(std::make_unique<TRAIN_UNIT>(MAGICIAN)), (STEPS{"train 2", "build 2", "build 1"}));
    EXPECT_EQ(chain(std::make_unique<TRAIN_UNIT>(FARMER)), STEPS{"train 0"});

    // Carried out: the idle farmer is sent to lay the barracks down on the site nearest home.
    red.resources = 20;
    const MAP_POINT nearest = Ai().FindBuildSite(BARRACKS, 30, 30);
    CONSTRUCT_BUILDING(BARRACKS).Execute(red, Ai());
    const auto& farmer = static_cast<const UNIT&>(*red.objects[0]);
    EXPECT_EQ(farmer.state, UNIT::GoingToBuild);
    EXPECT_EQ(farmer.buildType, BARRACKS);
    EXPECT_EQ(farmer.buildSite, nearest);
}

TEST_F(Controller, ASecondFarmerIsNotSentToASiteAnotherIsOnItsWayTo)
{
    UNIT& first = Unit(red, FARMER, 60, 60);
    UNIT& second = Unit(red, FARMER, 62, 60);
    red.resources = 100;
    CONSTRUCT_BUILDING(TOWNHALL).Execute(red, Ai());
    ASSERT_EQ(first.state, UNIT::GoingToBuild);
    CONSTRUCT_BUILDING(BARRACKS).Execute(red, Ai());
    ASSERT_EQ(second.state, UNIT::GoingToBuild);
    // The first site laid, the second can still be laid beside it.
    Building(red, first.buildType, first.buildSite.x, first.buildSite.y, false);
    EXPECT_TRUE(CanPlaceBuilding(second.buildType, second.buildSite.x, second.buildSite.y, &terrain));
}

TEST_F(Controller, BuildSitesAreSearchedInRingsAroundTheCentre)
{
    EXPECT_EQ(Ai().FindBuildSite(TOWER, 30, 30), (MAP_POINT{30, 30}));
    // Rock at (30, 28) spoils every origin whose footprint grown by 2 covers it (26 … 32 × 24 … 30): ring 0
    // fails, and on ring 1 (29, 31) is tested right after (29, 29).
    terrain.GetTile(30, 28)->walkable = 0;
    EXPECT_EQ(Ai().FindBuildSite(TOWER, 30, 30), (MAP_POINT{29, 31}));
    TERRAIN tiny;
    MakePlain(tiny, 6, 6);
    AI_CONTROLLER small(&red, &tiny);
    EXPECT_EQ(small.FindBuildSite(TOWER, 3, 3), (MAP_POINT{-1, -1}));
}

TEST_F(Controller, ASideWithNobodyLeftIsPlayedWithoutFailing)
{
    PLAYER stranded(2, {}, &terrain, nullptr);
    stranded.homeTile = {20, 20};
    AI_CONTROLLER ai(&stranded, &terrain);
    for (float time = 0; time < 30; time += 0.5f)
    {
        stranded.Update(0.5f);
        ai.Tick(0.5f);
    }
    EXPECT_TRUE(stranded.objects.empty());
    EXPECT_TRUE(ai.groups.empty());
}

TEST_F(Controller, SidesPlanFirstAfterFivePlusTheirTeamSeconds)
{
    for (int32_t team : {1, 2})
    {
        PLAYER side(team, {}, &terrain, nullptr);
        side.homeTile = {100, 100};
        AI_CONTROLLER ai(&side, &terrain);
        side.AddObject(SOLDIER, 100 + 10 * team, 100, false, false);
        float time = 0;
        const SECTOR& at = ai.sectorMap.sectors[66 + size_t(team)];
        while (at.status == SECTOR_UNSEEN && time < 20)
            ai.Tick(0.25f), time += 0.25f;
        // The timer runs out once it is below 0: a quarter second after 5 + team.
        EXPECT_FLOAT_EQ(time, 5.25f + float(team)) << team;
    }
}

TEST_F(Controller, RegroupGathersFreeObjectsAndGuardsTheBuildingsOrTheStart)
{
    UNIT& farmer = Unit(red, FARMER, 30, 30);
    UNIT& dead = Unit(red, SOLDIER, 32, 30);
    dead.TakeDamage(1000, nullptr);
    Ai().Regroup();
    EXPECT_EQ(farmer.aiGroup, &Ai().homeGroup);
    EXPECT_EQ(dead.aiGroup, nullptr);
    // No building yet: the home tile grown by 5, so the orders have tiles to draw from.
    EXPECT_EQ(Ai().homeRect.x0, 25);
    EXPECT_EQ(Ai().homeRect.x1, 35);
    EXPECT_EQ(Ai().homeGroup.mode, GROUP_HOME);

    Building(red, TOWNHALL, 40, 40);    // footprint 40 … 44 × 40 … 42
    Building(red, TOWER, 2, 60, false); // 2 … 4 × 60 … 62, grown and clamped at the edge
    Ai().Regroup();
    EXPECT_EQ(Ai().homeRect.x0, 0);
    EXPECT_EQ(Ai().homeRect.y0, 35);
    EXPECT_EQ(Ai().homeRect.x1, 49);
    EXPECT_EQ(Ai().homeRect.y1, 67);
    EXPECT_EQ(Ai().homeGroup.members.size(), 3u);

    // The first empty group goes, one per regroup.
    Ai().groups.push_back(std::make_unique<AI_GROUP>(&Ai(), 60));
    Ai().groups.push_back(std::make_unique<AI_GROUP>(&Ai(), 60));
    Ai().Regroup();
    EXPECT_EQ(Ai().groups.size(), 1u);
}

TEST_F(Controller, GroupsFormOnlyFromSoldiersAndMagicians)
{
    // Nine members, none a soldier or magician: nothing to explore or attack with.
    for (int32_t i = 0; i < 6; ++i)
        Unit(red, FARMER, 20 + 2 * i, 20);
    for (int32_t i = 0; i < 3; ++i)
        Building(red, TOWER, 20 + 5 * i, 40);
    Ai().Regroup();
    ASSERT_EQ(Ai().homeGroup.members.size(), 9u);
    Ai().FormGroups();
    EXPECT_TRUE(Ai().groups.empty());
    EXPECT_EQ(Ai().homeGroup.members.size(), 9u);

    // With soldiers and magicians: one explorer of one unit, and an attack group of three to six.
    // Eight of each, so that whatever the draws take, both types are left for a later split.
    for (int32_t i = 0; i < 8; ++i)
        Unit(red, SOLDIER, 20 + 2 * i, 60), Unit(red, MAGICIAN, 20 + 2 * i, 62);
    Ai().Regroup();
    Ai().FormGroups();
    ASSERT_EQ(Ai().groups.size(), 2u);
    EXPECT_EQ(Ai().groups[0]->mode, GROUP_EXPLORE);
    EXPECT_EQ(Ai().groups[0]->members.size(), 1u);
    EXPECT_EQ(Ai().groups[1]->mode, GROUP_ATTACK);
    EXPECT_GE(Ai().groups[1]->members.size(), 3u);
    EXPECT_LE(Ai().groups[1]->members.size(), 6u);
    for (const auto& group : Ai().groups)
        for (const OBJECT_REF& member : group->members)
        {
            EXPECT_NE(member.lock()->type, FARMER);
            EXPECT_EQ(member.lock()->aiGroup, group.get());
        }
    // Another plan adds a second explorer but no second attack group.
    Ai().FormGroups();
    EXPECT_EQ(Ai().groups.size(), 3u);
    EXPECT_EQ(Ai().groups[2]->mode, GROUP_EXPLORE);
}

TEST_F(Controller, TheDifficultySetsHowOftenItDecidesAndWhenAndHowStrongItsGroupsLeave)
{
    struct CASE
    {
        int32_t difficulty;
        float firstPlan, planSpacing, regroupSpacing; // game seconds, at steps of a quarter second
        bool groupsAtOnce;                            // groups leave from the start of play
        size_t fewestAttackers;
    };
    const CASE cases[] = {
        {EASY, 10.25f, 20.25f, 6.25f, false, 3},
        {NORMAL, 5.25f, 10.25f, 3.25f, true, 3},
        {HARD, 3.25f, 5.25f, 3.25f, true, 6},
    };
    Unit(blue, FARMER, 120, 120); // an enemy where an attack can reach it
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.difficulty);
        PLAYER side(0, {}, &terrain, nullptr);
        side.homeTile = {30, 30};
        AI_CONTROLLER ai(&side, &terrain, c.difficulty);
        std::vector<float> plans, regroups;
        float time = 0, lastPlan = ai.planTimer, lastRegroup = ai.regroupTimer;
        while (time < 60)
        {
            ai.Tick(0.25f), time += 0.25f;
            if (ai.planTimer > lastPlan) plans.push_back(time);
            if (ai.regroupTimer > lastRegroup) regroups.push_back(time);
            lastPlan = ai.planTimer, lastRegroup = ai.regroupTimer;
        }
        ASSERT_GE(plans.size(), 2u);
        ASSERT_GE(regroups.size(), 3u);
        EXPECT_FLOAT_EQ(plans[0], c.firstPlan);
        EXPECT_FLOAT_EQ(plans[1] - plans[0], c.planSpacing);
        EXPECT_FLOAT_EQ(regroups[2] - regroups[1], c.regroupSpacing);

        // Sixteen fighters at home.
        for (int32_t i = 0; i < 8; ++i)
            Unit(side, SOLDIER, 20 + 2 * i, 60), Unit(side, MAGICIAN, 20 + 2 * i, 62);
        ai.sectorMap.Evaluate();
        ai.Regroup();
        ai.FormGroups();
        EXPECT_EQ(!ai.groups.empty(), c.groupsAtOnce);
        if (!c.groupsAtOnce)
        {
            ai.playTime = 1200; // ten minutes of the player's time
            ai.FormGroups();
            EXPECT_FALSE(ai.groups.empty());
        }
        const auto attack = std::find_if(ai.groups.begin(), ai.groups.end(),
                                         [](const auto& g) { return g->mode == GROUP_ATTACK; });
        ASSERT_NE(attack, ai.groups.end());
        EXPECT_GE((*attack)->members.size(), c.fewestAttackers);
        EXPECT_LE((*attack)->members.size(), c.fewestAttackers + 3);
        EXPECT_GE(ai.firstAttackAt, 0.0);
    }
}
