#include "core/countdown.h"

#include <gtest/gtest.h>

TEST(CountDown, RestartsAtTheFullPeriodNotTheRemainder)
{
    float timer = 1.0f;
    EXPECT_FALSE(CountDown(timer, 3.0f, 0.5f));
    EXPECT_FLOAT_EQ(timer, 0.5f);
    EXPECT_FALSE(CountDown(timer, 3.0f, 0.5f)); // exactly zero has not passed below
    EXPECT_TRUE(CountDown(timer, 3.0f, 0.25f));
    EXPECT_FLOAT_EQ(timer, 3.0f); // the overshoot of 0.25 is dropped
}
