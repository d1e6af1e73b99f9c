#include "platform/scripted/scripted_input.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace
{
// The keys of platform/input.h; the system's devices report no others.
bool IsGameKey(int32_t virtualKey)
{
    switch (virtualKey)
    {
    case KEY_RETURN:
    case KEY_CONTROL:
    case KEY_MENU:
    case KEY_PAUSE:
    case KEY_ESCAPE:
    case KEY_SPACE:
    case KEY_PRIOR:
    case KEY_NEXT:
    case KEY_H:
    case KEY_P:
    case KEY_F1:
    case KEY_LEFT:
    case KEY_UP:
    case KEY_RIGHT:
    case KEY_DOWN:
    case KEY_F5:
    case KEY_F9:
    case KEY_ADD:
    case KEY_SUBTRACT:
        return true;
    default:
        return virtualKey >= KEY_0 && virtualKey <= KEY_9;
    }
}
} // namespace

INPUT_EVENT INPUT_EVENT::Key(uint32_t time, int32_t virtualKey, bool down)
{
    return {time, down ? INPUT_EVENT_KIND::KEY_DOWN : INPUT_EVENT_KIND::KEY_UP, virtualKey};
}

INPUT_EVENT INPUT_EVENT::Button(uint32_t time, int32_t button, bool down)
{
    return {time, down ? INPUT_EVENT_KIND::BUTTON_DOWN : INPUT_EVENT_KIND::BUTTON_UP, button};
}

INPUT_EVENT INPUT_EVENT::Motion(uint32_t time, int32_t dx, int32_t dy)
{
    return {time, INPUT_EVENT_KIND::MOTION, 0, dx, dy};
}

INPUT_EVENT INPUT_EVENT::Wheel(uint32_t time, int32_t notches)
{
    return {time, INPUT_EVENT_KIND::WHEEL, 0, 0, 0, notches * WHEEL_NOTCH};
}

INPUT_EVENT INPUT_EVENT::Focus(uint32_t time, bool gained)
{
    return {time, gained ? INPUT_EVENT_KIND::FOCUS_GAINED : INPUT_EVENT_KIND::FOCUS_LOST};
}

SCRIPTED_INPUT::SCRIPTED_INPUT(std::vector<INPUT_EVENT> script_) : script(std::move(script_))
{
    std::stable_sort(script.begin(), script.end(),
                     [](const INPUT_EVENT& a, const INPUT_EVENT& b) { return a.time < b.time; });
}

void SCRIPTED_INPUT::Advance(uint32_t milliseconds)
{
    now += milliseconds;
    for (; next < script.size() && script[next].time <= now; ++next)
        Apply(script[next]);
}

void SCRIPTED_INPUT::Apply(const INPUT_EVENT& event)
{
    switch (event.kind)
    {
    case INPUT_EVENT_KIND::KEY_DOWN:
    case INPUT_EVENT_KIND::KEY_UP:
        if (!IsGameKey(event.code)) break;
        if (event.kind == INPUT_EVENT_KIND::KEY_DOWN && !keys[size_t(event.code)])
            pressed[size_t(event.code)] = {true, keys[KEY_CONTROL]};
        keys[size_t(event.code)] = event.kind == INPUT_EVENT_KIND::KEY_DOWN;
        break;
    case INPUT_EVENT_KIND::BUTTON_DOWN:
    case INPUT_EVENT_KIND::BUTTON_UP:
        if (event.code >= 0 && event.code < int32_t(std::size(mouse.buttons)))
            mouse.buttons[event.code] = event.kind == INPUT_EVENT_KIND::BUTTON_DOWN ? MOUSE_BUTTON_DOWN : 0;
        break;
    case INPUT_EVENT_KIND::MOTION:
        if (acquired) mouse.dx += event.dx, mouse.dy += event.dy;
        break;
    case INPUT_EVENT_KIND::WHEEL:
        if (acquired) mouse.wheel += event.wheel;
        break;
    case INPUT_EVENT_KIND::FOCUS_LOST:
        focused = acquired = false;
        mouse = MOUSE_STATE{};
        keys.fill(false);
        pressed.fill({});
        break;
    case INPUT_EVENT_KIND::FOCUS_GAINED:
        focused = true;
        break;
    }
}

bool SCRIPTED_INPUT::KeyDown(int32_t virtualKey) const
{
    return IsGameKey(virtualKey) && keys[size_t(virtualKey)];
}

KEY_PRESS SCRIPTED_INPUT::TakePress(int32_t virtualKey)
{
    if (!IsGameKey(virtualKey)) return {};
    return std::exchange(pressed[size_t(virtualKey)], KEY_PRESS{});
}

bool SCRIPTED_INPUT::AcquireMouse()
{
    if (acquired) return true;
    if (!focused) return false;
    acquired = true;
    mouse.dx = mouse.dy = mouse.wheel = 0;
    return true;
}

bool SCRIPTED_INPUT::ReadMouse(MOUSE_STATE& state)
{
    state = MOUSE_STATE{};
    if (!acquired) return false;
    state = mouse;
    mouse.dx = mouse.dy = mouse.wheel = 0;
    return true;
}
