// The menu's logic, driven by a pointer whose clock the test sets: the settings' stepping and wrap, a
// click on the line two strips share, a held button, the items' choices, and the file that keeps the
// settings between runs.
#include "app/match_settings.h"
#include "app/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A pointer at (x, y) with the left button held or not; time stands still unless the test moves now.
class FAKE_MOUSE final : public MENU_MOUSE
{
  public:
    int32_t x = 0, y = 0;
    bool leftHeld = false;
    uint32_t now = 1000;        // milliseconds
    uint32_t delayUntil = 1000; // buttons idle while now is below it

    bool IsInside(int32_t left, int32_t top, int32_t right, int32_t bottom) const override
    {
        return left <= x && x <= right && top <= y && y <= bottom;
    }
    bool Clicked(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        return leftHeld && now >= delayUntil && IsInside(left, top, right, bottom);
    }
    void SetClickDelay(uint32_t milliseconds) override { delayUntil = now + milliseconds; }

    // Presses at (x, y) for one menu frame, then lets the delay run out.
    MENU_CHOICE ClickAt(int32_t atX, int32_t atY, bool canContinue = false)
    {
        x = atX, y = atY, leftHeld = true;
        MENU_ART art;
        art.canContinue = canContinue;
        MENU_CHOICE choice = RenderMenu(art, *this);
        leftHeld = false;
        now += 300;
        return choice;
    }
};

// The settings are the program's own, kept for the whole run: each test starts them at their initial
// values and puts back what it found.
class MENU_TEST : public testing::Test
{
  protected:
    void SetUp() override
    {
        playerCountSetting = 4, unitLimitSetting = 30, unitGrowthSetting = 2, difficultySetting = 1;
    }
    void TearDown() override
    {
        playerCountSetting = saved[0], unitLimitSetting = saved[1], unitGrowthSetting = saved[2];
        difficultySetting = saved[3];
    }

    int32_t saved[4] = {playerCountSetting, unitLimitSetting, unitGrowthSetting, difficultySetting};
    FAKE_MOUSE mouse;
};

TEST_F(MENU_TEST, EachClickStepsItsSettingAndWrapsPastTheMaximum)
{
    struct CASE
    {
        const char* what;
        int32_t x, y;
        const int32_t* setting;
        std::vector<int32_t> after; // the setting after each click
    } cases[] = {
        {"side count from 4", 150, 25, &playerCountSetting, {2, 3, 4}},
        {"unit limit from 30", 400, 25, &unitLimitSetting, {40, 50, 60, 70, 80, 90, 100, 10}},
        {"growth from normal", 650, 25, &unitGrowthSetting, {3, 0, 1, 2}},
        {"difficulty from normal", 200, 570, &difficultySetting, {2, 0, 1}},
        {"difficulty strip's corner (0, 599)", 0, 599, &difficultySetting, {2}},
        {"corner (0, 0)", 0, 0, &playerCountSetting, {2}},
        {"corner (800, 50)", 800, 50, &unitGrowthSetting, {3}},
    };
    for (const CASE& c : cases)
    {
        SetUp();
        for (size_t click = 0; click < c.after.size(); ++click)
        {
            EXPECT_EQ(mouse.ClickAt(c.x, c.y), MENU_CHOICE::NONE);
            EXPECT_EQ(*c.setting, c.after[click]) << c.what << ", click " << click + 1;
        }
    }
}

TEST_F(MENU_TEST, GrowthLabelsFollowTheSetting)
{
    EXPECT_STREQ(difficultyNames[difficultySetting], "\x82\xD3\x82\xC2\x82\xA4"); // ふつう
    EXPECT_STREQ(growthNames[unitGrowthSetting], "\x82\xD3\x82\xC2\x82\xA4");     // ふつう
    mouse.ClickAt(650, 25);
    EXPECT_STREQ(growthNames[unitGrowthSetting], "\x82\xCD\x82\xE2\x82\xA2"); // はやい
    mouse.ClickAt(650, 25);
    EXPECT_STREQ(growthNames[unitGrowthSetting], "\x82\xC8\x82\xB5"); // なし
}

TEST_F(MENU_TEST, AClickOnASharedEdgeStepsOnlyTheFirstStripTested)
{
    struct CASE
    {
        int32_t x, y;
        int32_t sides, limit, growth; // after one click
    } cases[] = {
        {300, 0, 2, 30, 2},  // side count and unit limit share x = 300
        {300, 50, 2, 30, 2}, // down to y = 50 inclusive
        {500, 25, 4, 40, 2}, // unit limit and growth share x = 500
        {300, 51, 4, 30, 2}, // below the strips: nothing
        {301, 25, 4, 40, 2}, // one pixel right: the unit limit alone
        {499, 25, 4, 40, 2}, {501, 25, 4, 30, 3},
    };
    for (const CASE& c : cases)
    {
        SetUp();
        mouse.ClickAt(c.x, c.y);
        EXPECT_EQ(playerCountSetting, c.sides) << c.x << ", " << c.y;
        EXPECT_EQ(unitLimitSetting, c.limit) << c.x << ", " << c.y;
        EXPECT_EQ(unitGrowthSetting, c.growth) << c.x << ", " << c.y;
    }
}

TEST_F(MENU_TEST, AHeldButtonStepsOnceEvery300Milliseconds)
{
    mouse.x = 400, mouse.y = 10, mouse.leftHeld = true;
    std::vector<int32_t> stepsAt; // milliseconds since the press
    for (uint32_t t = 0; t <= 1000; t += 16)
    {
        mouse.now = 1000 + t;
        int32_t before = unitLimitSetting;
        RenderMenu({}, mouse);
        if (unitLimitSetting != before) stepsAt.push_back(int32_t(t));
    }
    // Frames every 16 ms: the first frame at or after each delay's end steps again.
    EXPECT_EQ(stepsAt, (std::vector<int32_t>{0, 304, 608, 912}));
    EXPECT_EQ(unitLimitSetting, 70);
}

TEST_F(MENU_TEST, ItemsStartAMatchOpenTheOptionsOrQuit)
{
    struct CASE
    {
        int32_t x, y;
        MENU_CHOICE choice;
    } cases[] = {
        {700, 165, MENU_CHOICE::START_MATCH}, {600, 150, MENU_CHOICE::START_MATCH},
        {800, 180, MENU_CHOICE::START_MATCH}, {599, 165, MENU_CHOICE::NONE},
        {700, 181, MENU_CHOICE::NONE},        {700, 265, MENU_CHOICE::OPTIONS},
        {700, 350, MENU_CHOICE::QUIT},        {800, 380, MENU_CHOICE::QUIT},
        {700, 300, MENU_CHOICE::NONE},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(mouse.ClickAt(c.x, c.y), c.choice) << c.x << ", " << c.y;
    // The continue line answers only while a saved match is there.
    EXPECT_EQ(mouse.ClickAt(700, 465), MENU_CHOICE::NONE);
    EXPECT_EQ(mouse.ClickAt(700, 465, true), MENU_CHOICE::CONTINUE);
    EXPECT_EQ(mouse.ClickAt(600, 450, true), MENU_CHOICE::CONTINUE);
    EXPECT_EQ(mouse.ClickAt(700, 481, true), MENU_CHOICE::NONE);
    EXPECT_EQ(mouse.ClickAt(700, 350, true), MENU_CHOICE::QUIT);
    EXPECT_EQ(playerCountSetting, 4) << "no item touches the settings";
    EXPECT_EQ(unitLimitSetting, 30);
    EXPECT_EQ(unitGrowthSetting, 2);

    // Every item starts the click delay: the press is used up.
    mouse.x = 700, mouse.y = 265, mouse.leftHeld = true;
    RenderMenu({}, mouse);
    EXPECT_EQ(mouse.delayUntil, mouse.now + 300);
    mouse.x = 700, mouse.y = 165;
    EXPECT_EQ(RenderMenu({}, mouse), MENU_CHOICE::NONE) << "the held button is idle during the delay";
}
} // namespace
