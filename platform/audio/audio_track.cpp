#include "platform/audio/audio_track.h"

#include "platform/audio/mixer.h"
#include "platform/file_input.h"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr size_t DECODE_FLOATS = 4608; // one read from the decoder: two MP3 frames of stereo
} // namespace

int32_t AttenuationFromVolume(float volume)
{
    volume = std::clamp(volume, 0.0f, 1.0f);
    return int32_t((1.0f - std::sqrt(volume)) * float(ATTENUATION_SILENT));
}

// A decoded file in the mix: the decoder, a converter to the mixer's rate and layout, and the play state.
// Everything but the constant format fields is shared with the audio thread and changed under MIXER_LOCK.
struct AUDIO_TRACK::VOICE final : MIXER_VOICE
{
    mpg123_handle* decoder = nullptr;
    SDL_AudioStream* converter = nullptr;
    long sourceRate = 0;       // frames per second in the file
    int sourceChannels = 0;    // 1 or 2
    int mixRate = 0;           // frames per second of the mix; 0 when there is no output
    double duration = 0;       // seconds
    bool running = false;      // Play has been called and the end not reached
    bool ended = false;        // the end was reached since the last Play
    bool decoderDone = false;  // the file has given all its sound
    uint64_t framesPlayed = 0; // mixed since the last Play, at mixRate
    float gain = 1.0f;         // amplitude factor from the attenuation
    std::vector<float> decoded = std::vector<float>(DECODE_FLOATS);

    ~VOICE()
    {
        if (mixRate) DetachVoice(this);
        if (converter) SDL_FreeAudioStream(converter);
        if (decoder) mpg123_delete(decoder);
    }

    // Reads the next piece of the file into the converter; at the end, flushes the converter.
    void Decode()
    {
        size_t bytes = 0;
        int result = mpg123_read(decoder, decoded.data(), decoded.size() * sizeof(float), &bytes);
        if (bytes) SDL_AudioStreamPut(converter, decoded.data(), int(bytes));
        if (result == MPG123_OK && bytes) return;
        if (result == MPG123_NEW_FORMAT)
        {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(decoder, &rate, &channels, &encoding);
            // The converter is built for one format; a stream that changes it midway ends there.
            if (rate == sourceRate && channels == sourceChannels) return;
        }
        // Everything else, including a read that made no progress, is the end: a damaged file must not
        // keep the audio thread spinning.
        decoderDone = true;
        SDL_AudioStreamFlush(converter);
    }

    void Mix(float* out, size_t frames) override
    {
        if (!running) return;
        const int wanted = int(frames * 2 * sizeof(float));
        while (!decoderDone && SDL_AudioStreamAvailable(converter) < wanted)
            Decode();
        float buffer[2048];
        size_t done = 0;
        while (done < frames)
        {
            size_t chunk = std::min(frames - done, sizeof(buffer) / sizeof(buffer[0]) / 2);
            int got = SDL_AudioStreamGet(converter, buffer, int(chunk * 2 * sizeof(float)));
            if (got <= 0) break;
            size_t values = size_t(got) / sizeof(float);
            for (size_t i = 0; i < values; ++i)
                out[done * 2 + i] += buffer[i] * gain;
            done += values / 2;
        }
        framesPlayed += done;
        if (done < frames && decoderDone)
        {
            running = false;
            ended = true;
        }
    }

    // Resampling can give a few frames fewer than the file's length, and a damaged file can stop early:
    // running out of sound counts as reaching the duration, or the track would play on forever.
    double Position() const { return ended ? duration : std::min(duration, double(framesPlayed) / mixRate); }
};

AUDIO_TRACK::AUDIO_TRACK() = default;
AUDIO_TRACK::~AUDIO_TRACK() = default;

bool AUDIO_TRACK::Open(const std::string& path)
{
    voice.reset();
    // mpg123 opens whatever the name names: a FIFO would block it and a device feed it without end.
    std::string error;
    if (!IsReadableDataFile(path, error)) return false;
    auto opened = std::make_unique<VOICE>();
    VOICE& v = *opened;
    v.decoder = mpg123_new(nullptr, nullptr);
    if (!v.decoder) return false;
    mpg123_param(v.decoder, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    // Float output at the file's own rate; the converter resamples to the mix.
    mpg123_format_none(v.decoder);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(v.decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(v.decoder, path.c_str()) != MPG123_OK) return false;
    int encoding = 0;
    if (mpg123_getformat(v.decoder, &v.sourceRate, &v.sourceChannels, &encoding) != MPG123_OK) return false;
    // Files without a length tag are counted frame by frame, so the duration is exact either way.
    if (mpg123_scan(v.decoder) != MPG123_OK) return false;
    off_t samples = mpg123_length(v.decoder);
    if (samples <= 0 || v.sourceRate <= 0) return false;
    v.duration = double(samples) / double(v.sourceRate);
    v.mixRate = AttachVoice(&v);
    if (!v.mixRate) return false;
    v.converter = SDL_NewAudioStream(AUDIO_F32SYS, Uint8(v.sourceChannels), int(v.sourceRate), AUDIO_F32SYS,
                                     2, v.mixRate);
    if (!v.converter) return false;
    voice = std::move(opened);
    return true;
}

void AUDIO_TRACK::Play()
{
    if (!voice) return;
    MIXER_LOCK lock;
    mpg123_seek(voice->decoder, 0, SEEK_SET);
    SDL_AudioStreamClear(voice->converter);
    voice->decoderDone = false;
    voice->ended = false;
    voice->framesPlayed = 0;
    voice->running = true;
}

double AUDIO_TRACK::Position() const
{
    if (!voice) return 0;
    MIXER_LOCK lock;
    return voice->Position();
}

double AUDIO_TRACK::Duration() const
{
    return voice ? voice->duration : 0;
}

void AUDIO_TRACK::SetAttenuation(int32_t attenuation)
{
    if (!voice) return;
    attenuation = std::clamp(attenuation, ATTENUATION_SILENT, 0);
    float gain = attenuation == ATTENUATION_SILENT ? 0.0f : std::pow(10.0f, float(attenuation) / 2000.0f);
    MIXER_LOCK lock;
    voice->gain = gain;
}
