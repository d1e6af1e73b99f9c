// Countdown timers of the game's objects: subtract the elapsed time and, once below zero, start again at
// the full period. The period is set, not added, so a period runs slightly long; callers rely on that.
#pragma once

// Returns true when the timer ran out in this step (and was reset to period).
inline bool CountDown(float& timer, float period, float elapsed)
{
    timer -= elapsed;
    if (timer >= 0.0f) return false;
    timer = period;
    return true;
}
