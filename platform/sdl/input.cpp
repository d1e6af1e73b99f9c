#include "platform/sdl/input_state.h"
#include "platform/sdl/sdl_input.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace
{
// Index into MOUSE_STATE::buttons for an SDL button, or -1 for buttons the game does not read.
int ButtonSlot(uint8_t button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    default:
        return -1;
    }
}

// The scancodes that make up a virtual key: a second one for keys the keyboard has twice; none for a
// number that names no game key.
struct SCANCODES
{
    SDL_Scancode first = SDL_SCANCODE_UNKNOWN, second = SDL_SCANCODE_UNKNOWN;
};

SCANCODES ScancodesOf(int32_t virtualKey)
{
    if (virtualKey >= KEY_0 && virtualKey <= KEY_9)
        // SDL numbers the digit row 1 … 9, then 0.
        return {virtualKey == KEY_0 ? SDL_SCANCODE_0
                                    : SDL_Scancode(SDL_SCANCODE_1 + (virtualKey - KEY_0 - 1))};
    switch (virtualKey)
    {
    case KEY_RETURN:
        return {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER};
    case KEY_CONTROL:
        return {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL};
    case KEY_MENU:
        return {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT};
    case KEY_PAUSE:
        return {SDL_SCANCODE_PAUSE};
    case KEY_ESCAPE:
        return {SDL_SCANCODE_ESCAPE};
    case KEY_SPACE:
        return {SDL_SCANCODE_SPACE};
    case KEY_PRIOR:
        return {SDL_SCANCODE_PAGEUP};
    case KEY_NEXT:
        return {SDL_SCANCODE_PAGEDOWN};
    case KEY_LEFT:
        return {SDL_SCANCODE_LEFT};
    case KEY_UP:
        return {SDL_SCANCODE_UP};
    case KEY_RIGHT:
        return {SDL_SCANCODE_RIGHT};
    case KEY_DOWN:
        return {SDL_SCANCODE_DOWN};
    case KEY_H:
        return {SDL_SCANCODE_H};
    case KEY_P:
        return {SDL_SCANCODE_P};
    case KEY_F1:
        return {SDL_SCANCODE_F1};
    case KEY_F5:
        return {SDL_SCANCODE_F5};
    case KEY_F9:
        return {SDL_SCANCODE_F9};
    case KEY_ADD:
        return {SDL_SCANCODE_KP_PLUS};
    case KEY_SUBTRACT:
        return {SDL_SCANCODE_KP_MINUS};
    default:
        return {};
    }
}

bool ScancodeDown(SDL_Scancode code)
{
    return code != SDL_SCANCODE_UNKNOWN && InputState().keyDown[code];
}

KEY_PRESS TakeScancodePress(SDL_Scancode code)
{
    if (code == SDL_SCANCODE_UNKNOWN) return {};
    return std::exchange(InputState().pressed[code], KEY_PRESS{});
}

bool WindowFocused()
{
    const INPUT_STATE& state = InputState();
    // Before the first focus message, ask SDL: the window may have got the focus before we were listening.
    return state.focusKnown ? state.focused : SDL_GetKeyboardFocus() != nullptr;
}

void ClearMotion(INPUT_STATE& state)
{
    state.dx = state.dy = state.wheel = 0;
}

// Losing the focus loses the mouse and lets go of every key and button, as nothing reaches us until the
// window comes back.
void LoseFocus(INPUT_STATE& state)
{
    if (state.mouseAcquired) SDL_SetRelativeMouseMode(SDL_FALSE);
    state.mouseAcquired = false;
    ClearMotion(state);
    std::fill(std::begin(state.buttons), std::end(state.buttons), 0);
    std::fill(std::begin(state.keyDown), std::end(state.keyDown), false);
    std::fill(std::begin(state.pressed), std::end(state.pressed), KEY_PRESS{});
}
} // namespace

INPUT_STATE& InputState()
{
    static INPUT_STATE state;
    return state;
}

void DispatchInputEvent(const SDL_Event& event)
{
    INPUT_STATE& state = InputState();
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (SDL_Scancode code = event.key.keysym.scancode; unsigned(code) < SDL_NUM_SCANCODES)
        {
            state.keyDown[code] = event.type == SDL_KEYDOWN;
            if (event.type == SDL_KEYDOWN && !event.key.repeat)
                state.pressed[code] = {true, state.keyDown[SDL_SCANCODE_LCTRL] ||
                                                 state.keyDown[SDL_SCANCODE_RCTRL]};
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (int slot = ButtonSlot(event.button.button); slot >= 0)
            state.buttons[slot] = event.type == SDL_MOUSEBUTTONDOWN ? MOUSE_BUTTON_DOWN : 0;
        break;
    case SDL_MOUSEMOTION:
        if (state.mouseAcquired && event.motion.which != SDL_TOUCH_MOUSEID)
        {
            state.dx += event.motion.xrel;
            state.dy += event.motion.yrel;
        }
        break;
    case SDL_MOUSEWHEEL:
        if (state.mouseAcquired && event.wheel.which != SDL_TOUCH_MOUSEID)
        {
            int32_t notches =
                event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            state.wheel += notches * WHEEL_NOTCH;
        }
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        {
            state.focusKnown = true;
            state.focused = true;
        }
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        {
            state.focusKnown = true;
            state.focused = false;
            LoseFocus(state);
        }
        break;
    default:
        break;
    }
}

bool SDL_INPUT::KeyDown(int32_t virtualKey) const
{
    const SCANCODES codes = ScancodesOf(virtualKey);
    return ScancodeDown(codes.first) || ScancodeDown(codes.second);
}

KEY_PRESS SDL_INPUT::TakePress(int32_t virtualKey)
{
    const SCANCODES codes = ScancodesOf(virtualKey);
    const KEY_PRESS first = TakeScancodePress(codes.first), second = TakeScancodePress(codes.second);
    return {first.pressed || second.pressed, first.control || second.control};
}

void SDL_INPUT::ShowSystemCursor(bool show)
{
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

SDL_INPUT::SDL_INPUT() : videoReady(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
{
    // SDL drops a button press it takes within a few milliseconds of the focus coming in, as the click that
    // raised the window. That guess is wrong here: a button reads as held for as long as it is held, also
    // when its press is what brought the window back, and a press that merely lands in the same frame as
    // the focus (a busy machine, or a script that focuses the window and clicks) would be lost outright.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
}

SDL_INPUT::~SDL_INPUT()
{
    INPUT_STATE& state = InputState();
    if (state.mouseAcquired) SDL_SetRelativeMouseMode(SDL_FALSE);
    state.mouseAcquired = false;
    if (videoReady) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SDL_INPUT::AcquireMouse()
{
    INPUT_STATE& state = InputState();
    if (state.mouseAcquired) return true;
    if (!videoReady || !WindowFocused()) return false;
    // Relative mode hides the cursor and keeps the pointer in the window. Some video drivers lack it; the
    // motion messages still carry relative motion there, so the mouse works all the same.
    SDL_SetRelativeMouseMode(SDL_TRUE);
    state.mouseAcquired = true;
    ClearMotion(state);
    return true;
}

bool SDL_INPUT::ReadMouse(MOUSE_STATE& out)
{
    INPUT_STATE& state = InputState();
    out = MOUSE_STATE{};
    if (!state.mouseAcquired) return false;
    out.dx = state.dx;
    out.dy = state.dy;
    out.wheel = state.wheel;
    std::copy(std::begin(state.buttons), std::end(state.buttons), out.buttons);
    ClearMotion(state);
    return true;
}
