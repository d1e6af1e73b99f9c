// A stand-in for platform/audio's mixer for the fuzz targets: no sound device and no audio thread; voices
// are mixed only when the target pulls, so a track decodes as fast as its decoder goes.
#pragma once

#include <cstddef>

constexpr int PULL_MIXER_RATE = 44100; // frames per second the voices are asked for

// Mixes frames stereo frames from every attached voice into a scratch buffer.
void PullMix(size_t frames);
