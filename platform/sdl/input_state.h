// What the SDL back end knows about the keyboard and mouse between two reads, fed by the message pump.
// Internal to platform/sdl.
#pragma once

#include "platform/input.h"

#include <SDL.h>

#include <cstdint>

struct INPUT_STATE
{
    bool keyDown[SDL_NUM_SCANCODES] = {}; // by scancode, from key messages
    KEY_PRESS pressed[SDL_NUM_SCANCODES]; // by scancode: went down since last taken, and with Control
    bool focusKnown = false;              // a focus message has been taken since start
    bool focused = false;                 // the last focus message said gained
    bool mouseAcquired = false;           // an SDL_INPUT holds the mouse
    int32_t dx = 0, dy = 0;               // motion since the last mouse read
    int32_t wheel = 0;                    // wheel units since the last mouse read
    uint8_t buttons[4] = {};              // left, right, middle, fourth
};

INPUT_STATE& InputState();

// Updates the state from one keyboard, mouse or window message; other messages are ignored.
void DispatchInputEvent(const SDL_Event& event);
