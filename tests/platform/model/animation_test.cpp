/*
 * Checks how keyframes are sampled, how a matrix is split into scale, rotation and translation,
 * and how a controller plays sets into matrices. Most tests use a set that moves one frame,
 * "Bone". The controller tests register a matrix under that name, register the set, put it on
 * track 0 and advance the time, then read the pose back from the matrix. The controller writes
 * through the registered pointer, so the matrix has to outlive its use, and clones write to the
 * same one.
 */
#include "platform/model/animation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float PI = 3.14159265f;

// Builds a turn about Z from the sine and cosine of half the angle; a quarter turn gives z and w
// of about 0.707 each.
QUATERNION RotationZ(float radians)
{
    return {0, 0, std::sin(radians / 2), std::cos(radians / 2)};
}

// One frame, "Bone", moved by every kind of key over 100 ticks at 100 ticks a second.
std::shared_ptr<ANIMATION_SET> MakeSet(const std::string& name, double lastTick = 100)
{
    FRAME_ANIMATION bone;
    bone.frameName = "Bone";
    bone.scaleKeys = {{lastTick, {3, 3, 3}}, {0, {1, 1, 1}}}; // out of order on purpose
    bone.rotationKeys = {{0, RotationZ(0)}, {lastTick, RotationZ(PI / 2)}};
    // The middle key bends the path: x moves in the first half and y in the second. Blending only
    // the two end keys would give (5, 5, 0) halfway instead of (10, 0, 0).
    bone.translationKeys = {{0, {0, 0, 0}}, {lastTick / 2, {10, 0, 0}}, {lastTick, {10, 10, 0}}};
    // At 100 ticks a second, a lastTick of 100 makes a set of 1 s and 200 one of 2 s.
    return std::make_shared<ANIMATION_SET>(name, 100.0, std::vector<FRAME_ANIMATION>{bone});
}

void ExpectNear(const VECTOR3& actual, const VECTOR3& expected, const std::string& what = "")
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}
} // namespace

TEST(AnimationSet, InterpolatesEachKindOfKeyAndHoldsTheEnds)
{
    std::shared_ptr<ANIMATION_SET> set = MakeSet("Walk");
    EXPECT_DOUBLE_EQ(set->GetPeriod(), 1.0);
    struct CASE
    {
        double seconds;
        float scale, degrees;
        VECTOR3 translation;
    };
    // At 0.25 s the set is at tick 25: the scale is 1 + 2 * 0.25 = 1.5, the angle 90 * 0.25 = 22.5
    // degrees, and x is halfway to its key at tick 50, so 5. The times -1 and 7 lie outside the
    // keys and must hold the first and last one rather than extrapolate or loop.
    for (CASE c : {CASE{0, 1, 0, {0, 0, 0}}, CASE{0.25, 1.5f, 22.5f, {5, 0, 0}}, CASE{0.5, 2, 45, {10, 0, 0}},
                   CASE{0.75, 2.5f, 67.5f, {10, 5, 0}}, CASE{1.0, 3, 90, {10, 10, 0}},
                   CASE{-1, 1, 0, {0, 0, 0}}, CASE{7, 3, 90, {10, 10, 0}}})
    {
        VECTOR3 scale, translation;
        QUATERNION rotation;
        set->GetSRT(c.seconds, 0, scale, rotation, translation);
        std::string what = "at " + std::to_string(c.seconds);
        ExpectNear(scale, {c.scale, c.scale, c.scale}, what);
        ExpectNear(translation, c.translation, what);
        // atan2 of z and w gives half the angle, hence the doubling. The check depends on the
        // quaternion's sign: the negated one is the same rotation but would read 360 degrees off.
        EXPECT_NEAR(std::atan2(rotation.z, rotation.w) * 2 * 180 / PI, c.degrees, 1e-3) << what;
    }
}

TEST(AnimationSet, PeriodicPositionLoops)
{
    std::shared_ptr<ANIMATION_SET> set = MakeSet("Run", 200); // 2 s
    // With a period of 2 s, 2.0 wraps to 0 and not to 2, -0.5 counts back from the end to 1.5, and
    // 9.0 is four whole loops plus 1.0.
    for (auto [position, periodic] : {std::pair{0.5, 0.5}, {2.0, 0.0}, {2.5, 0.5}, {-0.5, 1.5}, {9.0, 1.0}})
        EXPECT_NEAR(set->GetPeriodicPosition(position), periodic, 1e-9) << position;
    // A set without keys has a period of 0, which cannot be divided by, so its position has to
    // come out as 0 and not as NaN.
    ANIMATION_SET still("Still", 4800, {});
    EXPECT_EQ(still.GetPeriod(), 0.0);
    EXPECT_EQ(still.GetPeriodicPosition(3.0), 0.0);
    EXPECT_EQ(set->GetPeriodicPosition(std::nan("")), 0.0);
}

TEST(AnimationSet, DecomposeUndoesSRT)
{
    struct CASE
    {
        VECTOR3 scale;
        QUATERNION rotation;
        VECTOR3 translation;
    };
    const float h = std::sqrt(0.5f);
    // The second case is a quarter turn about X. The third and fourth are half turns, where w is 0
    // and a decomposition that divides by w would break down.
    for (CASE c :
         {CASE{{1, 1, 1}, {0, 0, 0, 1}, {1, 2, 3}}, CASE{{2, 3, 4}, {h, 0, 0, h}, {0, 0, 0}},
          CASE{{1, 1, 1}, {0, 1, 0, 0}, {0, 0, 0}}, CASE{{0.5f, 0.5f, 0.5f}, {0, 0, 1, 0}, {-1, 0, 5}},
          CASE{{1, 2, 1}, QuaternionNormalize({0.3f, -0.5f, 0.2f, 0.6f}), {4, 4, 4}}})
    {
        MATRIX m = MatrixFromSRT(c.scale, c.rotation, c.translation);
        VECTOR3 scale, translation;
        QUATERNION rotation;
        MatrixDecompose(m, scale, rotation, translation);
        ExpectNear(scale, c.scale);
        ExpectNear(translation, c.translation);
        // The rotation is compared through the rebuilt matrix, because a quaternion and its
        // negation stand for the same rotation and either is a right answer.
        MATRIX back = MatrixFromSRT(scale, rotation, translation);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(back[r][k], m[r][k], 1e-5f);
    }
}

TEST(AnimationController, PlaysTrackZeroIntoItsOutputsByName)
{
    MATRIX bone = MatrixIdentity(), other = MatrixTranslation(7, 7, 7);
    // The first three limits are for outputs, sets and tracks. With 2 of each, a third output or
    // set is refused, and index 2 is out of range for sets and tracks alike.
    ANIMATION_CONTROLLER controller(2, 2, 2, 0);
    EXPECT_TRUE(controller.RegisterAnimationOutput("Bone", &bone));
    EXPECT_TRUE(controller.RegisterAnimationOutput("Other", &other));
    EXPECT_FALSE(controller.RegisterAnimationOutput("Third", &bone)); // full
    std::shared_ptr<ANIMATION_SET> walk = MakeSet("Walk"), run = MakeSet("Run", 200);
    EXPECT_TRUE(controller.RegisterAnimationSet(walk));
    EXPECT_TRUE(controller.RegisterAnimationSet(run));
    EXPECT_FALSE(controller.RegisterAnimationSet(MakeSet("Die")));
    EXPECT_EQ(controller.GetAnimationSet(1), run);
    EXPECT_EQ(controller.GetAnimationSet(2), nullptr);
    // A track takes only a set that is already registered with this controller.
    EXPECT_FALSE(controller.SetTrackAnimationSet(0, MakeSet("Stranger")));
    EXPECT_FALSE(controller.SetTrackAnimationSet(2, walk));
    ASSERT_TRUE(controller.SetTrackAnimationSetAt(0, 1));
    EXPECT_EQ(controller.GetTrackAnimationSet(0), run);
    EXPECT_FALSE(controller.SetTrackAnimationSetAt(0, 2));
    EXPECT_FALSE(controller.SetTrackAnimationSetAt(2, 0));
    EXPECT_EQ(controller.GetTrackAnimationSet(0), run) << "a refused index changed the track";

    ASSERT_TRUE(controller.SetTrackAnimationSet(0, walk));
    controller.AdvanceTime(0.5);
    // The translation lies in row 3 of the matrix, as vectors are rows here.
    ExpectNear({bone[3][0], bone[3][1], bone[3][2]}, {10, 0, 0});
    EXPECT_EQ(other, MatrixTranslation(7, 7, 7)); // no animation of that name

    // ResetTime restarts the global clock, not the track.
    controller.ResetTime();
    EXPECT_EQ(controller.GetTime(), 0.0);
    controller.AdvanceTime(0.25);
    EXPECT_DOUBLE_EQ(controller.GetTime(), 0.25);
    // The track went on from 0.5 by 0.25, so the pose is the one at 0.75 s, while the global clock
    // shows only the time since the reset.
    EXPECT_DOUBLE_EQ(controller.GetTrackPosition(0), 0.75);
    ExpectNear({bone[3][0], bone[3][1], bone[3][2]}, {10, 5, 0});

    controller.SetTrackPosition(0, 0.0);
    // Advancing by 0 writes the pose of the new track position. The first keys have scale 1, no
    // turn and no offset, which makes the identity.
    controller.AdvanceTime(0);
    EXPECT_EQ(bone, MatrixIdentity());
}

TEST(AnimationController, ClonesShareSetsAndOutputsButNotTime)
{
    MATRIX bone = MatrixIdentity();
    ANIMATION_CONTROLLER source(1, 2, 2, 0);
    source.RegisterAnimationOutput("Bone", &bone);
    source.RegisterAnimationSet(MakeSet("Walk"));
    source.RegisterAnimationSet(MakeSet("Run", 200));
    // Set 1 is put on the track, so that a clone that merely fell back to set 0 would be noticed.
    source.SetTrackAnimationSet(0, source.GetAnimationSet(1));

    EXPECT_EQ(source.CloneAnimationController(0, 2, 2, 0), nullptr); // fewer outputs than it has
    EXPECT_EQ(source.CloneAnimationController(1, 1, 2, 0), nullptr); // fewer sets
    EXPECT_EQ(source.CloneAnimationController(1, 2, 0, 0), nullptr); // no track
    std::unique_ptr<ANIMATION_CONTROLLER> a = source.CloneAnimationController(1, 2, 2, 0);
    std::unique_ptr<ANIMATION_CONTROLLER> b = source.CloneAnimationController(1, 2, 2, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetAnimationSet(0), source.GetAnimationSet(0)); // the same set, not a copy
    EXPECT_EQ(a->GetTrackAnimationSet(0), source.GetAnimationSet(1));

    // Changing the track of one clone must leave the other on "Run".
    a->SetTrackAnimationSet(0, a->GetAnimationSet(0));
    a->AdvanceTime(0.5); // "Walk" at 0.5: (10, 0, 0)
    ExpectNear({bone[3][0], bone[3][1], bone[3][2]}, {10, 0, 0}, "a");
    // Both clones write to the same matrix, so this replaces the pose written by a. Whoever needs
    // one clone's pose has to use it before another advances.
    b->AdvanceTime(1.5); // "Run" at 1.5 of 2: (10, 5, 0)
    ExpectNear({bone[3][0], bone[3][1], bone[3][2]}, {10, 5, 0}, "b");
    EXPECT_DOUBLE_EQ(a->GetTime(), 0.5);
    EXPECT_EQ(source.GetTime(), 0.0);
}

TEST(AnimationController, MoveTimeLeavesThePoseToTheNextAdvance)
{
    MATRIX bone = MatrixIdentity();
    ANIMATION_CONTROLLER controller(1, 1, 1, 0);
    controller.RegisterAnimationOutput("Bone", &bone);
    controller.RegisterAnimationSet(MakeSet("Walk"));
    controller.SetTrackAnimationSet(0, controller.GetAnimationSet(0));
    // Both the global clock and the track move on, but the output matrix is not written.
    controller.MoveTime(0.5);
    EXPECT_EQ(bone, MatrixIdentity());
    EXPECT_DOUBLE_EQ(controller.GetTime(), 0.5);
    EXPECT_DOUBLE_EQ(controller.GetTrackPosition(0), 0.5);
    controller.AdvanceTime(0); // poses where AdvanceTime(0.5) would have
    ExpectNear({bone[3][0], bone[3][1], bone[3][2]}, {10, 0, 0});
}
