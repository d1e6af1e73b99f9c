// libFuzzer entry point over a music track: any file is opened (or refused) and, when it opens, played to
// its end twice through the pulled mixer, as the game plays its menu and match music. The track must end
// (damaged sound counts as the end), never run past its duration, crash or leak. Only the first
// MAX_BYTES of an input are used: longer files only give more of the same frames, at a cost per input.
#include "platform/audio/audio_track.h"
#include "tools/fuzz/pull_mixer.h"
#include "tools/fuzz/scratch_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
constexpr size_t MAX_BYTES = 16384;
constexpr size_t PULL_FRAMES = 4096; // about the audio thread's pieces, a few at once

void PlayToTheEnd(AUDIO_TRACK& track)
{
    track.Play();
    // Each pull moves the position by PULL_FRAMES unless the sound runs out, which ends the track.
    const double duration = track.Duration();
    const size_t pulls = size_t(duration * PULL_MIXER_RATE / PULL_FRAMES) + 2;
    for (size_t i = 0; i < pulls && track.IsPlaying(); ++i)
    {
        PullMix(PULL_FRAMES);
        if (track.Position() > duration) __builtin_trap();
    }
    if (track.IsPlaying()) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = WriteScratchFile(data, std::min(size, MAX_BYTES));
    AUDIO_TRACK track;
    if (!track.Open(path))
    {
        if (track.Duration() != 0 || track.Position() != 0 || track.IsPlaying()) __builtin_trap();
        return 0;
    }
    if (!(track.Duration() > 0)) __builtin_trap();
    track.SetAttenuation(-2500);
    PlayToTheEnd(track);
    PlayToTheEnd(track);
    return 0;
}
