// The intro video and the three music tracks decode through the game's players with the lengths the game
// relies on: the video's frames at half the screen size, the intro music as long as the video, and two
// match loops whose ends join their starts without a click.
#include "media_folder.h"

#include "platform/audio/audio_track.h"
#include "platform/video/avi_file.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <vector>

namespace
{

TEST(MediaSoundVideo, IntroVideoPlaysTenSecondsOfHalfScreenFrames)
{
    std::unique_ptr<AVI_FILE> file = AVI_FILE::Open(MediaPath("avi/du.avi"));
    ASSERT_NE(file, nullptr);
    const AVI_STREAM* video = file->GetStream(STREAM_TYPE::VIDEO, 0);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(file->GetStream(STREAM_TYPE::VIDEO, 1), nullptr);
    EXPECT_NEAR(video->SampleToTime(video->Start() + video->Length()), 10000, 70);
    std::unique_ptr<FRAME_READER> reader = FRAME_READER::Open(*file, *video);
    ASSERT_NE(reader, nullptr);
    for (int32_t sample : {0, video->Length() / 2, video->Length() - 1})
    {
        const BITMAP_HEADER* frame = reader->GetFrame(sample);
        ASSERT_NE(frame, nullptr) << "frame " << sample;
        EXPECT_EQ(frame->width, 400);
        EXPECT_EQ(frame->height, 300);
    }
}

TEST(MediaSoundVideo, MusicTracksAndTheAlertLastAsLongAsTheyShould)
{
    struct CASE
    {
        const char* name;
        double seconds;
    };
    // the intro as long as the video; the loops whole bars: 12 of 4 beats at 88 a minute, 16 at 140; the
    // alert short enough not to drown the next one
    const CASE cases[] = {{"music/i.mp3", 10.0},
                          {"music/1.mp3", 12 * 4 * 60.0 / 88},
                          {"music/2.mp3", 16 * 4 * 60.0 / 140},
                          {"sounds/alert.mp3", 0.8}};
    for (const CASE& c : cases)
    {
        AUDIO_TRACK track;
        ASSERT_TRUE(track.Open(MediaPath(c.name))) << c.name;
        EXPECT_NEAR(track.Duration(), c.seconds, 0.01) << c.name;
    }
}

// The track's samples, decoded gaplessly, interleaved stereo in −1 … 1.
std::vector<float> Decode(const std::string& path)
{
    std::vector<float> out;
    mpg123_init();
    int error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS, 0);
    mpg123_format_none(h);
    mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(h, path.c_str()) == MPG123_OK)
    {
        unsigned char buffer[16384];
        for (;;)
        {
            size_t done = 0;
            int status = mpg123_read(h, buffer, sizeof buffer, &done);
            const float* samples = reinterpret_cast<const float*>(buffer);
            out.insert(out.end(), samples, samples + done / sizeof(float));
            if (status != MPG123_OK && status != MPG123_NEW_FORMAT) break;
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    return out;
}

TEST(MediaSoundVideo, MatchLoopsJoinWithoutAClick)
{
    for (const char* name : {"music/1.mp3", "music/2.mp3"})
    {
        std::vector<float> pcm = Decode(MediaPath(name));
        ASSERT_GT(pcm.size(), 44100u) << name;
        // the step from the last sample to the first is no bigger than the steps inside the music
        double largest = 0;
        for (size_t i = 2; i < pcm.size(); ++i)
            largest = std::max(largest, double(std::fabs(pcm[i] - pcm[i - 2])));
        for (int channel = 0; channel < 2; ++channel)
        {
            double seam = std::fabs(pcm[size_t(channel)] - pcm[pcm.size() - 2 + size_t(channel)]);
            EXPECT_LT(seam, 0.5 * largest) << name << " channel " << channel;
        }
        // and the music is playing there, not silent
        double energy = 0;
        for (size_t i = 0; i < 4410; ++i)
            energy += pcm[i] * pcm[i];
        EXPECT_GT(energy / 4410, 1e-5) << name;
    }
}

} // namespace
