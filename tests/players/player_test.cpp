// The side's own bookkeeping: money over time, its object list, and the removal of the dead.
#include "plain.h"
#include "players/player.h"

#include <gtest/gtest.h>

namespace
{
class Side : public ::testing::Test
{
  protected:
    Side() { MakePlain(terrain, 20, 20); }
    TERRAIN terrain;
    PLAYER side{0, {1, 0, 0, 1}, &terrain, nullptr};
};
} // namespace

TEST_F(Side, MoneyGrowsThreeQuartersAUnitASecondUpToAHundred)
{
    EXPECT_EQ(side.resources, 0.0f);
    for (int frame = 0; frame < 50; ++frame)
        side.Update(0.5f);
    EXPECT_FLOAT_EQ(side.resources, 18.75f);
    for (int frame = 0; frame < 300; ++frame)
        side.Update(0.5f);
    EXPECT_EQ(side.resources, 100.0f);
}

TEST_F(Side, AddAndRemoveKeepCreationOrderAndRemoveHandsTheObjectOver)
{
    MAPOBJECT* first = side.AddObject(FARMER, 2, 2, false, false);
    MAPOBJECT* townhall = side.AddObject(TOWNHALL, 8, 8, true, false);
    MAPOBJECT* last = side.AddObject(SOLDIER, 4, 2, false, false);
    EXPECT_EQ(townhall->name, "Townhall");
    EXPECT_EQ(static_cast<BUILDING*>(townhall)->progress, 0.0f);
    EXPECT_EQ(static_cast<UNIT*>(last)->owner, &side);
    OBJECT_REF firstRef = first->Ref();
    std::shared_ptr<MAPOBJECT> taken = side.RemoveObject(first);
    EXPECT_EQ(taken.get(), first);
    EXPECT_EQ(side.RemoveObject(first), nullptr);
    ASSERT_EQ(side.objects.size(), 2u);
    EXPECT_EQ(side.objects[0].get(), townhall);
    EXPECT_EQ(side.objects[1].get(), last);
    taken.reset();
    EXPECT_TRUE(firstRef.expired());
}

TEST_F(Side, AtMostOneFinishedObjectIsRemovedAFrameAndReferencesToItExpire)
{
    // Two dead units with no mesh to play a death: they sink at once, three units in 150 s.
    MAPOBJECT* a = side.AddObject(FARMER, 2, 2, false, false);
    MAPOBJECT* b = side.AddObject(FARMER, 4, 4, false, false);
    side.AddObject(FARMER, 6, 6, false, false);
    OBJECT_REF refA = a->Ref(), refB = b->Ref();
    a->TakeDamage(100, nullptr);
    b->TakeDamage(100, nullptr);
    int frames = 0;
    for (; frames < 200 && !refA.expired(); ++frames)
        side.Update(1.0f);
    EXPECT_EQ(frames, 151);
    EXPECT_FALSE(refB.expired()); // just as removable, but its turn is the next frame
    EXPECT_EQ(side.objects.size(), 2u);
    side.Update(1.0f);
    EXPECT_TRUE(refB.expired());
    EXPECT_EQ(side.objects.size(), 1u);
}

TEST_F(Side, TheSideListFeedsTheFogGridsAsItIs)
{
    side.AddObject(FARMER, 3, 3, false, false); // sight 7
    terrain.UpdateFogGrids(side.objects);
    EXPECT_EQ(terrain.visibleNow[3 + 3 * 20], 1);
    EXPECT_EQ(terrain.visibleNow[19 + 19 * 20], 0);
}
