// The fireball's course (gathering, flight, one hit, burst) and what it does when its target or caster
// dies or leaves the game.
#include "objects/fireball.h"

#include <gtest/gtest.h>

namespace
{
constexpr float STEP = 1.0f / 64; // exact in binary: the flight of 6 units takes exactly 128 steps

// What the target saw, kept outside it so that it can be read after the target is gone.
struct HITS
{
    int count = 0;
    int amount = 0;
    MAPOBJECT* attacker = nullptr;
};

class TARGET : public MAPOBJECT
{
  public:
    explicit TARGET(HITS& hits) : hits(hits) {}
    void Render() override {}
    void Update(float) override {}
    BOX GetBoundingBox() const override { return {}; }
    MATRIX GetWorldMatrix() const override { return MatrixIdentity(); }
    bool IsRemovable() const override { return dead; }
    void TakeDamage(int32_t amount, MAPOBJECT* attacker) override
    {
        ++hits.count;
        hits.amount += amount;
        hits.attacker = attacker;
    }
    HITS& hits;
};

class FireballTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        caster->damage = 17;
        target->worldPos = {6, 0, 0}; // 6 from the staff once lifted by 1
    }
    // Steps until the ball finishes or the time runs out; returns the seconds it ran.
    float Run(EFFECT_FIREBALL& ball, float seconds, float* hitTime = nullptr)
    {
        float time = 0;
        while (time < seconds && !ball.IsFinished())
        {
            ball.Update(STEP);
            time += STEP;
            if (hitTime && hits.count > 0 && *hitTime < 0) *hitTime = time;
        }
        return time;
    }

    HITS hits;
    VECTOR3 staff{0, 1, 0};
    std::shared_ptr<TARGET> target = std::make_shared<TARGET>(hits);
    std::shared_ptr<TARGET> caster = std::make_shared<TARGET>(hits);
};
} // namespace

TEST_F(FireballTest, GathersOneSecondFliesPathOverThreeAndHitsOnce)
{
    EFFECT_FIREBALL ball(nullptr, &staff, target, caster);
    EXPECT_EQ(ball.damage, 17);
    EXPECT_EQ(ball.colour.a, 0.01f);
    EXPECT_EQ(ball.targetPoint, (VECTOR3{6, 1, 0}));

    // Gathering: the head follows the staff.
    Run(ball, 0.5f);
    staff = {0, 1.5f, 0};
    Run(ball, 0.25f);
    EXPECT_EQ(ball.transform.position, staff);
    EXPECT_NEAR(ball.colour.a, 0.75f, 1e-6f);
    staff = {0, 1, 0};
    Run(ball, 0.25f); // age reaches exactly 1: launch
    EXPECT_EQ(ball.startPoint, staff);
    EXPECT_FLOAT_EQ(ball.pathLength, 6.0f);
    EXPECT_NEAR(ball.colour.a, 0.5f, 0.01f);
    EXPECT_EQ(ball.progress, 0.0f);

    // Flight: half way after a second, 0.15 · 6 above the straight line.
    Run(ball, 1.0f);
    EXPECT_FLOAT_EQ(ball.progress, 0.5f);
    EXPECT_NEAR(ball.transform.position.x, 3.0f, 1e-5f);
    EXPECT_NEAR(ball.transform.position.y, 1.9f, 1e-5f);
    EXPECT_EQ(hits.count, 0);
    float hitTime = -1;
    Run(ball, 1.0f, &hitTime);
    EXPECT_EQ(hits.count, 1);
    EXPECT_FLOAT_EQ(hitTime, 1.0f); // exactly at arrival
    EXPECT_EQ(hits.amount, 17);
    EXPECT_EQ(hits.attacker, caster.get());

    // Burst: fades from about 0.5 at 0.5 a second; the living target is not hit again.
    const float burst = Run(ball, 5.0f);
    EXPECT_TRUE(ball.IsFinished());
    EXPECT_NEAR(burst, 1.02f, 0.03f);
    EXPECT_EQ(hits.count, 1);
}

TEST_F(FireballTest, ATargetAtTheLaunchPointIsHitAtOnceEvenInAFrameOfNoTime)
{
    target->worldPos = {0, 0, 0}; // lifted by 1, right at the staff: a flight of length 0
    EFFECT_FIREBALL ball(nullptr, &staff, target, caster);
    Run(ball, 1.0f);
    ASSERT_EQ(ball.pathLength, 0.0f);
    ball.Update(0.0f);
    EXPECT_EQ(hits.count, 1);
    EXPECT_EQ(ball.progress, 1.0f);
    Run(ball, 5.0f);
    EXPECT_TRUE(ball.IsFinished());
    EXPECT_EQ(hits.count, 1);
}

TEST_F(FireballTest, FadesOutWithoutHittingWhenTheTargetDiesOnTheWay)
{
    target->worldPos = {30, 0, 0}; // a flight of 10 s
    EFFECT_FIREBALL ball(nullptr, &staff, target, caster);
    Run(ball, 2.0f);
    const float alpha = ball.colour.a;
    target->dead = true;
    Run(ball, 0.5f);
    EXPECT_NEAR(ball.colour.a, alpha - 0.25f, 1e-5f);
    const float rest = Run(ball, 10.0f);
    EXPECT_TRUE(ball.IsFinished());
    EXPECT_LT(rest, 1.0f); // alpha below 0 long before arrival
    EXPECT_LT(ball.progress, 1.0f);
    EXPECT_EQ(hits.count, 0);
}

TEST_F(FireballTest, EndsWithoutHittingWhenTargetOrCasterLeavesTheGame)
{
    // (who is deleted, after how long): during the gathering and during the flight.
    struct CASE
    {
        bool target;
        float after;
    } cases[] = {{true, 0.5f}, {true, 2.0f}, {false, 0.5f}, {false, 2.0f}};
    for (const CASE& c : cases)
    {
        hits = {};
        auto victim = std::make_shared<TARGET>(hits);
        victim->worldPos = {6, 0, 0};
        auto magician = std::make_shared<TARGET>(hits);
        auto launchPoint = std::make_unique<VECTOR3>(0, 1, 0); // belongs to the caster
        EFFECT_FIREBALL ball(nullptr, launchPoint.get(), victim, magician);
        Run(ball, c.after);
        ASSERT_FALSE(ball.IsFinished());
        if (c.target)
            victim.reset();
        else
        {
            magician.reset();
            launchPoint.reset(); // its source goes with it and must not be read again
        }
        EXPECT_TRUE(ball.IsFinished());
        ball.Update(STEP);
        EXPECT_TRUE(ball.IsFinished());
        EXPECT_EQ(hits.count, 0) << c.target << " " << c.after;
    }
}

TEST_F(FireballTest, WithoutTargetOrSourceItEndsAtItsFirstUpdate)
{
    EFFECT_FIREBALL noTarget(nullptr, &staff, {}, caster);
    EFFECT_FIREBALL noSource(nullptr, nullptr, target, caster);
    for (EFFECT_FIREBALL* ball : {&noTarget, &noSource})
    {
        ball->Update(STEP);
        EXPECT_TRUE(ball->IsFinished());
    }
    EXPECT_EQ(noTarget.targetPoint, (VECTOR3{0, 0, 0}));
    EXPECT_EQ(hits.count, 0);
}

TEST_F(FireballTest, TheEffectListCarriesItToItsHitAndDropsIt)
{
    EFFECT_LIST list;
    list.push_back(std::make_unique<EFFECT_FIREBALL>(nullptr, &staff, target, caster));
    float time = 0;
    while (!list.empty() && time < 10)
    {
        UpdateEffects(list, STEP);
        time += STEP;
    }
    EXPECT_TRUE(list.empty());
    EXPECT_NEAR(time, 1 + 2 + 1.02f, 0.05f);
    EXPECT_EQ(hits.count, 1);
}
