// The system's keyboard and mouse through SDL. Their state comes from the messages PumpMessage
// (platform/events.h) takes, so synthetic events pushed into the platform's queue count like real ones. It
// works with any window the program has open; one at a time.
#pragma once

#include "platform/input.h"

class SDL_INPUT final : public INPUT
{
  public:
    SDL_INPUT();
    ~SDL_INPUT() override;
    SDL_INPUT(const SDL_INPUT&) = delete;
    SDL_INPUT& operator=(const SDL_INPUT&) = delete;

    bool KeyDown(int32_t virtualKey) const override;
    KEY_PRESS TakePress(int32_t virtualKey) override;
    bool AcquireMouse() override;
    bool ReadMouse(MOUSE_STATE& state) override;
    void ShowSystemCursor(bool show) override;

  private:
    bool videoReady = false; // the platform's video subsystem came up for this object
};
