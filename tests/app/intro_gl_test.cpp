// The intro film on the GL device, drawn as the intro draws it: a frame of a width whose rows need padding
// comes out whole and the right way up, and the game's own film fills the window at twice its size.
#include "app/video_texture.h"
#include "platform/image/texture_loader.h"
#include "platform/utility/sprite.h"
#include "tests/platform/gl/gl_test_support.h"
#include "tests/platform/scratch_folder.h"
#include "tools/mediagen/writers/avi_writer.h"

#include <cstdlib>
#include <string>

namespace
{
class INTRO_GL_TEST : public testing::Test
{
  protected:
    void SetUp() override { ResetStates(device); }

    // Draws the film's current frame from the upper left at scale, as one frame of the intro.
    PIXELS Draw(float scale, const char* shot = nullptr)
    {
        device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        EXPECT_EQ(device.BeginScene(), RESULT_OK);
        sprite.SetTransform(MatrixScaling(scale, scale, 1.0f));
        sprite.Begin(0);
        VECTOR3 origin{0, 0, 0};
        sprite.Draw(video.Texture(), nullptr, nullptr, &origin, 0xFFFFFFFF);
        sprite.End();
        sprite.SetTransform(MatrixIdentity());
        device.EndScene();
        const char* folder = std::getenv("VARDEK_SHOTS");
        if (folder && shot) SaveToPng(device, nullptr, std::string(folder) + "/" + shot + ".png");
        return Read(device);
    }

    DEVICE& device = TestDevice();
    SPRITE sprite{device};
    VIDEO_TEXTURE video;
    SCRATCH_FOLDER scratch;
};

TEST_F(INTRO_GL_TEST, APaddedFrameShowsWholeAndUpright)
{
    constexpr int WIDTH = 30, HEIGHT = 16; // 90 bytes a row, 92 in the bitmap
    std::vector<uint8_t> rgb(WIDTH * HEIGHT * 3);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
        {
            uint8_t* p = &rgb[(y * WIDTH + x) * 3];
            p[0] = y < HEIGHT / 2 ? 220 : 0; // red above, blue below, green growing to the right
            p[1] = uint8_t(8 * x);
            p[2] = y < HEIGHT / 2 ? 0 : 200;
        }
    AVI_WRITER writer;
    int stream = writer.AddVideoStream(WIDTH, HEIGHT, 25, AVI_CODEC::BGR24);
    ASSERT_TRUE(writer.AddFrame(stream, rgb.data()));
    ASSERT_EQ(video.Open(scratch.Write("padded.avi", writer.Bytes()), &device), RESULT_OK);
    video.Start();
    video.Update(0.0f);
    ASSERT_NE(video.Texture(), nullptr);

    PIXELS p = Draw(1.0f);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
        {
            COLOR expected = 0xFF000000 | COLOR(y < HEIGHT / 2 ? 220 : 0) << 16 | COLOR(8 * x) << 8 |
                             COLOR(y < HEIGHT / 2 ? 0 : 200);
            ASSERT_TRUE(Near(p.At(uint32_t(x), uint32_t(y)), expected)) << x << ", " << y;
        }
    EXPECT_EQ(p.At(WIDTH, 0), 0xFF000000u) << "nothing beside the frame";
    EXPECT_EQ(p.At(0, HEIGHT), 0xFF000000u) << "nothing below it";
}

TEST_F(INTRO_GL_TEST, TheGamesFilmFillsTheWindowAtTwiceItsSize)
{
    ASSERT_EQ(video.Open(std::string(VARDEK_MEDIA_DIR) + "/avi/du.avi", &device), RESULT_OK);
    video.Start();
    // Two seconds in at 60 frames a second, past the fade from black.
    for (int frame = 0; frame < 120; ++frame)
        video.Update(1.0f / 60);
    ASSERT_NE(video.Texture(), nullptr);
    EXPECT_EQ(video.Texture()->Width(), 400u);
    EXPECT_EQ(video.Texture()->Height(), 300u);

    PIXELS p = Draw(2.0f, "intro");
    // Every quarter of the window shows picture, not the clear colour.
    for (uint32_t qy = 0; qy < 2; ++qy)
        for (uint32_t qx = 0; qx < 2; ++qx)
        {
            int lit = 0;
            for (uint32_t y = qy * 300; y < qy * 300 + 300; y += 5)
                for (uint32_t x = qx * 400; x < qx * 400 + 400; x += 5)
                    lit += (p.At(x, y) & 0xFFFFFF) != 0;
            EXPECT_GT(lit, 60 * 80 / 2) << qx << ", " << qy;
        }
}
} // namespace
