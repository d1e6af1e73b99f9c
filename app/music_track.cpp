/*
 * Holds one AUDIO_TRACK behind null checks, so playing or setting the volume before Open does
 * nothing.
 */
#include "app/music_track.h"

bool MUSIC_TRACK::Open(const std::string& path)
{
    track = std::make_unique<AUDIO_TRACK>();
    return track->Open(path);
}

void MUSIC_TRACK::Play()
{
    if (track) track->Play();
}

void MUSIC_TRACK::SetVolume(float volume)
{
    if (track) track->SetAttenuation(AttenuationFromVolume(volume));
}
