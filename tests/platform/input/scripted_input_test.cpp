/*
 * Plays short lists of timed events through a SCRIPTED_INPUT and checks the key, mouse and focus
 * state a caller sees after each step. Advance takes a step from the current time, not an absolute
 * time, and plays the events that have come due. Keys are polled with KeyDown or consumed with
 * TakePress, while the mouse has to be acquired before ReadMouse succeeds. Losing the focus cuts
 * across both: held keys, untaken presses and the mouse are lost with it.
 */
#include "platform/scripted/scripted_input.h"

#include <gtest/gtest.h>

TEST(SCRIPTED_INPUT, EventsTakeEffectOnceTheClockReachesThemInTimeOrder)
{
    // Written out of order: the script is played by time, equal times in the order given.
    SCRIPTED_INPUT input({INPUT_EVENT::Key(300, KEY_LEFT, false), INPUT_EVENT::Key(100, KEY_LEFT, true),
                          INPUT_EVENT::Key(100, KEY_ADD, true), INPUT_EVENT::Key(100, KEY_ADD, false)});
    const struct
    {
        uint32_t advance;
        bool left, finished;
    } steps[] = {{99, false, false}, {1, true, false}, {150, true, false}, {50, false, true}};
    // The steps bring the clock to 99, 100, 250 and 300, so the left key is seen just before its
    // press, at it, between and at its release.
    for (const auto& step : steps)
    {
        input.Advance(step.advance);
        EXPECT_EQ(input.KeyDown(KEY_LEFT), step.left) << input.Now();
        // KEY_ADD goes down and up at time 100 within one step. Were the two equal times swapped,
        // it would stay down from then on.
        EXPECT_FALSE(input.KeyDown(KEY_ADD)) << input.Now();
        EXPECT_EQ(input.Finished(), step.finished) << input.Now();
    }
    EXPECT_EQ(input.Now(), 300u);
}

TEST(SCRIPTED_INPUT, OnlyTheGameKeysAreEverDown)
{
    SCRIPTED_INPUT input({INPUT_EVENT::Key(0, KEY_0, true), INPUT_EVENT::Key(0, KEY_9, true),
                          INPUT_EVENT::Key(0, KEY_CONTROL, true), INPUT_EVENT::Key(0, 0x41, true),
                          INPUT_EVENT::Key(0, 0x65, true), INPUT_EVENT::Key(0, -1, true),
                          INPUT_EVENT::Key(0, 100000, true)});
    input.Advance(0);
    for (int32_t key : {int32_t(KEY_0), int32_t(KEY_9), int32_t(KEY_CONTROL)})
        EXPECT_TRUE(input.KeyDown(key)) << key;
    // The script never presses 0x35. It does press the other four, which must still read as up; -1
    // and 100000 check that a code far out of range is ignored.
    for (int32_t key : {0x35, 0x41, 0x65, -1, 100000})
        EXPECT_FALSE(input.KeyDown(key)) << key;
}

TEST(SCRIPTED_INPUT, APressIsLatchedUntilTakenAndLostWithTheFocus)
{
    SCRIPTED_INPUT input({INPUT_EVENT::Key(0, KEY_CONTROL, true), INPUT_EVENT::Key(0, KEY_0 + 4, true),
                          INPUT_EVENT::Key(5, KEY_0 + 4, false), INPUT_EVENT::Key(5, KEY_CONTROL, false),
                          INPUT_EVENT::Key(10, KEY_SPACE, true), INPUT_EVENT::Key(10, KEY_SPACE, true),
                          INPUT_EVENT::Key(20, KEY_ESCAPE, true), INPUT_EVENT::Focus(25, false),
                          INPUT_EVENT::Key(30, 0x41, true)});
    input.Advance(9);
    EXPECT_FALSE(input.KeyDown(KEY_0 + 4));
    // Both keys were released at 5 and the clock is at 9, so the control flag has to come from the
    // moment of the press, not from the time of the call.
    const KEY_PRESS press = input.TakePress(KEY_0 + 4);
    EXPECT_TRUE(press.pressed);
    EXPECT_TRUE(press.control);
    EXPECT_FALSE(input.TakePress(KEY_0 + 4).pressed) << "taken once";
    input.Advance(10);
    EXPECT_TRUE(input.TakePress(KEY_SPACE).pressed);
    EXPECT_FALSE(input.TakePress(KEY_SPACE).pressed) << "a second down while held is no new press";
    // This one step from 19 to 39 plays both the press at 20 and the loss of focus at 25, so the
    // press is gone before anyone could take it.
    input.Advance(20);
    EXPECT_FALSE(input.TakePress(KEY_ESCAPE).pressed) << "dropped with the focus";
    EXPECT_FALSE(input.TakePress(0x41).pressed);
}

TEST(SCRIPTED_INPUT, MouseCountsMotionAndWheelSinceTheLastReadOnlyWhileAcquired)
{
    SCRIPTED_INPUT input(
        {INPUT_EVENT::Motion(0, 50, 50), INPUT_EVENT::Button(0, 0, true), INPUT_EVENT::Motion(10, 3, -1),
         INPUT_EVENT::Motion(10, 4, 7), INPUT_EVENT::Wheel(10, 2), INPUT_EVENT::Button(10, 3, true),
         INPUT_EVENT::Button(20, 3, false), INPUT_EVENT::Wheel(20, -1), INPUT_EVENT::Button(20, 4, true)});
    MOUSE_STATE state;
    input.Advance(0);
    EXPECT_FALSE(input.ReadMouse(state)) << "never acquired";
    EXPECT_TRUE(input.SystemCursorShown());
    ASSERT_TRUE(input.AcquireMouse());
    EXPECT_FALSE(input.SystemCursorShown());
    ASSERT_TRUE(input.ReadMouse(state));
    EXPECT_EQ(state.dx, 0) << "motion before the mouse was taken is dropped";
    EXPECT_EQ(state.buttons[0], MOUSE_BUTTON_DOWN) << "a button held before counts";

    // The two motions at 10 add up: 3 + 4 = 7 across and -1 + 7 = 6 down.
    input.Advance(10);
    ASSERT_TRUE(input.ReadMouse(state));
    EXPECT_EQ(state.dx, 7);
    EXPECT_EQ(state.dy, 6);
    EXPECT_EQ(state.wheel, 2 * WHEEL_NOTCH);
    EXPECT_EQ(state.buttons[3], MOUSE_BUTTON_DOWN);

    // No motion falls in this step, so dx is 0 only because the previous read used up the 7.
    // Buttons are state instead: button 0 stays down across reads.
    input.Advance(10);
    ASSERT_TRUE(input.ReadMouse(state));
    EXPECT_EQ(state.dx, 0);
    EXPECT_EQ(state.wheel, -WHEEL_NOTCH);
    EXPECT_EQ(state.buttons[0], MOUSE_BUTTON_DOWN);
    EXPECT_EQ(state.buttons[3], 0);
}

TEST(SCRIPTED_INPUT, LosingTheFocusLosesTheMouseAndLetsGoOfKeysAndButtonsUntilItComesBack)
{
    SCRIPTED_INPUT input({INPUT_EVENT::Key(0, KEY_UP, true), INPUT_EVENT::Button(0, 1, true),
                          INPUT_EVENT::Motion(0, 5, 5), INPUT_EVENT::Focus(10, false),
                          INPUT_EVENT::Motion(15, 9, 9), INPUT_EVENT::Focus(20, true),
                          INPUT_EVENT::Motion(30, -2, 1)});
    MOUSE_STATE state;
    ASSERT_TRUE(input.AcquireMouse());
    input.Advance(10);
    // The mouse was acquired before the motion at 0 was played, yet the failed read reports
    // neither that motion nor the held button.
    EXPECT_FALSE(input.ReadMouse(state));
    EXPECT_EQ(state.dx, 0);
    EXPECT_EQ(state.buttons[1], 0);
    EXPECT_FALSE(input.KeyDown(KEY_UP));
    input.Advance(5);
    EXPECT_FALSE(input.AcquireMouse());

    // The clock reaches 20, where the focus returns, and the mouse is acquired again.
    input.Advance(5);
    ASSERT_TRUE(input.AcquireMouse());
    input.Advance(10);
    ASSERT_TRUE(input.ReadMouse(state));
    EXPECT_EQ(state.dx, -2) << "motion from the background is dropped, the new motion counts";
    EXPECT_EQ(state.dy, 1);
    // The script never releases button 1, so it reads as up because the lost focus let go of it
    // and the return did not press it again.
    EXPECT_EQ(state.buttons[1], 0);
}
