// Unit groups: members and their back references, the shares that set a group's state, enemy reports,
// splitting, and where the orders send members.
#include "sides_map.h"

namespace
{
// Checks a computer side's groups by building a small cast of units on an open map, giving the
// group one order or update, and reading back its members, state and destinations. The group
// refers to objects that the sides own, and each member points back to its group, so several tests
// look at both ends of that link. State is recomputed from the members' own states during Update,
// which is why tests set those by hand first. Destinations are random, so they are checked either
// against a range or by replaying the seeded generator.
class Group : public SIDES_MAP
{
  protected:
    AI_GROUP group{&Ai(), 60}; // twice red's unit limit
    AI_GROUP& Home() { return Ai().homeGroup; }
};

// The upper bounds are exclusive before the slack is added: for 10 to 20 the draw yields 10 to 19,
// so 8 to 21 passes.
bool InsideDrawnRange(MAP_POINT p, const GROUP_RECT& r)
{
    // FindFreeTile may step one or two tiles off the drawn point when it is taken.
    return p.x >= r.x0 - 2 && p.x < r.x1 + 2 && p.y >= r.y0 - 2 && p.y < r.y1 + 2;
}
} // namespace

TEST_F(Group, SharesOfFightersAndWalkersSetTheState)
{
    struct CASE
    {
        const char* what;
        int32_t buildings, units, attacking, walking, dead;
        int32_t state;
    };
    // The pairs sit on either side of a threshold. Attacking needs a fifth: 2 of 10 is enough, 1
    // of 10 is not. Walking needs more than that, since 1 of 5 stays CALM and 2 of 5 is MARCHING.
    const CASE cases[] = {
        {"3 buildings, 7 units, 2 attacking", 3, 7, 2, 0, 0, FIGHTING},
        {"3 buildings, 7 units, 1 attacking", 3, 7, 1, 0, 0, CALM},
        {"5 units, 2 walking", 0, 5, 0, 2, 0, MARCHING},
        {"5 units, 1 walking", 0, 5, 0, 1, 0, CALM},
        // 1 of 5 attacking is a fifth; the dead sixth member must not count in n.
        {"5 living units, 1 attacking, 1 dead", 0, 6, 1, 0, 1, FIGHTING},
    };
    int32_t row = 0;
    for (const CASE& c : cases)
    {
        // Each case on rows of its own, so no two share a tile.
        row += 10;
        AI_GROUP g(&Ai(), 60);
        for (int32_t i = 0; i < c.buildings; ++i)
            g.AddMember(&Building(red, TOWER, 10 + 6 * i, row));
        for (int32_t i = 0; i < c.units; ++i)
        {
            UNIT& u = Unit(red, SOLDIER, 10 + 2 * i, row + 5);
            // Attackers are taken from the front, walkers right after them and the dead from the
            // back, so in these cases no unit has two roles.
            if (i < c.attacking) u.state = UNIT::Attacking;
            if (i >= c.attacking && i < c.attacking + c.walking) u.moving = true;
            if (i >= c.units - c.dead) u.TakeDamage(1000, nullptr);
            g.AddMember(&u);
        }
        g.Update();
        EXPECT_EQ(g.state, c.state) << c.what;
        EXPECT_EQ(g.members.size(), size_t(c.buildings + c.units - c.dead)) << c.what;
        g.RemoveAll();
        EXPECT_TRUE(g.IsEmpty());
    }
}

TEST_F(Group, MembersPointBackAndLeaveWhenDeadDeletedOrDestroyedWith)
{
    UNIT& a = Unit(red, SOLDIER, 10, 10);
    UNIT& b = Unit(red, MAGICIAN, 12, 10);
    group.AddMember(&a);
    // Adding a member again must not create a second entry, or the count below would be 3.
    group.AddMember(&a);
    group.AddMember(&b);
    EXPECT_EQ(group.members.size(), 2u);
    EXPECT_EQ(a.aiGroup, &group);
    group.RemoveMember(&a);
    EXPECT_EQ(a.aiGroup, nullptr);
    EXPECT_EQ(group.members.size(), 1u);

    // b deleted by its side: the group drops the reference at its next update.
    group.AddMember(&a);
    red.RemoveObject(&b);
    // No update has run since b was deleted, so the average itself has to pass over the expired
    // reference. Counting b at (12, 10) would give (11, 10).
    EXPECT_EQ(group.AveragePosition(), (MAP_POINT{10, 10}));
    group.Update();
    ASSERT_EQ(group.members.size(), 1u);
    {
        // The unit outlives this inner group, so the group's destruction must clear the back
        // pointer or it would dangle.
        AI_GROUP doomed(&Ai(), 60);
        group.RemoveMember(&a);
        doomed.AddMember(&a);
    }
    EXPECT_EQ(a.aiGroup, nullptr);
}

TEST_F(Group, ReportsHoldEachEnemyOnceUpToTwiceTheUnitLimit)
{
    AI_GROUP capped{&Ai(), 20}; // twice a unit limit of 10
    std::vector<MAPOBJECT*> seen;
    for (int32_t i = 0; i < 15; ++i)
        seen.push_back(&Unit(blue, SOLDIER, 2 * i, 50));
    capped.ReportEnemies({seen[0], seen[0], seen[1]});
    EXPECT_EQ(capped.reportedEnemies.size(), 2u);
    capped.ReportEnemies(seen); // 2 held: all 15 go in, past the limit of 20 within one report
    EXPECT_EQ(capped.reportedEnemies.size(), 15u);
    // Every enemy here is already held, so a repeated report adds nothing.
    capped.ReportEnemies(seen);
    EXPECT_EQ(capped.reportedEnemies.size(), 15u);
    std::vector<MAPOBJECT*> more;
    for (int32_t i = 0; i < 10; ++i)
        more.push_back(&Unit(blue, MAGICIAN, 2 * i, 60));
    capped.ReportEnemies(more); // 15 held, not more than 20: accepted
    EXPECT_EQ(capped.reportedEnemies.size(), 25u);
    capped.ReportEnemies({&Unit(blue, FARMER, 1, 70)}); // more than 20 held: ignored
    EXPECT_EQ(capped.reportedEnemies.size(), 25u);
}

TEST_F(Group, SplitOffMovesTheFirstUnitOfEachTypeAndNeverABuilding)
{
    Home().AddMember(&Building(red, BARRACKS, 40, 40));
    UNIT& soldier = Unit(red, SOLDIER, 30, 30);
    UNIT& magician = Unit(red, MAGICIAN, 31, 30);
    Home().AddMember(&soldier);
    Home().AddMember(&magician);

    EXPECT_EQ(Home().SplitOff({}), nullptr);
    EXPECT_EQ(Home().SplitOff({FARMER}), nullptr);
    EXPECT_EQ(Home().members.size(), 3u);
    // Home has a single magician, so the second request for one finds nobody and is passed over
    // without failing the split.
    std::unique_ptr<AI_GROUP> split = Home().SplitOff({SOLDIER, MAGICIAN, MAGICIAN});
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->members.size(), 2u);
    EXPECT_EQ(split->members[0].lock().get(), &soldier);
    EXPECT_EQ(soldier.aiGroup, split.get());
    EXPECT_EQ(magician.aiGroup, split.get());
    EXPECT_EQ(split->mode, GROUP_IDLE);
    EXPECT_EQ(split->owner, &Ai());
    EXPECT_EQ(Home().members.size(), 1u); // the barracks
    // The only magician has left with the split, and the barracks cannot stand in for it.
    EXPECT_EQ(Home().SplitOff({MAGICIAN}), nullptr);
}

TEST_F(Group, ReturnIntoSendsOnlyMembersOutsideTheBoundsBack)
{
    // x = 20 lies on the far bound and still counts as inside, so this soldier stays put; one tile
    // further is outside.
    UNIT& edge = Unit(red, SOLDIER, 20, 15);
    UNIT& outside = Unit(red, SOLDIER, 21, 15);
    Building(red, TOWER, 60, 60);
    group.AddMember(&edge);
    group.AddMember(&outside);
    // The tower is the third object added to red, hence index 2.
    group.AddMember(red.objects[2].get());
    const GROUP_RECT area{10, 10, 20, 20};
    group.ReturnInto(area);
    EXPECT_EQ(edge.state, UNIT::Idle);
    EXPECT_FALSE(edge.moving);
    EXPECT_EQ(outside.state, UNIT::GroupMoving);
    EXPECT_TRUE(outside.moving);
    EXPECT_TRUE(InsideDrawnRange(outside.destination, area));
    EXPECT_EQ(group.rect.x1, 20);
}

TEST_F(Group, SendToDrawsEachMembersRowThenColumnAndSkipsAttackers)
{
    UNIT& first = Unit(red, SOLDIER, 70, 70);
    UNIT& fighter = Unit(red, SOLDIER, 72, 70);
    UNIT& second = Unit(red, MAGICIAN, 74, 70);
    fighter.state = UNIT::Attacking;
    for (UNIT* u : {&first, &fighter, &second})
        group.AddMember(u);
    const GROUP_RECT sector{104, 29, 119, 44};
    SRand(1234);
    // The sector is 15 tiles each way, and the draws must keep this order: row before column,
    // member by member. Seeding again lets SendTo repeat them. The fighter must use up no draw, or
    // the second walker would get other numbers.
    int32_t dy1 = Rand() % 15, dx1 = Rand() % 15, dy2 = Rand() % 15, dx2 = Rand() % 15;
    SRand(1234);
    group.SendTo(sector);
    EXPECT_EQ(first.destination, (MAP_POINT{104 + dx1, 29 + dy1}));
    EXPECT_EQ(second.destination, (MAP_POINT{104 + dx2, 29 + dy2}));
    EXPECT_EQ(first.state, UNIT::Moving);
    EXPECT_EQ(fighter.state, UNIT::Attacking);
    EXPECT_FALSE(fighter.moving);
}

TEST_F(Group, AnAttackGroupAtRestMarchesOnTheNearestHostileSector)
{
    UNIT& soldier = Unit(red, SOLDIER, 30, 30);
    group.AddMember(&soldier);
    Ai().sectorMap.sectors[55].status = SECTOR_CONTESTED; // row 5, column 5: 74 … 88
    // Sector 12 is row 1, column 2, a different place from the hostile sector, so the destination
    // shows which of the two was followed.
    group.SetMode(GROUP_ATTACK, Ai().sectorMap.sectors[12]);
    group.Update();
    EXPECT_EQ(group.state, CALM);
    EXPECT_TRUE(InsideDrawnRange(soldier.destination, {74, 74, 89, 89}));
    EXPECT_EQ(group.rect.x0, Ai().sectorMap.sectors[12].x0); // the target is chosen afresh, rect kept
}

TEST_F(Group, AFightingHomeGroupEngagesWhatWasReportedAndEmptiesTheReports)
{
    UNIT& idle = Unit(red, SOLDIER, 30, 30);
    UNIT& fighter = Unit(red, SOLDIER, 32, 30);
    // One attacker of two members is half, well over the fifth that makes the group FIGHTING.
    fighter.state = UNIT::Attacking;
    UNIT& enemy = Unit(blue, FARMER, 36, 30);
    Home().AddMember(&idle);
    Home().AddMember(&fighter);
    Home().SetMode(GROUP_HOME, GROUP_RECT{20, 20, 40, 40});
    // The report has to come before Update, which both hands out the targets and clears the list.
    Home().ReportEnemies({&enemy});
    Home().Update();
    EXPECT_EQ(Home().state, FIGHTING);
    EXPECT_EQ(idle.target.lock().get(), &enemy);
    EXPECT_EQ(idle.state, UNIT::Chasing);
    EXPECT_TRUE(Home().reportedEnemies.empty());
}
