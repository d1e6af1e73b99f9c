// The match music's cross-fade: the timings that follow from 0.2 a second and the 0.75 hold, run frame by
// frame, and the step on real tracks: one that runs out starts again, one that never decoded is harmless.
#include "app/cross_fade.h"
#include "tests/platform/scratch_folder.h"
#include "tools/mediagen/writers/mp3_encoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr float FRAME = 1.0f / 64; // seconds; a frame rate whose steps add up exactly

// Runs the cross-fade for seconds at FRAME steps.
void RunFrames(float (&volume)[2], int32_t select, float seconds)
{
    for (int frames = int(seconds / FRAME + 0.5f); frames > 0; --frames)
        CrossFadeVolumes(volume, select, FRAME);
}

TEST(CROSS_FADE, Timings)
{
    struct CASE
    {
        const char* what;
        float peace, battle; // volumes at the start
        int32_t select;
        float seconds;
        float peaceAfter, battleAfter;
    } cases[] = {
        {"first match: peace rises from silence", 0, 0, 0, 2.5f, 0.5f, 0},
        {"and is full after 5 s", 0, 0, 0, 5, 1, 0},
        {"battle begins: battle rises, peace holds", 1, 0, 1, 3.5f, 1, 0.7f},
        {"peace starts to fall once battle passes 0.75", 1, 0, 1, 6.25f, 0.5f, 1},
        {"and is silent 5 s after that", 1, 0, 1, 3.75f + 5.0f + 2 * FRAME, 0, 1},
        {"battle ends at 0.6: peace stays full, battle falls at once", 1, 0.6f, 0, 1, 1, 0.4f},
        {"battle ends early: neither is above 0.75, so battle holds", 0.5f, 0.6f, 0, 1, 0.7f, 0.6f},
        {"volumes stay inside 0 … 1", 1, 0, 0, 10, 1, 0},
    };
    for (const CASE& c : cases)
    {
        float volume[2] = {c.peace, c.battle};
        RunFrames(volume, c.select, c.seconds);
        // Within one frame's step: where a threshold is crossed, rounding decides which frame it is.
        EXPECT_NEAR(volume[0], c.peaceAfter, FRAME * FADE_RATE + 1e-4f) << c.what;
        EXPECT_NEAR(volume[1], c.battleAfter, FRAME * FADE_RATE + 1e-4f) << c.what;
    }
}

TEST(CROSS_FADE, TheOtherTrackFallsOnlyAboveTheHoldAndPeaceStepsFirst)
{
    // Steps of 1.25 s move a volume by exactly 0.25. Peace steps before battle, so it sees battle's volume
    // of the step before; battle sees peace's of the same step.
    struct CASE
    {
        const char* what;
        float peace, battle;
        int32_t select;
        std::vector<std::pair<float, float>> after; // (peace, battle) after each step
    } cases[] = {
        {"battle selected: at exactly 0.75 peace holds; it falls a step after battle passes",
         1,
         0,
         1,
         {{1, 0.25f}, {1, 0.5f}, {1, 0.75f}, {1, 1}, {0.75f, 1}, {0.5f, 1}, {0.25f, 1}, {0, 1}}},
        {"peace selected: battle falls in the step that takes peace past 0.75",
         0.55f,
         1,
         0,
         {{0.8f, 0.75f}, {1, 0.5f}, {1, 0.25f}, {1, 0}}},
        {"nothing selected: whichever is above 0.75 lets the other fall",
         0.5f,
         1,
         -1,
         {{0.25f, 1}, {0, 1}, {0, 1}}},
    };
    for (const CASE& c : cases)
    {
        float volume[2] = {c.peace, c.battle};
        for (size_t step = 0; step < c.after.size(); ++step)
        {
            CrossFadeVolumes(volume, c.select, 1.25f);
            EXPECT_NEAR(volume[0], c.after[step].first, 1e-6f) << c.what << ", step " << step + 1;
            EXPECT_NEAR(volume[1], c.after[step].second, 1e-6f) << c.what << ", step " << step + 1;
        }
    }
}

TEST(CROSS_FADE, StepRestartsATrackThatRanOutAndSkipsOneThatNeverDecoded)
{
    SCRATCH_FOLDER scratch;
    std::vector<float> silence(2 * 4410); // 0.1 s of stereo at 44.1 kHz
    std::vector<uint8_t> mp3 = EncodeMp3(silence.data(), silence.size() / 2, {});
    ASSERT_FALSE(mp3.empty());

    MUSIC_TRACK tracks[2];
    ASSERT_TRUE(tracks[0].Open(scratch.Write("short.mp3", mp3)));
    EXPECT_FALSE(tracks[1].Open(scratch.Path("missing.mp3")));
    tracks[0].Play();
    auto start = std::chrono::steady_clock::now();
    while (tracks[0].IsPlaying() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(tracks[0].IsPlaying()) << "0.1 s of sound played to its end";

    float volume[2] = {0, 0};
    CrossFadeStep(tracks, volume, 0, 0.5f);
    EXPECT_TRUE(tracks[0].IsPlaying()) << "started again from its start";
    EXPECT_FALSE(tracks[1].IsPlaying());
    EXPECT_FLOAT_EQ(volume[0], 0.1f);
    EXPECT_FLOAT_EQ(volume[1], 0.0f);
}
} // namespace
