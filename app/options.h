// The player's options: the music's volume, full screen, and how fast the view scrolls at a screen edge.
// Program-wide like the match settings (app/match_settings.h), stepped on the options screen
// (app/options_menu.h) and remembered between runs with them (app/settings_file.h).
#pragma once

#include <cstdint>

inline int32_t musicVolumeOption = 10; // tenths of the music's full volume, 0 … 10
inline int32_t fullScreenOption = 0;   // 1: the window fills the screen
inline int32_t edgeScrollOption = 1;   // index into edgeScrollFactors: slow, normal, fast

inline constexpr float edgeScrollFactors[3] = {0.5f, 1.0f, 2.0f};

inline float MusicVolumeFactor()
{
    return musicVolumeOption >= 0 && musicVolumeOption <= 10 ? float(musicVolumeOption) * 0.1f : 1.0f;
}
inline float EdgeScrollFactor()
{
    return edgeScrollOption >= 0 && edgeScrollOption < 3 ? edgeScrollFactors[edgeScrollOption] : 1.0f;
}
