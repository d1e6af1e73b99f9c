#include "platform/audio/mixer.h"

#include "platform/quiet_stderr.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{
constexpr int OUTPUT_RATE = 44100;
constexpr int OUTPUT_FRAMES = 1024; // per callback: about 23 ms

struct OUTPUT
{
    SDL_AudioDeviceID device = 0;     // 0 while closed
    bool silentDriver = false;        // we brought up SDL's dummy driver ourselves
    int rate = 0;                     // frames per second of the open device
    std::vector<MIXER_VOICE*> voices; // attached, in attach order
};

OUTPUT output;

void Callback(void*, Uint8* stream, int length)
{
    auto* out = reinterpret_cast<float*>(stream);
    size_t frames = size_t(length) / (2 * sizeof(float));
    std::fill(out, out + frames * 2, 0.0f);
    for (MIXER_VOICE* voice : output.voices)
        voice->Mix(out, frames);
    for (size_t i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

SDL_AudioDeviceID OpenDevice(int& rate)
{
    SDL_AudioSpec want{}, have{};
    want.freq = OUTPUT_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = OUTPUT_FRAMES;
    want.callback = Callback;
    // No allowed changes: SDL converts to whatever the hardware takes, the callback always sees this format.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    rate = want.freq;
    return device;
}

bool OpenOutput()
{
    {
        const QUIET_STDERR quiet; // the sound library's own lines about the missing card
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        {
            output.device = OpenDevice(output.rate);
            if (output.device) return true;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    static bool told = false; // said once a run, however often the output is opened again
    if (!std::exchange(told, true)) std::fputs("Sound: no sound device, so the game plays silent\n", stderr);
    // No sound card: the dummy driver consumes sound in real time, which keeps the music's clock going.
    if (SDL_AudioInit("dummy") != 0) return false;
    output.device = OpenDevice(output.rate);
    if (!output.device)
    {
        SDL_AudioQuit();
        return false;
    }
    output.silentDriver = true;
    return true;
}

void CloseOutput()
{
    SDL_CloseAudioDevice(output.device);
    output.device = 0;
    if (output.silentDriver)
        SDL_AudioQuit();
    else
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    output.silentDriver = false;
}
} // namespace

int AttachVoice(MIXER_VOICE* voice)
{
    if (!output.device)
    {
        if (!OpenOutput()) return 0;
        SDL_PauseAudioDevice(output.device, 0);
    }
    SDL_LockAudioDevice(output.device);
    output.voices.push_back(voice);
    SDL_UnlockAudioDevice(output.device);
    return output.rate;
}

void DetachVoice(MIXER_VOICE* voice)
{
    if (!output.device) return;
    SDL_LockAudioDevice(output.device);
    std::erase(output.voices, voice);
    SDL_UnlockAudioDevice(output.device);
    if (output.voices.empty()) CloseOutput();
}

MIXER_LOCK::MIXER_LOCK() : device(output.device)
{
    if (device) SDL_LockAudioDevice(device);
}

MIXER_LOCK::~MIXER_LOCK()
{
    if (device) SDL_UnlockAudioDevice(device);
}
