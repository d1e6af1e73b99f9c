// The sector map: its fixed grid, what an evaluation learns from the tiles, and the choice of sectors.
#include "sides_map.h"

namespace
{
class SectorMap : public SIDES_MAP
{
  protected:
    SECTOR_MAP& Map() { return Ai().sectorMap; }
    SECTOR& At(int32_t row, int32_t column) { return Map().sectors[size_t(row * 10 + column)]; }
};
} // namespace

TEST_F(SectorMap, TheGridLeavesTheLastColumnAndRowOut)
{
    const int32_t bounds[11] = {0, 14, 29, 44, 59, 74, 89, 104, 119, 134, 149};
    ASSERT_EQ(Map().sectors.size(), 100u);
    for (int32_t i = 0; i < 10; ++i)
        for (int32_t j = 0; j < 10; ++j)
        {
            const SECTOR& s = At(i, j);
            EXPECT_EQ(s.x0, bounds[j]);
            EXPECT_EQ(s.x1, bounds[j + 1]);
            EXPECT_EQ(s.y0, bounds[i]);
            EXPECT_EQ(s.y1, bounds[i + 1]);
        }
    EXPECT_EQ(At(0, 0).Centre(), (MAP_POINT{7, 7}));

    // An own soldier and an enemy soldier in column 149: the enemy is on no sector's tile.
    Unit(red, SOLDIER, 140, 5);
    Unit(blue, SOLDIER, 149, 5);
    Map().Evaluate();
    EXPECT_EQ(At(0, 9).status, SECTOR_OWN);
    EXPECT_EQ(At(0, 9).enemyStrength, 0);
    EXPECT_EQ(At(0, 9).ownStrength, 12 * 180);
}

TEST_F(SectorMap, EvaluationLearnsOnlyWhereTheSideStands)
{
    struct CASE
    {
        const char* what;
        bool ownBuilding, ownFarmer, ownSoldier, enemySoldier, enemyBuilding;
        int32_t before, after;
    };
    const CASE cases[] = {
        {"own building and an enemy soldier", true, false, false, true, false, SECTOR_UNSEEN,
         SECTOR_THREATENED},
        {"the same with an own farmer", true, true, false, true, false, SECTOR_UNSEEN, SECTOR_CONTESTED},
        {"only own buildings, first look", true, false, false, false, false, SECTOR_UNSEEN, SECTOR_UNSEEN},
        {"only own buildings, known before", true, false, false, false, false, SECTOR_THREATENED,
         SECTOR_THREATENED},
        {"own soldier alone", false, false, true, false, false, SECTOR_UNSEEN, SECTOR_OWN},
        {"own soldier beside an enemy building", false, false, true, false, true, SECTOR_THREATENED,
         SECTOR_OWN},
        {"enemy soldier, nothing own", false, false, false, true, false, SECTOR_UNSEEN, SECTOR_UNSEEN},
        {"contested once, empty now", false, false, false, false, false, SECTOR_CONTESTED, SECTOR_CONTESTED},
        {"contested once, only enemies now", false, false, false, true, true, SECTOR_CONTESTED,
         SECTOR_CONTESTED},
    };
    for (const CASE& c : cases)
    {
        // Sector (row 2, column 2) covers columns and rows 29 … 43.
        TERRAIN local;
        MakePlain(local, 150, 150);
        PLAYER own(0, {}, &local, nullptr), enemy(1, {}, &local, nullptr);
        SECTOR_MAP map(&local, &own, 10, 10);
        SECTOR& s = map.sectors[22];
        s.status = c.before;
        if (c.ownBuilding) own.AddObject(TOWNHALL, 30, 30, true, true);
        if (c.ownFarmer) own.AddObject(FARMER, 40, 40, false, false);
        if (c.ownSoldier) own.AddObject(SOLDIER, 41, 40, false, false);
        if (c.enemySoldier) enemy.AddObject(SOLDIER, 38, 38, false, false);
        if (c.enemyBuilding) enemy.AddObject(BARRACKS, 33, 36, true, true);
        map.Evaluate();
        EXPECT_EQ(s.status, c.after) << c.what;
    }
}

TEST_F(SectorMap, UnexploredIsTheNearestReachableWithHomeBreakingTies)
{
    // From home (30, 30) the nearest unseen sector is the one holding it, row 2 column 2 (centre 36, 36).
    EXPECT_EQ(&Map().FindUnexplored(30, 30), &At(2, 2));
    // (14, 36) is 7 tiles from the centres of columns 0 and 1 of row 2, (7, 36) and (21, 36); column 1 is
    // nearer home.
    EXPECT_EQ(&Map().FindUnexplored(14, 36), &At(2, 1));
    // A wall of rock around the home sector's tiles (29 … 43) makes every other sector unreachable.
    for (int32_t i = 28; i <= 44; ++i)
        for (MAP_POINT p : {MAP_POINT{i, 28}, MAP_POINT{i, 44}, MAP_POINT{28, i}, MAP_POINT{44, i}})
            terrain.GetTile(p.x, p.y)->walkable = 0;
    terrain.ComputeRegions();
    At(2, 2).status = SECTOR_OWN;
    // Every reachable sector known: a random one, drawn from the shared generator.
    SRand(99);
    const SECTOR& random = Map().FindUnexplored(36, 36);
    SRand(99);
    EXPECT_EQ(&random, &Map().sectors[size_t(Rand() % 100)]);
}

TEST_F(SectorMap, EqualScoresKeepTheEarlierSector)
{
    // Home on the vertical line between columns 0 and 1 of row 0 (centres 7 and 21): from (14, 7) both
    // are 7 away from the point and from home.
    red.homeTile = {14, 7};
    EXPECT_EQ(&Map().FindUnexplored(14, 7), &At(0, 0));
    At(0, 0).status = SECTOR_THREATENED;
    At(0, 1).status = SECTOR_CONTESTED;
    EXPECT_EQ(&Map().FindEnemy(14, 7), &At(0, 0));
}

TEST_F(SectorMap, EnemyIsTheNearestHostileSectorReachableOrNot)
{
    SRand(5);
    const SECTOR& none = Map().FindEnemy(30, 30);
    SRand(5);
    EXPECT_EQ(&none, &Map().sectors[size_t(Rand() % 100)]);
    At(9, 9).status = SECTOR_CONTESTED;
    At(5, 5).status = SECTOR_THREATENED;
    At(2, 5).status = SECTOR_OWN;
    EXPECT_EQ(&Map().FindEnemy(30, 30), &At(5, 5));
}
