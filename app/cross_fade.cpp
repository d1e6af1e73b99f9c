/*
 * Moves two volumes toward a selection and sends them to the tracks, restarting whichever has
 * stopped.
 */
#include "app/cross_fade.h"

#include <algorithm>

void CrossFadeVolumes(float (&volume)[2], int32_t select, float elapsed)
{
    // With select 0 and elapsed 0.5, volume[0] goes from 0.7 to 0.8, past FADE_HOLD, so volume[1]
    // loses 0.1 in the same step.
    for (int32_t i = 0; i < 2; ++i)
    {
        if (i == select)
            volume[i] += elapsed * FADE_RATE;
        else if (volume[1 - i] > FADE_HOLD)
            volume[i] -= elapsed * FADE_RATE;
        volume[i] = std::clamp(volume[i], 0.0f, 1.0f);
    }
}

void CrossFadeStep(MUSIC_TRACK (&tracks)[2], float (&volume)[2], int32_t select, float elapsed, float master)
{
    for (MUSIC_TRACK& track : tracks)
        if (!track.IsPlaying()) track.Play();
    CrossFadeVolumes(volume, select, elapsed);
    for (int32_t i = 0; i < 2; ++i)
        tracks[i].SetVolume(volume[i] * master);
}
