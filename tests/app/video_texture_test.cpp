// The intro film on the headless device: frames of padded and unpadded widths become whole textures,
// two video streams play one after the other with one frame lost at the boundary, time advances in whole
// milliseconds, and a missing file ends the intro at once.
#include "app/video_texture.h"
#include "platform/headless/headless_device.h"
#include "platform/video/avi_file.h"
#include "tests/platform/scratch_folder.h"
#include "tools/mediagen/writers/avi_writer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Frame n: red 20 + 10·n over the top half, blue 200 below, so a frame from the wrong sample, one upside
// down or one with its last rows cut off shows.
std::vector<uint8_t> Frame(int width, int height, int n)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
            if (y < height / 2)
                p[0] = uint8_t(20 + 10 * n);
            else
                p[2] = 200;
        }
    return rgb;
}

// One stream of raw frames for each entry of framesPerStream, at 25 frames a second (40 ms a frame).
std::vector<uint8_t> Film(int width, int height, std::initializer_list<int> framesPerStream)
{
    AVI_WRITER writer;
    for (int frames : framesPerStream)
    {
        int stream = writer.AddVideoStream(width, height, 25, AVI_CODEC::BGR24);
        for (int n = 0; n < frames; ++n)
            EXPECT_TRUE(writer.AddFrame(stream, Frame(width, height, n).data()));
    }
    return writer.Bytes();
}

// The texture's red on its top row and blue on its bottom row (R8G8B8: bytes B, G, R).
struct TEXTURE_COLOURS
{
    int topRed = -1, bottomBlue = -1;
};
TEXTURE_COLOURS ColoursOf(TEXTURE* texture)
{
    TEXTURE_COLOURS c;
    LOCKED_RECT locked;
    if (!texture || !texture->LockRect(0, locked, LOCK_READONLY)) return c;
    const auto* top = static_cast<const uint8_t*>(locked.bits);
    c.topRed = top[2];
    c.bottomBlue = top[size_t(locked.pitch) * (texture->Height() - 1)];
    texture->UnlockRect(0);
    return c;
}

// The frame number a texture shows.
int FrameShown(TEXTURE* texture)
{
    return int(std::lround((ColoursOf(texture).topRed - 20) / 10.0));
}

class VIDEO_TEXTURE_TEST : public testing::Test
{
  protected:
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    SCRATCH_FOLDER scratch;
    VIDEO_TEXTURE video;
};

TEST_F(VIDEO_TEXTURE_TEST, FirstUpdateShowsTheWholeFirstFrameAtAnyWidth)
{
    // 30 and 33 pixels make rows of 90 and 99 bytes, padded to 92 and 100; 400 needs no padding.
    for (int width : {30, 33, 400})
    {
        SCOPED_TRACE(width);
        ASSERT_EQ(video.Open(scratch.Write("film.avi", Film(width, 16, {3})), device.get()), RESULT_OK);
        video.Start();
        video.Update(0.0f);
        ASSERT_NE(video.Texture(), nullptr);
        EXPECT_EQ(video.Texture()->Width(), uint32_t(width));
        EXPECT_EQ(video.Texture()->Height(), 16u);
        EXPECT_EQ(video.Texture()->Format(), FORMAT::R8G8B8);
        TEXTURE_COLOURS colours = ColoursOf(video.Texture());
        EXPECT_EQ(colours.topRed, 20) << "frame 0, right way up";
        EXPECT_EQ(colours.bottomBlue, 200) << "down to its last row";
        EXPECT_FALSE(video.IsFinished());
    }
}

TEST_F(VIDEO_TEXTURE_TEST, TwoStreamsPlayInOrderAndTheBoundaryCostsOneFrame)
{
    // Stream 0: 3 frames, ends at 120 ms; stream 1: 2 frames, ends at 80 ms.
    ASSERT_EQ(video.Open(scratch.Write("film.avi", Film(30, 16, {3, 2})), device.get()), RESULT_OK);
    video.Start();
    struct STEP
    {
        float elapsed; // seconds; the half milliseconds are dropped
        int frame;     // frame number the texture shows after the step
        bool finished;
    } steps[] = {
        {0.0f, 0, false},    // 0 ms, stream 0
        {0.0004f, 0, false}, // adds nothing
        {0.0505f, 1, false}, // 50 ms
        {0.0705f, 1, false}, // 120 ms: the stream's end time shows no frame, the last one stays
        {0.0015f, 1, false}, // 121 ms: past it; moves to stream 1 and decodes nothing
        {0.0105f, 0, false}, // stream 1 at 10 ms
        {0.0405f, 1, false}, // 50 ms
        {0.0305f, 1, false}, // 80 ms: its end time
        {0.0015f, 1, true},  // 81 ms: past the last stream
    };
    for (const STEP& step : steps)
    {
        video.Update(step.elapsed);
        EXPECT_EQ(FrameShown(video.Texture()), step.frame) << step.elapsed;
        EXPECT_EQ(video.IsFinished(), step.finished) << step.elapsed;
    }
    EXPECT_TRUE(video.IsFinished());
    video.Update(1.0f);
    EXPECT_TRUE(video.IsFinished()) << "stays finished";
}

TEST_F(VIDEO_TEXTURE_TEST, AFrameRateAboveAThousandNeverAdvances)
{
    ASSERT_EQ(video.Open(scratch.Write("film.avi", Film(30, 16, {3})), device.get()), RESULT_OK);
    video.Start();
    for (int i = 0; i < 1000; ++i)
        video.Update(0.0004f);
    EXPECT_EQ(FrameShown(video.Texture()), 0);
}

TEST_F(VIDEO_TEXTURE_TEST, MissingOrUnreadableFileFinishesAtTheFirstUpdate)
{
    for (const std::string& path : {scratch.Path("missing.avi"), scratch.Write("text.avi", {'n', 'o'})})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(video.Open(path, device.get()), RESULT_FAIL);
        video.Start();
        EXPECT_FALSE(video.IsFinished());
        video.Update(0.016f);
        EXPECT_TRUE(video.IsFinished());
        EXPECT_EQ(video.Texture(), nullptr);
    }
}
// The film as a hostile file claims it: the header's total and every stream's length set to length.
std::vector<uint8_t> ClaimingLength(std::vector<uint8_t> film, uint32_t length)
{
    auto put = [&film](size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            film[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    const std::string bytes(film.begin(), film.end());
    put(bytes.find("avih") + 8 + 16, length);
    for (size_t at = bytes.find("strh"); at != std::string::npos; at = bytes.find("strh", at + 4))
        put(at + 8 + 32, length);
    return film;
}

// Whatever a damaged header claims, the intro ends once the file has no more frames, or none the game can
// use (larger than four times the back buffer), and leaves the player in the menu.
TEST_F(VIDEO_TEXTURE_TEST, TheIntroEndsWhenTheFramesRunOutWhateverTheHeaderClaims)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> film;
        bool showsFrames;
    } cases[] = {
        {"3 frames claiming 2^31 - 1", ClaimingLength(Film(30, 16, {3}), 0x7FFFFFFF), true},
        {"two streams claiming 2^31 - 1", ClaimingLength(Film(30, 16, {2, 2}), 0x7FFFFFFF), true},
        {"frames wider than the cap", Film(MAX_FRAME_WIDTH + 1, 2, {3}), false},
        {"frames taller than the cap", Film(2, MAX_FRAME_HEIGHT + 1, {3}), false},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(video.Open(scratch.Write("film.avi", c.film), device.get()), RESULT_OK) << c.name;
        video.Start();
        int updates = 0;
        bool shown = false;
        for (; updates < 1000 && !video.IsFinished(); ++updates)
        {
            video.Update(0.04f);
            shown = shown || video.Texture();
        }
        // Each frame, then one update to see the end and one for each stream boundary.
        EXPECT_LT(updates, 10) << c.name;
        EXPECT_EQ(shown, c.showsFrames) << c.name;
    }
}
} // namespace
