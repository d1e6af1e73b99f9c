// The window message loop as the frame loop drives it: take one waiting message at a time and let the
// platform handle it (keys, mouse, focus, the close button), or learn that the quit message has come. The
// system keyboard and mouse (platform/sdl/sdl_input.h) are fed from here, so those answers are current once
// every waiting message has been taken. Messages come from whatever window the program has open; this is the
// only place that takes them.
//
// The frame loop, in short:
//     while ((message = PumpMessage(exitCode)) != MESSAGE::QUIT)
//         if (message == MESSAGE::NONE) { run one frame; }
#pragma once

#include <cstdint>

enum class MESSAGE
{
    NONE,    // nothing was waiting
    HANDLED, // one message was taken and handled
    QUIT,    // the quit message was taken
};

// Takes the quit message if one was posted, else one waiting window message. On QUIT, exitCode receives the
// code given to PostQuit; otherwise it is left alone.
MESSAGE PumpMessage(int32_t& exitCode);

// Posts the quit message: the next PumpMessage returns QUIT with this code. The window's close button
// (and a termination request from the system) posts it with code 0, so closing the window quits the game
// the way Escape does.
void PostQuit(int32_t exitCode);
