// Keys, mouse, focus and the close button through the message pump, with a real window on the test display:
// synthetic SDL events for exact cases, and XTest input (xdotool) for the path real devices take.
#include "platform/events.h"
#include "platform/sdl/sdl_input.h"

#include <gtest/gtest.h>
// Xlib's macros (None, Bool, Status) would break GoogleTest's headers, so it comes after them.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

namespace
{
class INPUT_TEST : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("Vardek", 0, 0, 320, 240, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        // Let the window appear and take the focus before the test starts.
        WaitUntil([] { return SDL_GetKeyboardFocus() != nullptr; });
        Drain();
    }
    void TearDown() override
    {
        if (window) SDL_DestroyWindow(window);
        Drain();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Takes every waiting message, as the frame loop does before it runs a frame.
    static void Drain()
    {
        int32_t code = 0;
        while (PumpMessage(code) == MESSAGE::HANDLED)
        {
        }
    }

    // Pumps messages until condition holds or two seconds pass.
    template <typename CONDITION> static bool WaitUntil(CONDITION condition)
    {
        for (Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < 2000; SDL_Delay(5))
        {
            Drain();
            if (condition()) return true;
        }
        return false;
    }

    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    void PushWindowEvent(SDL_WindowEventID id)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window);
        event.window.event = id;
        Push(event);
    }

    static void PushKey(SDL_Scancode code, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = code;
        Push(event);
    }

    static void PushMotion(int dx, int dy)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.xrel = dx;
        event.motion.yrel = dy;
        Push(event);
    }

    static void PushButton(uint8_t button, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        Push(event);
    }

    static void PushWheel(int notches)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = notches;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Push(event);
    }

    static void XdoTool(const std::string& arguments)
    {
        ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
    }

    SDL_Window* window = nullptr;
    SDL_INPUT input; // the keyboard and the mouse under test
};

TEST_F(INPUT_TEST, KeysReadByVirtualKeyWhileHeld)
{
    struct CASE
    {
        SDL_Scancode scancode;
        int32_t virtualKey;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, KEY_ESCAPE},
        {SDL_SCANCODE_LEFT, KEY_LEFT},
        {SDL_SCANCODE_UP, KEY_UP},
        {SDL_SCANCODE_RIGHT, KEY_RIGHT},
        {SDL_SCANCODE_DOWN, KEY_DOWN},
        {SDL_SCANCODE_KP_PLUS, KEY_ADD},
        {SDL_SCANCODE_KP_MINUS, KEY_SUBTRACT},
        {SDL_SCANCODE_F1, KEY_F1},
        {SDL_SCANCODE_H, KEY_H},
        {SDL_SCANCODE_LCTRL, KEY_CONTROL},
        {SDL_SCANCODE_RCTRL, KEY_CONTROL},
        {SDL_SCANCODE_0, KEY_0},
        {SDL_SCANCODE_1, 0x31},
        {SDL_SCANCODE_5, 0x35},
        {SDL_SCANCODE_9, KEY_9},
        {SDL_SCANCODE_LALT, KEY_MENU},
        {SDL_SCANCODE_RALT, KEY_MENU},
        {SDL_SCANCODE_RETURN, KEY_RETURN},
        {SDL_SCANCODE_KP_ENTER, KEY_RETURN},
        {SDL_SCANCODE_SPACE, KEY_SPACE},
        {SDL_SCANCODE_PAUSE, KEY_PAUSE},
        {SDL_SCANCODE_P, KEY_P},
        {SDL_SCANCODE_PAGEUP, KEY_PRIOR},
        {SDL_SCANCODE_PAGEDOWN, KEY_NEXT},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        PushKey(c.scancode, true);
        Drain();
        EXPECT_TRUE(input.KeyDown(c.virtualKey));
        for (int32_t other = KEY_0; other <= KEY_9; ++other)
        {
            if (other != c.virtualKey)
            {
                EXPECT_FALSE(input.KeyDown(other)) << other;
            }
        }
        PushKey(c.scancode, false);
        Drain();
        EXPECT_FALSE(input.KeyDown(c.virtualKey));
    }
    // The keypad's own digits and codes that name no key the game reads are never down.
    PushKey(SDL_SCANCODE_KP_5, true);
    Drain();
    EXPECT_FALSE(input.KeyDown(0x35));
    EXPECT_FALSE(input.KeyDown(0x65));
    EXPECT_FALSE(input.KeyDown(-1));
    EXPECT_FALSE(input.KeyDown(100000));
    PushKey(SDL_SCANCODE_KP_5, false);
}

TEST_F(INPUT_TEST, APressIsLatchedUntilTakenOnceWithTheControlKeyItCameWith)
{
    // Down and up between two reads: the read after still sees the press, and only once.
    PushKey(SDL_SCANCODE_3, true);
    PushKey(SDL_SCANCODE_3, false);
    Drain();
    EXPECT_FALSE(input.KeyDown(0x33));
    KEY_PRESS press = input.TakePress(0x33);
    EXPECT_TRUE(press.pressed);
    EXPECT_FALSE(press.control);
    EXPECT_FALSE(input.TakePress(0x33).pressed);

    // With Control held as it went down, though Control is let go before the read; key repeat is no press.
    PushKey(SDL_SCANCODE_RCTRL, true);
    PushKey(SDL_SCANCODE_3, true);
    PushKey(SDL_SCANCODE_RCTRL, false);
    Drain();
    press = input.TakePress(0x33);
    EXPECT_TRUE(press.pressed);
    EXPECT_TRUE(press.control);
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.state = SDL_PRESSED;
    repeat.key.repeat = 1;
    repeat.key.keysym.scancode = SDL_SCANCODE_3;
    Push(repeat);
    Drain();
    EXPECT_FALSE(input.TakePress(0x33).pressed);
    PushKey(SDL_SCANCODE_3, false);

    // Either of a key's two scancodes latches it; a number that names no key never has a press.
    PushKey(SDL_SCANCODE_KP_ENTER, true);
    PushKey(SDL_SCANCODE_KP_ENTER, false);
    Drain();
    EXPECT_TRUE(input.TakePress(KEY_RETURN).pressed);
    EXPECT_FALSE(input.TakePress(0x41).pressed);
    EXPECT_FALSE(input.TakePress(-1).pressed);
}

TEST_F(INPUT_TEST, MouseReadsMotionAndWheelSinceLastReadAndHeldButtons)
{
    ASSERT_TRUE(input.AcquireMouse());
    MOUSE_STATE state;
    ASSERT_TRUE(input.ReadMouse(state));

    PushMotion(3, -1);
    PushMotion(4, 7);
    PushWheel(1);
    PushWheel(1);
    PushButton(SDL_BUTTON_LEFT, true);
    PushButton(SDL_BUTTON_X1, true);
    Drain();
    ASSERT_TRUE(input.ReadMouse(state));
    EXPECT_EQ(state.dx, 7);
    EXPECT_EQ(state.dy, 6);
    EXPECT_EQ(state.wheel, 2 * WHEEL_NOTCH);
    EXPECT_EQ(state.buttons[0], MOUSE_BUTTON_DOWN);
    EXPECT_EQ(state.buttons[1], 0);
    EXPECT_EQ(state.buttons[2], 0);
    EXPECT_EQ(state.buttons[3], MOUSE_BUTTON_DOWN);

    // Next frame: nothing moved, the buttons are still held.
    PushWheel(-1);
    PushButton(SDL_BUTTON_X1, false);
    PushButton(SDL_BUTTON_RIGHT, true);
    Drain();
    ASSERT_TRUE(input.ReadMouse(state));
    EXPECT_EQ(state.dx, 0);
    EXPECT_EQ(state.dy, 0);
    EXPECT_EQ(state.wheel, -WHEEL_NOTCH);
    EXPECT_EQ(state.buttons[0], MOUSE_BUTTON_DOWN);
    EXPECT_EQ(state.buttons[1], MOUSE_BUTTON_DOWN);
    EXPECT_EQ(state.buttons[3], 0);
    PushButton(SDL_BUTTON_LEFT, false);
    PushButton(SDL_BUTTON_RIGHT, false);
    Drain();
}

TEST_F(INPUT_TEST, LosingFocusLosesTheMouseUntilReacquiredWithFocusBack)
{
    MOUSE_STATE state;
    EXPECT_FALSE(input.ReadMouse(state)) << "a mouse never acquired reads nothing";
    ASSERT_TRUE(input.AcquireMouse());
    EXPECT_TRUE(SDL_GetRelativeMouseMode());

    PushButton(SDL_BUTTON_LEFT, true);
    PushKey(SDL_SCANCODE_UP, true);
    PushMotion(5, 5);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushMotion(9, 9); // the pointer wanders elsewhere while the game is in the background
    Drain();
    EXPECT_FALSE(input.ReadMouse(state));
    EXPECT_EQ(state.dx, 0);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_FALSE(input.KeyDown(KEY_UP)) << "keys held when the focus went are let go";
    EXPECT_FALSE(input.AcquireMouse());
    EXPECT_FALSE(SDL_GetRelativeMouseMode()) << "the pointer is free while the game is in the background";

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Drain();
    EXPECT_TRUE(input.AcquireMouse());
    PushMotion(-2, 1);
    Drain();
    ASSERT_TRUE(input.ReadMouse(state));
    EXPECT_EQ(state.dx, -2) << "motion from the background is dropped, the new motion counts";
    EXPECT_EQ(state.dy, 1);
    EXPECT_EQ(state.buttons[0], 0);
}

TEST_F(INPUT_TEST, QuitMessageComesFromQuitAndTheCloseButton)
{
    int32_t code = -1;
    PostQuit(7);
    PushKey(SDL_SCANCODE_A, true);
    EXPECT_EQ(PumpMessage(code), MESSAGE::QUIT) << "the quit message does not wait behind other messages";
    EXPECT_EQ(code, 7);
    Drain();
    EXPECT_EQ(PumpMessage(code), MESSAGE::NONE);

    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_EQ(PumpMessage(code), MESSAGE::HANDLED);
    EXPECT_EQ(PumpMessage(code), MESSAGE::QUIT);
    EXPECT_EQ(code, 0);
}

TEST_F(INPUT_TEST, TheWindowManagersCloseRequestQuits)
{
    // What a desktop's close button sends: a WM_DELETE_WINDOW client message to the window.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = info.info.x11.display;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = info.info.x11.window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, info.info.x11.window, False, NoEventMask, &message);
    XFlush(display);

    int32_t code = -1;
    MESSAGE result = MESSAGE::NONE;
    for (Uint32 start = SDL_GetTicks(); result != MESSAGE::QUIT && SDL_GetTicks() - start < 2000;)
        if ((result = PumpMessage(code)) == MESSAGE::NONE) SDL_Delay(5);
    EXPECT_EQ(result, MESSAGE::QUIT);
    EXPECT_EQ(code, 0);
}

TEST_F(INPUT_TEST, AnotherProgramTakingTheFocusLosesTheMouseUntilAClickBringsItBack)
{
    // The other program: a plain window on a connection of its own.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 400, 0, 100, 100, 0, 0, 0);
    XSelectInput(display, other, StructureNotifyMask);
    XMapWindow(display, other);
    for (XEvent event; XNextEvent(display, &event), event.type != MapNotify;)
    {
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));

    MOUSE_STATE state;
    ASSERT_TRUE(input.AcquireMouse());
    XSetInputFocus(display, other, RevertToParent, CurrentTime);
    XSync(display, False);
    EXPECT_TRUE(WaitUntil([] { return SDL_GetKeyboardFocus() == nullptr; }));
    EXPECT_FALSE(input.ReadMouse(state));
    EXPECT_FALSE(input.AcquireMouse());

    // The player clicks the window to come back: the focus and the press arrive in the same frame, and the
    // button reads as held. Without the grab the press goes to the window under the pointer, so it is put
    // there.
    XdoTool("mousemove 100 100");
    XSetInputFocus(display, info.info.x11.window, RevertToParent, CurrentTime);
    XSync(display, False);
    XdoTool("mousedown 1");
    EXPECT_TRUE(WaitUntil([&] { return input.AcquireMouse(); }));
    EXPECT_TRUE(input.ReadMouse(state));
    EXPECT_EQ(state.buttons[0], MOUSE_BUTTON_DOWN);
    XdoTool("mouseup 1");
    EXPECT_TRUE(WaitUntil([&] { return input.ReadMouse(state), state.buttons[0] == 0; }));
    XCloseDisplay(display);
}

TEST_F(INPUT_TEST, SyntheticDeviceInputArrivesInRelativeMode)
{
    ASSERT_TRUE(input.AcquireMouse());
    MOUSE_STATE state, total;
    input.ReadMouse(state);
    auto accumulate = [&]
    {
        if (input.ReadMouse(state))
        {
            total.dx += state.dx;
            total.dy += state.dy;
            total.wheel += state.wheel;
            std::copy(std::begin(state.buttons), std::end(state.buttons), total.buttons);
        }
    };

    XdoTool("mousemove_relative -- 10 5");
    XdoTool("mousemove_relative -- -3 7");
    EXPECT_TRUE(WaitUntil([&] { return accumulate(), total.dx == 7 && total.dy == 12; }))
        << total.dx << ", " << total.dy;

    XdoTool("mousedown 3");
    EXPECT_TRUE(WaitUntil([&] { return accumulate(), total.buttons[1] == MOUSE_BUTTON_DOWN; }));
    XdoTool("mouseup 3");
    EXPECT_TRUE(WaitUntil([&] { return accumulate(), total.buttons[1] == 0; }));

    XdoTool("click 4");
    XdoTool("click 4");
    XdoTool("click 5");
    EXPECT_TRUE(WaitUntil([&] { return accumulate(), total.wheel == WHEEL_NOTCH; })) << total.wheel;

    XdoTool("keydown KP_Subtract");
    EXPECT_TRUE(WaitUntil([&] { return input.KeyDown(KEY_SUBTRACT); }));
    XdoTool("keyup KP_Subtract");
    EXPECT_TRUE(WaitUntil([&] { return !input.KeyDown(KEY_SUBTRACT); }));
}
} // namespace
