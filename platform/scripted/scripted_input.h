// Input played from a script: a list of timed key, button, motion, wheel and focus events, for tests and
// the headless match runner. The caller moves the script's clock (Advance) as its frames pass, and every
// event due by then takes effect, so a frame sees what a player would have done by that moment. It keeps
// the rules of the system's devices: motion and wheel count only while the mouse is acquired, losing the
// focus loses the mouse and lets go of every key and button, and the mouse cannot be taken until the focus
// is back. The script starts with the focus, the mouse not acquired and the system cursor shown.
#pragma once

#include "platform/input.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

enum class INPUT_EVENT_KIND
{
    KEY_DOWN,
    KEY_UP,
    BUTTON_DOWN,
    BUTTON_UP,
    MOTION,
    WHEEL,
    FOCUS_LOST,
    FOCUS_GAINED,
};

struct INPUT_EVENT
{
    uint32_t time = 0;                                  // milliseconds from the script's start
    INPUT_EVENT_KIND kind = INPUT_EVENT_KIND::KEY_DOWN; // what happens
    int32_t code = 0;       // KEY_*: the virtual key; BUTTON_*: 0 … 3 as in MOUSE_STATE::buttons
    int32_t dx = 0, dy = 0; // MOTION: pointer pixels, y downward
    int32_t wheel = 0;      // WHEEL: the turn in wheel units, forward positive

    static INPUT_EVENT Key(uint32_t time, int32_t virtualKey, bool down);
    static INPUT_EVENT Button(uint32_t time, int32_t button, bool down);
    static INPUT_EVENT Motion(uint32_t time, int32_t dx, int32_t dy);
    static INPUT_EVENT Wheel(uint32_t time, int32_t notches);
    static INPUT_EVENT Focus(uint32_t time, bool gained);
};

class SCRIPTED_INPUT final : public INPUT
{
  public:
    // Events at the same time take effect in script order.
    explicit SCRIPTED_INPUT(std::vector<INPUT_EVENT> script = {});

    // Moves the clock on by milliseconds and applies every event due by then.
    void Advance(uint32_t milliseconds);
    uint32_t Now() const { return now; }
    bool Finished() const { return next == script.size(); } // every event has taken effect
    // Hidden by ShowSystemCursor(false), and while the mouse is acquired.
    bool SystemCursorShown() const { return cursorShown && !acquired; }

    bool KeyDown(int32_t virtualKey) const override;
    KEY_PRESS TakePress(int32_t virtualKey) override;
    bool AcquireMouse() override;
    bool ReadMouse(MOUSE_STATE& state) override;
    void ShowSystemCursor(bool show) override { cursorShown = show; }

  private:
    void Apply(const INPUT_EVENT& event);

    std::vector<INPUT_EVENT> script;      // by time
    size_t next = 0;                      // first event not yet applied
    uint32_t now = 0;                     // milliseconds since the start
    std::array<bool, 256> keys{};         // by virtual key: held
    std::array<KEY_PRESS, 256> pressed{}; // by virtual key: latched until taken
    bool focused = true;                  // the game window has the focus
    bool acquired = false;                // the mouse is taken
    bool cursorShown = true;              // as ShowSystemCursor last set it
    MOUSE_STATE mouse;                    // motion and wheel since the last read, buttons held
};
