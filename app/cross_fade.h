// The match music: two tracks, peace (0) and battle (1), run side by side all the time and are mixed by
// volume. The selected track fades in; the other fades out only once the selected one is louder than
// FADE_HOLD, so the music never drops to silence between the two. The application runs one step per match
// frame; outside matches the tracks keep the volumes the last step left.
#pragma once

#include "app/music_track.h"

#include <cstdint>

constexpr float FADE_RATE = 0.2f;  // volume per second, in and out
constexpr float FADE_HOLD = 0.75f; // the other track fades only while the selected one is above this

// Steps volume[0], then volume[1], by elapsed seconds toward select (−1 none, 0 peace, 1 battle), each
// clamped to 0 … 1. Track 1's test reads track 0's volume after its step.
void CrossFadeVolumes(float (&volume)[2], int32_t select, float elapsed);

// One match frame's music: each track that has run out starts again from its start, then the volumes are
// stepped and sent to the tracks, scaled by master (the player's music volume, 0 … 1).
void CrossFadeStep(MUSIC_TRACK (&tracks)[2], float (&volume)[2], int32_t select, float elapsed,
                   float master = 1.0f);
