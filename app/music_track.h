// MUSIC_TRACK: one MP3 file of the game's music, played from its start, asked whether it is still playing,
// and turned up or down on the game's 0 … 1 volume scale. A file that is missing or does not decode leaves
// a track that plays nothing and never reports playing, so whoever restarts it when it stops just
// restarts nothing. The sound itself runs on the platform's threads; the track is used from the main
// thread only.
#pragma once

#include "platform/audio/audio_track.h"

#include <memory>
#include <string>

class MUSIC_TRACK
{
  public:
    // Replaces what the track held; false when the file does not decode (the track then plays nothing).
    bool Open(const std::string& path);
    // From the start, also after the end.
    void Play();
    // True while the position is below the duration.
    bool IsPlaying() const { return track && track->IsPlaying(); }
    // volume is clamped to 0 … 1, then sent as the attenuation of AttenuationFromVolume.
    void SetVolume(float volume);
    // Lets go of the file; the track is empty again.
    void Release() { track.reset(); }

  private:
    std::unique_ptr<AUDIO_TRACK> track; // null while empty
};
