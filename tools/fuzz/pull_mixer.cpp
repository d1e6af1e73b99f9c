#include "tools/fuzz/pull_mixer.h"

#include "platform/audio/mixer.h"

#include <algorithm>
#include <vector>

namespace
{
std::vector<MIXER_VOICE*> voices; // attached, in attach order
} // namespace

int AttachVoice(MIXER_VOICE* voice)
{
    voices.push_back(voice);
    return PULL_MIXER_RATE;
}

void DetachVoice(MIXER_VOICE* voice)
{
    std::erase(voices, voice);
}

// Everything runs on the one thread that pulls: there is nothing to hold off.
MIXER_LOCK::MIXER_LOCK() : device(0) {}
MIXER_LOCK::~MIXER_LOCK() = default;

void PullMix(size_t frames)
{
    std::vector<float> out(frames * 2, 0.0f);
    for (MIXER_VOICE* voice : voices)
        voice->Mix(out.data(), frames);
}
