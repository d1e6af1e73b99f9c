// Music tracks on generated MP3s: the volume scale, sample-exact durations, real-time playback to the end
// with and without a sound device, the mix of several tracks at their attenuations, and files that do not
// decode.
#include "platform/audio/audio_track.h"
#include "tests/platform/scratch_folder.h"
#include "tools/mediagen/writers/mp3_encoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

namespace
{
using CLOCK = std::chrono::steady_clock;

// A whole number of cycles in every 1024-frame mixer block, so two tracks started in different blocks
// still add up in phase.
constexpr double IN_PHASE_HZ = 44100.0 * 10 / 1024;

std::vector<uint8_t> Tone(double seconds, int rate, int channels, float amplitude, double hz = IN_PHASE_HZ)
{
    size_t frames = size_t(std::lround(seconds * rate));
    std::vector<float> samples(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] = amplitude * float(std::sin(2 * M_PI * hz * double(i) / rate));
    return EncodeMp3(samples.data(), frames, {rate, channels, 128});
}

// Sets an environment variable for the life of the object.
class SCOPED_ENV
{
  public:
    SCOPED_ENV(const char* name, const std::string& value) : name(name)
    {
        if (const char* old = std::getenv(name)) previous = old;
        setenv(name, value.c_str(), 1);
    }
    ~SCOPED_ENV()
    {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

  private:
    const char* name;
    std::optional<std::string> previous;
};

// How a track played: the seconds from Play until it stopped (negative when it still played after a
// minute, more than a loaded machine can add), and the last position it reported while playing.
struct PLAYED
{
    double seconds = -1;
    double lastPosition = 0;
};

PLAYED PlayToEnd(AUDIO_TRACK& track)
{
    PLAYED played;
    auto start = CLOCK::now();
    track.Play();
    for (;;)
    {
        double position = track.Position();
        double elapsed = std::chrono::duration<double>(CLOCK::now() - start).count();
        if (position >= track.Duration())
        {
            played.seconds = elapsed;
            return played;
        }
        played.lastPosition = position;
        if (elapsed > 60) return played;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class AUDIO_TRACK_TEST : public testing::Test
{
  protected:
    SCRATCH_FOLDER scratch;
};

TEST(ATTENUATION, VolumeScaleInHundredthsOfADecibel)
{
    struct CASE
    {
        float volume;
        int32_t attenuation;
    } cases[] = {
        {1.0f, 0},      {0.25f, -5000}, {0.0f, -10000},  {0.5f, -2928},
        {0.01f, -9000}, {1.5f, 0},      {-0.2f, -10000}, // out of range: clamped
    };
    for (const CASE& c : cases)
        EXPECT_EQ(AttenuationFromVolume(c.volume), c.attenuation) << c.volume;
}

TEST_F(AUDIO_TRACK_TEST, PlaysToItsEndInRealTimeAndRestarts)
{
    struct CASE
    {
        int rate, channels;
        double seconds;
        const char* driver; // SDL's sound driver; "none here" stands for a machine without any
    } cases[] = {
        {44100, 2, 0.5, "dummy"},
        {22050, 1, 0.4, "dummy"},
        {48000, 2, 0.3, "none here"},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + c.driver);
        SCOPED_ENV driver("SDL_AUDIODRIVER", c.driver);
        std::string path = scratch.Write("tone.mp3", Tone(c.seconds, c.rate, c.channels, 0.5f));
        AUDIO_TRACK track;
        ASSERT_TRUE(track.Open(path));
        EXPECT_DOUBLE_EQ(track.Duration(), c.seconds) << "the LAME tag makes the length sample-exact";
        EXPECT_EQ(track.Position(), 0.0);
        EXPECT_TRUE(track.IsPlaying()) << "open and at the start: below its duration";

        EXPECT_GT(PlayToEnd(track).seconds, c.seconds - 0.1) << "played in real time, not faster";
        EXPECT_FALSE(track.IsPlaying());
        EXPECT_EQ(track.Position(), track.Duration());

        track.Play();
        EXPECT_TRUE(track.IsPlaying()) << "Play starts again from the beginning";
        EXPECT_LT(track.Position(), 0.1);
    }
}

TEST_F(AUDIO_TRACK_TEST, TracksMixAtTheirAttenuations)
{
    struct CASE
    {
        int32_t first, second; // attenuations of two tracks of the same tone, amplitude 0.3
        float peak;            // of the sound that reaches the device
    } cases[] = {
        {0, ATTENUATION_SILENT, 0.3f},
        {0, 0, 0.6f},
        {-600, ATTENUATION_SILENT, 0.15f}, // −6 dB: half the amplitude
        {-2000, -2000, 0.06f},             // −20 dB each
        {ATTENUATION_SILENT, -20000, 0.0f},
        {500, ATTENUATION_SILENT, 0.3f}, // no gain above full volume
    };
    std::string tone = scratch.Write("tone.mp3", Tone(0.3, 44100, 2, 0.3f));
    int run = 0;
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + ", " + std::to_string(c.second));
        // SDL's disk driver writes what the device would play to a file of raw float samples.
        std::string capture = scratch.Path("capture" + std::to_string(run++) + ".raw");
        SCOPED_ENV driver("SDL_AUDIODRIVER", "disk");
        SCOPED_ENV file("SDL_DISKAUDIOFILE", capture);
        {
            AUDIO_TRACK first, second;
            ASSERT_TRUE(first.Open(tone));
            ASSERT_TRUE(second.Open(tone));
            first.SetAttenuation(c.first);
            second.SetAttenuation(c.second);
            first.Play();
            second.Play();
            ASSERT_GT(PlayToEnd(first).seconds, 0);
            while (second.IsPlaying())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::vector<uint8_t> bytes = SCRATCH_FOLDER::Read(capture);
        ASSERT_GE(bytes.size(), 44100 * 0.25 * 8);
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        float peak = 0;
        for (float s : samples)
            peak = std::max(peak, std::abs(s));
        EXPECT_NEAR(peak, c.peak, 0.02f + c.peak * 0.05f);
    }
}

TEST_F(AUDIO_TRACK_TEST, AFileThatDoesNotDecodePlaysNothing)
{
    std::vector<uint8_t> good = Tone(0.2, 44100, 2, 0.5f);
    std::vector<uint8_t> noise(4000);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t(i * 7919 >> 3);
    struct CASE
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'n', 'o', 't', ' ', 'm', 'u', 's', 'i', 'c', '\n'}},
        {"tag frame only", std::vector<uint8_t>(good.begin(), good.begin() + 200)},
        {"noise", noise},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.name);
        AUDIO_TRACK track;
        EXPECT_FALSE(track.Open(scratch.Write(c.name, c.bytes)));
        track.SetAttenuation(0);
        track.Play();
        EXPECT_FALSE(track.IsPlaying());
        EXPECT_EQ(track.Position(), 0.0);
    }
    AUDIO_TRACK track;
    ASSERT_TRUE(track.Open(scratch.Write("good.mp3", good)));
    EXPECT_FALSE(track.Open(scratch.Path("missing.mp3"))) << "opening replaces what the track held";
    EXPECT_FALSE(track.IsPlaying());
}

TEST_F(AUDIO_TRACK_TEST, AFileCutShortPlaysWhatItHasAndEnds)
{
    // The tag at the front still speaks of a full second; the frames stop after half of it.
    std::vector<uint8_t> whole = Tone(1.0, 44100, 2, 0.5f);
    std::vector<uint8_t> half(whole.begin(), whole.begin() + whole.size() / 2);
    AUDIO_TRACK track;
    ASSERT_TRUE(track.Open(scratch.Write("half.mp3", half)));
    PLAYED played = PlayToEnd(track);
    EXPECT_GT(played.seconds, 0.3);
    EXPECT_LT(played.lastPosition, 0.6) << "a track must not stay 'playing' through sound it does not have";
    EXPECT_EQ(track.Position(), track.Duration());
}
} // namespace
