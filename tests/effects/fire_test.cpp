// The fire's growth and extinction, and its smoke.
#include "effects/fire.h"

#include <gtest/gtest.h>

namespace
{
constexpr float STEP = 1.0f / 64;
} // namespace

TEST(EffectFire, StandsOnItsPointGrowsAxisByAxisAndShrinksAwayWhenExtinguished)
{
    EFFECT_FIRE fire(nullptr, {10, 0, 10}, {2, 2, 4});
    EXPECT_EQ(fire.transform.position, (VECTOR3{10, 1, 10}));
    ASSERT_NE(fire.smoke, nullptr);
    EXPECT_EQ(fire.smoke->emitter, (VECTOR3{10, 1.8f, 10}));
    EXPECT_EQ(fire.smoke->particles.size(), 100u);

    float time = 0;
    auto run = [&](float until)
    {
        while (time < until)
        {
            fire.Update(STEP);
            time += STEP;
        }
    };
    run(3.9f);
    EXPECT_LT(fire.transform.scale.z, 4.0f);
    EXPECT_NEAR(fire.transform.scale.x, 2.0f, STEP); // x and y stopped on their own, one step past at most
    run(4.0f);
    EXPECT_GE(fire.transform.scale.z, 4.0f); // full height after about 4 s
    const VECTOR3 full = fire.transform.scale;
    run(6.0f);
    EXPECT_EQ(fire.transform.scale, full); // burning: it never grows past its size
    EXPECT_NEAR(fire.age, 0.34f * 6, 1e-4f);
    EXPECT_FALSE(fire.IsFinished());

    fire.Extinguish();
    EXPECT_TRUE(fire.smoke->stopEmitting);
    while (!fire.IsFinished() && time < 10)
    {
        fire.Update(STEP);
        time += STEP;
    }
    EXPECT_NEAR(time - 6.0f, 1.34f, 0.02f); // x and y pass 0 first, z still above
    EXPECT_LE(fire.transform.scale.x, 0.0f);
    EXPECT_GT(fire.transform.scale.z, 0.0f);
}
