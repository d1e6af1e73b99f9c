/*
 * Draws small shapes at known pixel positions through the device and compares the pixels read back
 * with colours worked out by hand. The fixture's tests share one device for the whole process;
 * before each, BeginPixelScene resets the listed states, sets up pixel coordinates, clears to
 * opaque black and begins a scene. A test then changes the states it is about, draws, and reads
 * the back buffer or its own render target. Tables of cases are mostly drawn side by side, so that
 * one case does not cover another. Resources are local to a test, so tests unbind their textures
 * before returning.
 */
#include "gl_test_support.h"

#include "platform/image/texture_loader.h"

namespace
{
// Holds a reference to the process-wide device, so a state changed by one test is still set when
// the next one starts unless SetUp or the test puts it back. When a check has failed, TearDown
// saves the back buffer to a PNG named after the test; it does so after EndScene and before the
// next SetUp clears the picture.
class GL_DEVICE_TEST : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_EQ(BeginPixelScene(device), RESULT_OK); }
    void TearDown() override
    {
        device.EndScene();
        if (HasFailure())
            SaveToPng(device, nullptr,
                      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png");
    }
    DEVICE& device = TestDevice();
};

TEST_F(GL_DEVICE_TEST, RectangleListClearTouchesOnlyItsRectanglesInsideTheViewport)
{
    // Right and bottom edges are exclusive. The first rectangle starts off screen at −1 and is cut
    // to pixels 0 and 1 on each axis, so (1, 1) is blue and (2, 2) stays black; the second covers
    // 100 … 102 by 50 … 52.
    RECT dots[2] = {{-1, -1, 2, 2}, {100, 50, 103, 53}};
    ASSERT_EQ(device.Clear(2, dots, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0), RESULT_OK);
    // Set after the first clear, since a viewport here would have cut both dots away. It spans x
    // 200 … 249 and y 100 … 139, so the larger rectangle that follows must be trimmed on all four
    // sides: (249, 139) turns green, while (250, 139) and (199, 100) stay black.
    device.SetViewport({200, 100, 50, 40, 0, 1});
    RECT wide{190, 90, 300, 300};
    ASSERT_EQ(device.Clear(1, &wide, CLEAR_TARGET, 0xFF00FF00, 1.0f, 0), RESULT_OK);
    PIXELS p = Read(device);
    struct
    {
        uint32_t x, y;
        COLOR expected;
    } cases[] = {{0, 0, 0xFF0000FF},     {1, 1, 0xFF0000FF},     {2, 2, 0xFF000000},
                 {100, 50, 0xFF0000FF},  {102, 52, 0xFF0000FF},  {103, 52, 0xFF000000},
                 {102, 53, 0xFF000000},  {200, 100, 0xFF00FF00}, {249, 139, 0xFF00FF00},
                 {250, 139, 0xFF000000}, {249, 140, 0xFF000000}, {199, 100, 0xFF000000}};
    for (const auto& c : cases)
        EXPECT_EQ(p.At(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST_F(GL_DEVICE_TEST, ViewportPlacesClipSpaceFromItsUpperLeftCorner)
{
    // The minimap outline is drawn inside a viewport at the minimap's screen rectangle.
    device.SetViewport({100, 50, 64, 32, 0, 1});
    // The projection must match the viewport's size, not the back buffer's, for one unit to stay
    // one pixel. Local (0, 0) then lands on screen pixel (100, 50) and the last local pixel, (63,
    // 31), on (163, 81).
    PixelSpace(device, 64, 32);
    DrawQuad(device, 0, 0, 64, 32, 0xFFFFFFFF);
    DrawQuad(device, 0, 0, 4, 4, 0xFFFF0000); // marks the viewport's own upper-left corner
    PIXELS p = Read(device);
    // Red here shows that the viewport is placed from the top and the picture is not upside down;
    // OpenGL's own window coordinates start at the lower left. The last four probes each lie one
    // pixel outside a different edge.
    EXPECT_EQ(p.At(100, 50), 0xFFFF0000u);
    EXPECT_EQ(p.At(163, 81), 0xFFFFFFFFu);
    EXPECT_EQ(p.At(99, 60), 0xFF000000u);
    EXPECT_EQ(p.At(120, 49), 0xFF000000u);
    EXPECT_EQ(p.At(164, 60), 0xFF000000u);
    EXPECT_EQ(p.At(120, 82), 0xFF000000u);
}

TEST_F(GL_DEVICE_TEST, BlendPairsOfTheGame)
{
    // The factors apply to alpha as well as colour. In the first case source alpha is 128/255,
    // about 0.502: red gives 255 × 0.502 = 0x80, blue 255 × 0.498 = 0x7F, and alpha 128 × 0.502 +
    // 255 × 0.498 = 0xBF. In the last, destination alpha is 64/255, about 0.251, so red is 64 + 16
    // = 0x50 and green, with nothing beneath it, 0x40.
    struct
    {
        uint32_t src, dst;
        COLOR destination, source, expected;
    } cases[] = {
        // ordinary transparency: fire, smoke
        {BLEND_SRCALPHA, BLEND_INVSRCALPHA, 0xFF0000FF, 0x80FF0000, 0xBF80007F},
        // additive: effects, particles
        {BLEND_SRCALPHA, BLEND_ONE, 0xFF202020, 0x80FF8000, 0xFFA06020},
        // fog sight discs: source alpha and destination alpha
        {BLEND_SRCALPHA, BLEND_DESTALPHA, 0x40400000, 0x80808080, 0x50504040},
    };
    device.SetRenderState(RENDER_STATE::ALPHABLENDENABLE, 1);
    float x = 0;
    for (const auto& c : cases)
    {
        RECT r{int32_t(x), 0, int32_t(x) + 10, 10};
        // Clearing a rectangle writes the destination colour and its alpha directly, without
        // blending; the DESTALPHA case depends on that stored alpha.
        device.Clear(1, &r, CLEAR_TARGET, c.destination, 1.0f, 0);
        device.SetRenderState(RENDER_STATE::SRCBLEND, c.src);
        device.SetRenderState(RENDER_STATE::DESTBLEND, c.dst);
        DrawQuad(device, x, 0, x + 10, 10, c.source);
        EXPECT_TRUE(Near(Read(device).At(uint32_t(x) + 5, 5), c.expected)) << c.src << " " << c.dst;
        x += 20;
    }
    device.SetRenderState(RENDER_STATE::ALPHABLENDENABLE, 0);
}

TEST_F(GL_DEVICE_TEST, StageZeroOperations)
{
    auto texture = MakeTexture(device, 2, 2, std::vector<COLOR>(4, 0x80402010));
    device.SetTexture(0, texture.get());
    // The texel is 0x80402010 and the vertex colour 0x80808080. ADD saturates: alpha 0x80 + 0x80
    // becomes 0xFF, while red 0x40 + 0x40 is 0x80. MODULATE multiplies as fractions, so red is
    // 0x40 × 0.502 = 0x20. In stage 0 CURRENT means the vertex colour, as no stage comes before
    // it, which makes the last case's red 0x40 + 0x80 = 0xC0.
    struct
    {
        uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
        COLOR expected;
    } cases[] = {
        {TOP_ADD, TA_TEXTURE, TA_TEXTURE, TOP_ADD, TA_TEXTURE, TA_TEXTURE, 0xFF804020},
        {TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, 0x40201008},
        {TOP_SELECTARG1, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG1, TA_DIFFUSE, TA_TEXTURE, 0x80402010},
        {TOP_ADD, TA_TEXTURE, TA_CURRENT, TOP_SELECTARG1, TA_TEXTURE, TA_DIFFUSE, 0x80C0A090},
    };
    float x = 0;
    for (const auto& c : cases)
    {
        device.SetTextureStageState(0, STAGE_STATE::COLOROP, c.colorOp);
        device.SetTextureStageState(0, STAGE_STATE::COLORARG1, c.colorArg1);
        device.SetTextureStageState(0, STAGE_STATE::COLORARG2, c.colorArg2);
        device.SetTextureStageState(0, STAGE_STATE::ALPHAOP, c.alphaOp);
        device.SetTextureStageState(0, STAGE_STATE::ALPHAARG1, c.alphaArg1);
        device.SetTextureStageState(0, STAGE_STATE::ALPHAARG2, c.alphaArg2);
        // Blending is off, so the alpha computed by the stage is stored as it is and can be
        // compared along with the colour.
        DrawQuad(device, x, 0, x + 10, 10, 0x80808080);
        EXPECT_TRUE(Near(Read(device).At(uint32_t(x) + 5, 5), c.expected)) << "case at x " << x;
        x += 20;
    }
    device.SetTexture(0, nullptr);
}

TEST_F(GL_DEVICE_TEST, RenderTargetKeepsItsTopRowOnTopWhenSampledInTheNextPass)
{
    auto target = device.CreateTexture(64, 64, 1, USAGE::RENDERTARGET, FORMAT::A8R8G8B8);
    ASSERT_TRUE(target);
    ASSERT_EQ(device.SetRenderTarget(target.get()), RESULT_OK);
    // Binding a target must also reset the viewport to the whole of it; the clear and the quad
    // below rely on this, as the test sets no viewport itself.
    EXPECT_EQ(device.GetViewport(), (VIEWPORT{0, 0, 64, 64, 0, 1}));
    device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    PixelSpace(device, 64, 64);
    DrawQuad(device, 0, 0, 64, 16, 0xFFFF0000); // red band along the top
    PIXELS inTarget = Read(device, target.get());
    EXPECT_EQ(inTarget.At(10, 5), 0xFFFF0000u);
    EXPECT_EQ(inTarget.At(10, 40), 0xFF0000FFu);

    ASSERT_EQ(device.SetRenderTarget(nullptr), RESULT_OK);
    // The projection was set for 64 × 64 and has to be rebuilt for the back buffer, or the quad
    // below would be scaled and misplaced.
    PixelSpace(device);
    device.SetTexture(0, target.get());
    device.SetTextureStageState(0, STAGE_STATE::COLOROP, TOP_SELECTARG1);
    // The quad has the target's size, so texel rows map one to one: screen row 105 shows row 5,
    // inside the 16-row red band, and row 140 shows row 40, below it. A target stored upside down
    // would swap the two colours.
    DrawQuad(device, 100, 100, 164, 164, 0xFFFFFFFF);
    PIXELS screen = Read(device);
    EXPECT_EQ(screen.At(110, 105), 0xFFFF0000u);
    EXPECT_EQ(screen.At(110, 140), 0xFF0000FFu);
    device.SetTexture(0, nullptr);
    device.SetTextureStageState(0, STAGE_STATE::COLOROP, TOP_MODULATE);
}

TEST_F(GL_DEVICE_TEST, StageSamplingItsOwnTargetReadsThePreviousContents)
{
    // The visited fog pass draws its target over itself; each pass must see what the last one left.
    auto target = device.CreateTexture(16, 16, 1, USAGE::RENDERTARGET, FORMAT::A8R8G8B8);
    device.SetRenderTarget(target.get());
    device.Clear(0, nullptr, CLEAR_TARGET, 0xFF101010, 1.0f, 0);
    PixelSpace(device, 16, 16);
    device.SetTexture(0, target.get());
    device.SetTextureStageState(0, STAGE_STATE::COLOROP, TOP_ADD);
    device.SetTextureStageState(0, STAGE_STATE::COLORARG2, TA_TEXTURE);
    // Texture plus texture doubles each channel, so 0x10 goes to 0x20, 0x40 and then 0x80. A pass
    // that read the contents from before the first draw would stop at 0x20.
    for (int pass = 0; pass < 3; ++pass)
        DrawQuad(device, 0, 0, 16, 16, 0xFFFFFFFF);
    EXPECT_TRUE(Near(Read(device, target.get()).At(8, 8), 0xFF808080));
    // The target is destroyed when the test body returns, which is before TearDown runs, so it is
    // taken off both the stage and the device first.
    device.SetTexture(0, nullptr);
    device.SetTextureStageState(0, STAGE_STATE::COLOROP, TOP_MODULATE);
    device.SetTextureStageState(0, STAGE_STATE::COLORARG2, TA_CURRENT);
    device.SetRenderTarget(nullptr);
}

TEST_F(GL_DEVICE_TEST, SpriteSizedQuadLandsTexelExact)
{
    std::vector<COLOR> texels(16 * 16);
    // The multiplier is odd, so the low 24 bits differ for all 256 indices. No two texels match,
    // and a shift by even one texel shows up.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000 | COLOR(i * 2654435761u & 0xFFFFFF);
    auto texture = MakeTexture(device, 16, 16, texels);
    // The game samples everything with linear filtering; texel-exact means each pixel centre meets a texel
    // centre, so filtering changes nothing.
    device.SetSamplerState(0, SAMPLER_STATE::MAGFILTER, FILTER_LINEAR);
    device.SetSamplerState(0, SAMPLER_STATE::MINFILTER, FILTER_LINEAR);
    device.SetTexture(0, texture.get());
    device.SetTextureStageState(0, STAGE_STATE::COLOROP, TOP_SELECTARG1);
    // The quad is 16 pixels wide for 16 texels, so pixel 37 + x has its centre at u = (x + 0.5) /
    // 16, exactly the centre of texel x. An offset of half a pixel would blend neighbours and fail
    // the exact comparison.
    DrawQuad(device, 37, 21, 53, 37, 0xFFFFFFFF);
    PIXELS p = Read(device);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            ASSERT_EQ(p.At(37 + x, 21 + y), texels[y * 16 + x]) << x << ", " << y;
    EXPECT_EQ(p.At(36, 21), 0xFF000000u);
    EXPECT_EQ(p.At(53, 36), 0xFF000000u);
    device.SetTexture(0, nullptr);
    device.SetTextureStageState(0, STAGE_STATE::COLOROP, TOP_MODULATE);
}

TEST_F(GL_DEVICE_TEST, DynamicBufferBatchesDrawFromTheirWritePosition)
{
    // The particles' scheme: one 2,048-vertex buffer, batches of 512 locked with DISCARD at the start and
    // NOOVERWRITE after, each drawn from its first vertex.
    auto buffer = device.CreateVertexBuffer(2048 * 16, USAGE::DYNAMIC);
    device.SetFVF(FVF_XYZ | FVF_DIFFUSE);
    device.SetStreamSource(buffer.get(), 0, 16);
    // Render states carry 32-bit integers, so the float size is passed as its bit pattern. A
    // 4-pixel point leaves room for the probe at its centre.
    device.SetRenderState(RENDER_STATE::POINTSIZE, FloatBits(4.0f));
    struct
    {
        float x, y, z;
        COLOR c;
    } point;
    const COLOR colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (uint32_t batch = 0; batch < 3; ++batch)
    {
        // Offsets are in bytes here but in vertices in the draw call: batch 1 locks at 512 × 16 =
        // 8192 and draws from vertex 512. NOOVERWRITE promises to leave alone the vertices earlier
        // draws may still be reading, which holds because the batches do not overlap.
        auto* v = buffer->Lock(batch * 512 * 16, 512 * 16, batch ? LOCK_NOOVERWRITE : LOCK_DISCARD);
        ASSERT_TRUE(v);
        point = {20.0f + 20.0f * float(batch), 20, 0.5f, colours[batch]};
        std::memcpy(v, &point, sizeof point);
        buffer->Unlock();
        ASSERT_EQ(device.DrawPrimitive(PRIMITIVE::POINTLIST, batch * 512, 1), RESULT_OK);
    }
    PIXELS p = Read(device);
    for (uint32_t batch = 0; batch < 3; ++batch)
        EXPECT_EQ(p.At(20 + 20 * batch, 20), colours[batch]) << batch;
}

TEST_F(GL_DEVICE_TEST, IndexedDrawWithABaseVertex)
{
    // Two quads in one buffer; the second drawn through the first's indices moved by a base vertex.
    QUAD_VERTEX v[8] = {{0, 0, 0.5f, 0xFFFF0000, 0, 0},   {10, 0, 0.5f, 0xFFFF0000, 0, 0},
                        {0, 10, 0.5f, 0xFFFF0000, 0, 0},  {10, 10, 0.5f, 0xFFFF0000, 0, 0},
                        {20, 0, 0.5f, 0xFF00FF00, 0, 0},  {30, 0, 0.5f, 0xFF00FF00, 0, 0},
                        {20, 10, 0.5f, 0xFF00FF00, 0, 0}, {30, 10, 0.5f, 0xFF00FF00, 0, 0}};
    auto vertices = device.CreateVertexBuffer(sizeof v, USAGE::STATIC);
    std::memcpy(vertices->Lock(0, 0, LOCK_NONE), v, sizeof v);
    vertices->Unlock();
    // Both triangles run clockwise on screen, as the default CULL_CCW requires.
    const uint16_t quad[6] = {0, 1, 2, 1, 3, 2};
    auto indices = device.CreateIndexBuffer(sizeof quad, USAGE::STATIC);
    std::memcpy(indices->Lock(0, 0, LOCK_NONE), quad, sizeof quad);
    indices->Unlock();
    device.SetFVF(QUAD_FVF);
    device.SetStreamSource(vertices.get(), 0, sizeof(QUAD_VERTEX));
    device.SetIndices(indices.get());
    // A base of 4 turns indices 0 … 3 into vertices 4 … 7, the green quad. The red quad's place
    // must stay black, which shows that the base was applied.
    ASSERT_EQ(device.DrawIndexedPrimitive(PRIMITIVE::TRIANGLELIST, 4, 0, 4, 0, 2), RESULT_OK);
    // With base 5, index 3 would reach vertex 8, one past the last of the eight, so the device has
    // to refuse the draw.
    EXPECT_EQ(device.DrawIndexedPrimitive(PRIMITIVE::TRIANGLELIST, 5, 0, 4, 0, 2), RESULT_FAIL);
    PIXELS p = Read(device);
    EXPECT_EQ(p.At(5, 5), 0xFF000000u);
    EXPECT_EQ(p.At(25, 5), 0xFF00FF00u);
}

TEST_F(GL_DEVICE_TEST, CullModeDropsCounterClockwiseTrianglesAsSeenOnScreen)
{
    // Clockwise on screen (y down): top-left, top-right, bottom-left.
    QUAD_VERTEX clockwise[3] = {
        {10, 10, 0.5f, 0xFFFFFFFF, 0, 0}, {30, 10, 0.5f, 0xFFFFFFFF, 0, 0}, {10, 30, 0.5f, 0xFFFFFFFF, 0, 0}};
    // Swapping the last two corners reverses the winding without changing the shape. The copy
    // moves 100 pixels right so that both can be probed in one picture.
    QUAD_VERTEX counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    for (auto& v : counter)
        v.x += 100;
    device.SetFVF(QUAD_FVF);
    struct
    {
        uint32_t mode;
        bool clockwiseShows, counterShows;
    } cases[] = {{CULL_CCW, true, false}, {CULL_CW, false, true}, {CULL_NONE, true, true}};
    for (const auto& c : cases)
    {
        // Only colour is cleared, so depth from an earlier mode remains. Under CULL_NONE both
        // triangles are drawn again at the same depth of 0.5 and must show, so the depth test has
        // to accept equal values.
        device.Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device.SetRenderState(RENDER_STATE::CULLMODE, c.mode);
        device.DrawPrimitiveUP(PRIMITIVE::TRIANGLELIST, 1, clockwise, sizeof(QUAD_VERTEX));
        device.DrawPrimitiveUP(PRIMITIVE::TRIANGLELIST, 1, counter, sizeof(QUAD_VERTEX));
        PIXELS p = Read(device);
        // The triangle covers points from (10, 10) where x + y is below 40; (14, 14) adds up to 28
        // and lies well inside.
        EXPECT_EQ(p.At(14, 14) == 0xFFFFFFFF, c.clockwiseShows) << "mode " << c.mode;
        EXPECT_EQ(p.At(114, 14) == 0xFFFFFFFF, c.counterShows) << "mode " << c.mode;
    }
    device.SetRenderState(RENDER_STATE::CULLMODE, CULL_CCW);
}

TEST_F(GL_DEVICE_TEST, DepthTestAndZWrite)
{
    DrawQuad(device, 0, 0, 20, 20, 0xFFFF0000, 0.3f);
    DrawQuad(device, 0, 0, 20, 20, 0xFF00FF00, 0.6f); // behind: hidden
    EXPECT_EQ(Read(device).At(10, 10), 0xFFFF0000u);
    device.SetRenderState(RENDER_STATE::ZWRITEENABLE, 0);
    // With depth writes off, the buffer keeps the 1.0 it was cleared to, so the farther green quad
    // at 0.6 still passes and covers the red. A fresh area is used because the first pair left 0.3
    // behind.
    DrawQuad(device, 30, 0, 50, 20, 0xFFFF0000, 0.3f); // leaves no depth
    DrawQuad(device, 30, 0, 50, 20, 0xFF00FF00, 0.6f);
    EXPECT_EQ(Read(device).At(40, 10), 0xFF00FF00u);
    device.SetRenderState(RENDER_STATE::ZWRITEENABLE, 1);
}

TEST_F(GL_DEVICE_TEST, LitVertexIsEmissivePlusAmbientTimesGlobalAmbient)
{
    device.SetRenderState(RENDER_STATE::LIGHTING, 1);
    device.SetRenderState(RENDER_STATE::AMBIENT, 0xFF808080);
    // Expected red is the emissive 0.25, or 0x40; green is 1 × 0x80; blue is 0.5 × 0x80 = 0x40.
    // The white diffuse colour must add nothing, as the test switches on no light, but its alpha
    // of 1 makes the result opaque.
    MATERIAL material;
    material.emissive = {0.25f, 0, 0, 0};
    material.ambient = {0, 1, 0.5f, 0};
    material.diffuse = {1, 1, 1, 1};
    device.SetMaterial(material);
    struct
    {
        float x, y, z;
    } v[4] = {{0, 0, 0.5f}, {10, 0, 0.5f}, {0, 10, 0.5f}, {10, 10, 0.5f}};
    // These vertices carry a position only, 12 bytes each, so the colour has to come from the
    // material.
    device.SetFVF(FVF_XYZ);
    device.DrawPrimitiveUP(PRIMITIVE::TRIANGLESTRIP, 2, v, sizeof v[0]);
    EXPECT_TRUE(Near(Read(device).At(5, 5), 0xFF408040));
    device.SetRenderState(RENDER_STATE::AMBIENT, 0);
    device.SetRenderState(RENDER_STATE::LIGHTING, 0);
}

TEST_F(GL_DEVICE_TEST, FormatsReadAsTheOldDeviceRead)
{
    // L8 reads (L, L, L, 1); X8R8G8B8 ignores its alpha byte; a DXT1 block of one colour decodes to it.
    auto l8 = device.CreateTexture(4, 4, 1, USAGE::STATIC, FORMAT::L8);
    LOCKED_RECT locked;
    ASSERT_TRUE(l8->LockRect(0, locked, LOCK_NONE));
    // Pitch is the bytes in one row: four one-byte texels here, and for DXT1 below one 8-byte
    // block, which spans four texel rows.
    EXPECT_EQ(locked.pitch, 4);
    std::memset(locked.bits, 0x40, 16);
    l8->UnlockRect(0);
    auto x8 = MakeTexture(device, 1, 1, {0x00336699}, FORMAT::X8R8G8B8);
    auto dxt = device.CreateTexture(4, 4, 1, USAGE::STATIC, FORMAT::DXT1);
    ASSERT_TRUE(dxt->LockRect(0, locked, LOCK_NONE));
    EXPECT_EQ(locked.pitch, 8);
    const uint8_t block[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}; // both endpoints pure red (RGB565 0xF800)
    std::memcpy(locked.bits, block, 8);
    dxt->UnlockRect(0);
    // Only the colour operation changes; the start state already takes alpha from the texture. The
    // sampled alpha therefore reaches the target, and the 0xFF expected for the X8R8G8B8 texel,
    // stored with 0x00, really tests the format.
    device.SetTextureStageState(0, STAGE_STATE::COLOROP, TOP_SELECTARG1);
    struct
    {
        TEXTURE* texture;
        COLOR expected;
    } cases[] = {{l8.get(), 0xFF404040}, {x8.get(), 0xFF336699}, {dxt.get(), 0xFFFF0000}};
    float x = 0;
    for (const auto& c : cases)
    {
        device.SetTexture(0, c.texture);
        DrawQuad(device, x, 0, x + 8, 8, 0xFFFFFFFF);
        EXPECT_EQ(Read(device).At(uint32_t(x) + 4, 4), c.expected);
        x += 10;
    }
    device.SetTexture(0, nullptr);
    device.SetTextureStageState(0, STAGE_STATE::COLOROP, TOP_MODULATE);
}
} // namespace

TEST_F(GL_DEVICE_TEST, LiveResourcesCountTheGlObjectsUntilTheyAreDestroyed)
{
    // The device is shared, so the count is compared with its value at the start and not with
    // zero.
    const uint32_t before = device.LiveResources();
    std::string error;
    {
        // Each object counts once, whatever its kind or its level argument, which is 0 here and 1
        // for the render target.
        auto texture = device.CreateTexture(8, 8, 0, USAGE::STATIC, FORMAT::A8R8G8B8);
        auto target = device.CreateTexture(64, 64, 1, USAGE::RENDERTARGET, FORMAT::A8R8G8B8);
        auto vertices = device.CreateVertexBuffer(64, USAGE::DYNAMIC);
        auto indices = device.CreateIndexBuffer(16, USAGE::STATIC);
        auto shader = device.CreateShader("float4 Main() : COLOR0 { return 1; }", false, error);
        ASSERT_TRUE(texture && target && vertices && indices && shader) << error;
        EXPECT_EQ(device.LiveResources(), before + 5);
        // A width of 0 must give null and leave the count unchanged, so a failed creation leaves
        // nothing counted.
        EXPECT_EQ(device.CreateTexture(0, 8, 1, USAGE::STATIC, FORMAT::L8), nullptr);
        EXPECT_EQ(device.LiveResources(), before + 5);
    }
    // The inner scope has ended and its five owners have destroyed their objects, so the count
    // must be back where it began.
    EXPECT_EQ(device.LiveResources(), before);
}
