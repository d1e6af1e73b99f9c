// Shared by the GL device tests: one device per test process, a projection that maps back-buffer pixels
// one to one, and helpers to draw screen-space quads and read pixels back.
#pragma once

#include "platform/gl/gl_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Opens the window and device; a test that cannot get a display fails (never skips).
inline DEVICE& TestDevice()
{
    static std::unique_ptr<DEVICE> device = []
    {
        RESULT result = RESULT_FAIL;
        auto d = CreateGLDevice(BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT, "Vardek test", result);
        EXPECT_EQ(result, RESULT_OK) << "no display or no OpenGL 4.5 core context";
        return d;
    }();
    if (!device) throw std::runtime_error("no GL device");
    return *device;
}

// Skins made while it lives are skinned on the graphics card even where the device would leave them to the
// processor (a software rasteriser, as under Xvfb): the device chooses as each skin is made.
class GPU_SKINNING_ON
{
  public:
    GPU_SKINNING_ON() { setenv("VARDEK_GPU_SKINNING", "1", 1); }
    ~GPU_SKINNING_ON() { unsetenv("VARDEK_GPU_SKINNING"); }
    GPU_SKINNING_ON(const GPU_SKINNING_ON&) = delete;
    GPU_SKINNING_ON& operator=(const GPU_SKINNING_ON&) = delete;
};

// Row-vector projection taking pixel (x, y) with depth z to clip space, for a target of width × height.
inline MATRIX PixelProjection(float width, float height)
{
    MATRIX m = MatrixIdentity();
    m[0][0] = 2.0f / width;
    m[1][1] = -2.0f / height;
    m[3][0] = -1.0f;
    m[3][1] = 1.0f;
    return m;
}

// Puts back the states a test may have changed, at the values a new device starts with.
inline void ResetStates(DEVICE& device)
{
    device.SetRenderTarget(nullptr);
    device.SetVertexShader(nullptr);
    device.SetPixelShader(nullptr);
    device.SetMaterial({});
    const std::pair<RENDER_STATE, uint32_t> renderStates[] = {{RENDER_STATE::LIGHTING, 1},
                                                              {RENDER_STATE::ZENABLE, 1},
                                                              {RENDER_STATE::ZWRITEENABLE, 1},
                                                              {RENDER_STATE::ALPHABLENDENABLE, 0},
                                                              {RENDER_STATE::SRCBLEND, BLEND_ONE},
                                                              {RENDER_STATE::DESTBLEND, BLEND_ZERO},
                                                              {RENDER_STATE::CULLMODE, CULL_CCW},
                                                              {RENDER_STATE::AMBIENT, 0},
                                                              {RENDER_STATE::POINTSPRITEENABLE, 0},
                                                              {RENDER_STATE::POINTSCALEENABLE, 0},
                                                              {RENDER_STATE::POINTSIZE, FloatBits(1)},
                                                              {RENDER_STATE::POINTSCALE_A, FloatBits(1)},
                                                              {RENDER_STATE::POINTSCALE_B, FloatBits(0)},
                                                              {RENDER_STATE::POINTSCALE_C, FloatBits(0)}};
    for (auto [state, value] : renderStates)
        device.SetRenderState(state, value);
    for (uint32_t stage = 0; stage < STAGE_COUNT; ++stage)
    {
        device.SetTexture(stage, nullptr);
        device.SetTextureStageState(stage, STAGE_STATE::COLOROP, stage ? TOP_DISABLE : TOP_MODULATE);
        device.SetTextureStageState(stage, STAGE_STATE::ALPHAOP, stage ? TOP_DISABLE : TOP_SELECTARG1);
        device.SetTextureStageState(stage, STAGE_STATE::COLORARG1, TA_TEXTURE);
        device.SetTextureStageState(stage, STAGE_STATE::ALPHAARG1, TA_TEXTURE);
        device.SetTextureStageState(stage, STAGE_STATE::COLORARG2, TA_CURRENT);
        device.SetTextureStageState(stage, STAGE_STATE::ALPHAARG2, TA_CURRENT);
        device.SetSamplerState(stage, SAMPLER_STATE::MAGFILTER, FILTER_POINT);
        device.SetSamplerState(stage, SAMPLER_STATE::MINFILTER, FILTER_POINT);
        device.SetSamplerState(stage, SAMPLER_STATE::MIPFILTER, FILTER_NONE);
    }
}

// Start states, then identity world and view, pixel projection for the current target and lighting off,
// so vertex colours show.
inline void PixelSpace(DEVICE& device, float width = BACKBUFFER_WIDTH, float height = BACKBUFFER_HEIGHT)
{
    device.SetTransform(MATRIX_SLOT::WORLD, MatrixIdentity());
    device.SetTransform(MATRIX_SLOT::VIEW, MatrixIdentity());
    device.SetTransform(MATRIX_SLOT::PROJECTION, PixelProjection(width, height));
    device.SetRenderState(RENDER_STATE::LIGHTING, 0);
}

// Where every drawing test starts: start states in pixel space, target and depth cleared to opaque black,
// and a scene begun.
inline RESULT BeginPixelScene(DEVICE& device)
{
    ResetStates(device);
    PixelSpace(device);
    device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    return device.BeginScene();
}

struct QUAD_VERTEX
{
    float x, y, z;
    COLOR diffuse;
    float u, v;
};
constexpr uint32_t QUAD_FVF = FVF_XYZ | FVF_DIFFUSE | FVF_TEX1;

// A clockwise (on screen) quad covering pixels left … right − 1, top … bottom − 1, textured 0 … 1.
inline void DrawQuad(DEVICE& device, float left, float top, float right, float bottom, COLOR diffuse,
                     float z = 0.5f)
{
    QUAD_VERTEX v[4] = {{left, top, z, diffuse, 0, 0},
                        {right, top, z, diffuse, 1, 0},
                        {left, bottom, z, diffuse, 0, 1},
                        {right, bottom, z, diffuse, 1, 1}};
    device.SetFVF(QUAD_FVF);
    ASSERT_EQ(device.DrawPrimitiveUP(PRIMITIVE::TRIANGLESTRIP, 2, v, sizeof(QUAD_VERTEX)), RESULT_OK);
}

struct PIXELS
{
    std::vector<COLOR> argb;
    uint32_t width = 0, height = 0;
    COLOR At(uint32_t x, uint32_t y) const { return argb[size_t(y) * width + x]; }
};

inline PIXELS Read(DEVICE& device, TEXTURE* target = nullptr)
{
    PIXELS p;
    EXPECT_TRUE(device.ReadPixels(target, p.argb, p.width, p.height));
    return p;
}

// Channel-wise comparison with a tolerance, for blended and filtered results.
inline ::testing::AssertionResult Near(COLOR actual, COLOR expected, int tolerance = 2)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
        {
            char text[64];
            std::snprintf(text, sizeof text, "0x%08X is not near 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// A texture filled with the given 0xAARRGGBB texels, top row first.
inline std::unique_ptr<TEXTURE> MakeTexture(DEVICE& device, uint32_t width, uint32_t height,
                                            const std::vector<COLOR>& texels,
                                            FORMAT format = FORMAT::A8R8G8B8)
{
    auto texture = device.CreateTexture(width, height, 1, USAGE::STATIC, format);
    LOCKED_RECT locked;
    EXPECT_TRUE(texture->LockRect(0, locked, LOCK_NONE));
    std::memcpy(locked.bits, texels.data(), texels.size() * 4);
    texture->UnlockRect(0);
    return texture;
}
