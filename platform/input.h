// Keyboard and mouse as the game polls them. Keys are asked by the old virtual-key numbers ("is this key
// down now", and "was it pressed since I last asked", which holds a tap shorter than the game's reads
// until it is taken); the mouse is a relative device read once per frame: motion and wheel since the last
// read, and four buttons. Reading it needs the game window to have the input focus: when the focus goes the
// device is lost, reads fail and every key and button is let go, and acquiring succeeds again once the focus
// is back. While the mouse is acquired the system cursor is hidden and the pointer is held inside the window.
#pragma once

#include <cstdint>

// Virtual-key numbers of the keys the game reads. The digits are their characters, so the main keyboard's
// '0' … '9' are KEY_0 … KEY_9 in order.
enum KEY : int32_t
{
    KEY_RETURN = 0x0D,
    KEY_CONTROL = 0x11, // either Control key
    KEY_MENU = 0x12,    // either Alt key
    KEY_PAUSE = 0x13,
    KEY_ESCAPE = 0x1B,
    KEY_SPACE = 0x20,
    KEY_PRIOR = 0x21, // Page Up
    KEY_NEXT = 0x22,  // Page Down
    KEY_LEFT = 0x25,
    KEY_UP = 0x26,
    KEY_RIGHT = 0x27,
    KEY_DOWN = 0x28,
    KEY_0 = 0x30,
    KEY_9 = 0x39,
    KEY_H = 0x48, // health bars: selected, damaged, all
    KEY_P = 0x50,
    KEY_F1 = 0x70,       // the controls, over the match
    KEY_F5 = 0x74,       // saves the match
    KEY_F9 = 0x78,       // loads the last save
    KEY_ADD = 0x6B,      // keypad plus
    KEY_SUBTRACT = 0x6D, // keypad minus
};

constexpr uint8_t MOUSE_BUTTON_DOWN = 0x80; // a held button's byte
constexpr int32_t WHEEL_NOTCH = 120;        // wheel units of one notch

// One read of the relative mouse.
struct MOUSE_STATE
{
    int32_t dx = 0, dy = 0;  // motion since the last read, in pointer pixels; y grows downward
    int32_t wheel = 0;       // wheel turn since the last read, WHEEL_NOTCH per notch, forward positive
    uint8_t buttons[4] = {}; // left, right, middle, fourth: MOUSE_BUTTON_DOWN while held, else 0
};

// A key's press as latched until the game takes it.
struct KEY_PRESS
{
    bool pressed = false; // the key went down (not by the system's key repeat) since it was last taken
    bool control = false; // Control was held as it went down
};

// The keyboard and the mouse, as one back end provides them: platform/sdl reads the system's devices,
// platform/scripted plays a list of timed events. The entry point picks one and hands it to whatever reads
// input; one at a time per program.
class INPUT
{
  public:
    virtual ~INPUT() = default;

    // True while the key is held. Numbers that name no key above are never down.
    virtual bool KeyDown(int32_t virtualKey) const = 0;
    // Takes the key's latched press and clears it: several presses since the last take are one. Losing the
    // focus drops the latched presses with the held keys.
    virtual KEY_PRESS TakePress(int32_t virtualKey) = 0;
    // Takes the mouse: relative motion, system cursor hidden. Fails while no game window has the focus.
    virtual bool AcquireMouse() = 0;
    // Fills state with what happened since the last read. Fails, with state zeroed, while the mouse is not
    // acquired (never acquired, or lost with the focus).
    virtual bool ReadMouse(MOUSE_STATE& state) = 0;
    // Shows or hides the system's own cursor over the game window (the game draws its own).
    virtual void ShowSystemCursor(bool show) = 0;
};
