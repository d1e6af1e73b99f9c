// A move or attack order none of the ordered units can carry out, and the mark that shows it: a cross where
// the player clicked, in the colour of refusal, at once and for a little over a second, instead of nothing
// happening. A move is refused when the goal is ground nobody stands on or no ordered
// unit's connected area holds it (a long way is still a way: players/leg_planner.h); an attack when no
// ordered unit has the target in reach nor can walk to a tile beside it. A refused order is not given, so
// the units go on with what they were doing.
#pragma once

#include "players/command.h"
#include "players/player.h"

#include <chrono>
#include <memory>
#include <vector>

using INTERFACE_CLOCK = std::chrono::steady_clock;

// Whether no unit the move or attack command names can carry it out; other commands are never refused
// here. An attack on a target already dead is not refused: it ends at once, as the click on it does.
bool OrderIsRefused(const COMMAND& command, const std::vector<std::unique_ptr<PLAYER>>& sides);

class REFUSAL_MARKER
{
  public:
    static constexpr float SHOWN = 0.8f, FADING = 0.4f; // seconds at full strength, then fading out

    void Show(VECTOR3 point, INTERFACE_CLOCK::time_point now);
    // 1 while fully shown, falling to 0 as it fades; 0 before the first refusal and once it has faded.
    float Opacity(INTERFACE_CLOCK::time_point now) const;
    void Draw(DEVICE& device, INTERFACE_CLOCK::time_point now) const;

    VECTOR3 point;                       // where the refused order pointed, on the ground or the target
    INTERFACE_CLOCK::time_point shownAt; // when it was refused
    bool shown = false;                  // an order has been refused since the match began
};
