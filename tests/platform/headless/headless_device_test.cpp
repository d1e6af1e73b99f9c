#include "platform/headless/headless_device.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class HEADLESS_DEVICE_TEST : public ::testing::Test
{
  protected:
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
};

TEST_F(HEADLESS_DEVICE_TEST, StartsWithTheOldDevicesStates)
{
    EXPECT_TRUE(device->IsHeadless());
    EXPECT_EQ(device->GetViewport(), (VIEWPORT{0, 0, BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT, 0, 1}));
    EXPECT_EQ(device->GetRenderState(RENDER_STATE::LIGHTING), 1u);
    EXPECT_EQ(device->GetRenderState(RENDER_STATE::CULLMODE), uint32_t(CULL_CCW));
    EXPECT_EQ(device->GetRenderState(RENDER_STATE::POINTSIZE), FloatBits(1.0f));
    EXPECT_EQ(device->GetTextureStageState(0, STAGE_STATE::COLOROP), uint32_t(TOP_MODULATE));
    EXPECT_EQ(device->GetTextureStageState(1, STAGE_STATE::COLOROP), uint32_t(TOP_DISABLE));
    EXPECT_EQ(device->GetSamplerState(7, SAMPLER_STATE::MIPFILTER), uint32_t(FILTER_NONE));
    EXPECT_EQ(device->GetTransform(MATRIX_SLOT::VIEW), MatrixIdentity());
    DEVICE_CAPS caps = device->GetCaps();
    EXPECT_GE(caps.vertexShaderVersion, SHADER_VERSION_2_0);
    EXPECT_GE(caps.pixelShaderVersion, SHADER_VERSION_2_0);
}

TEST_F(HEADLESS_DEVICE_TEST, TextureCreationRules)
{
    struct
    {
        uint32_t width, height, levels;
        USAGE usage;
        FORMAT format;
        uint32_t expectedLevels; // 0: refused
    } cases[] = {
        {256, 256, 1, USAGE::RENDERTARGET, FORMAT::A8R8G8B8, 1},
        {256, 256, 2, USAGE::RENDERTARGET, FORMAT::A8R8G8B8, 0},
        {256, 256, 1, USAGE::RENDERTARGET, FORMAT::L8, 0},
        {64, 16, FULL_MIP_CHAIN, USAGE::STATIC, FORMAT::DXT1, 7},
        {4, 4, 4, USAGE::STATIC, FORMAT::L8, 0},
        {0, 4, 1, USAGE::STATIC, FORMAT::L8, 0},
        {MAX_TEXTURE_SIZE + 1, 4, 1, USAGE::DYNAMIC, FORMAT::L8, 0},
        {128, 128, 1, USAGE::DYNAMIC, FORMAT::UNKNOWN, 0},
    };
    for (const auto& c : cases)
    {
        auto texture = device->CreateTexture(c.width, c.height, c.levels, c.usage, c.format);
        EXPECT_EQ(texture ? texture->LevelCount() : 0u, c.expectedLevels) << c.width << " x " << c.height;
    }
}

TEST_F(HEADLESS_DEVICE_TEST, TextureLocksGivePackedRowsAndRefuseRenderTargetsAndDoubleLocks)
{
    struct
    {
        FORMAT format;
        uint32_t width, level;
        int32_t pitch;
    } cases[] = {{FORMAT::A8R8G8B8, 128, 0, 512}, {FORMAT::L8, 128, 0, 128}, {FORMAT::L8, 128, 3, 16},
                 {FORMAT::R8G8B8, 10, 0, 30},     {FORMAT::DXT1, 10, 0, 24}, {FORMAT::DXT5, 10, 1, 32},
                 {FORMAT::DXT3, 10, 3, 16}};
    for (const auto& c : cases)
    {
        auto texture = device->CreateTexture(c.width, c.width, FULL_MIP_CHAIN, USAGE::DYNAMIC, c.format);
        LOCKED_RECT locked;
        ASSERT_TRUE(texture->LockRect(c.level, locked, LOCK_NONE));
        EXPECT_EQ(locked.pitch, c.pitch);
        EXPECT_FALSE(texture->LockRect(c.level, locked, LOCK_NONE)) << "second lock of the same level";
        texture->UnlockRect(c.level);
        EXPECT_TRUE(texture->LockRect(c.level, locked, LOCK_NONE));
        texture->UnlockRect(c.level);
        EXPECT_FALSE(texture->LockRect(texture->LevelCount(), locked, LOCK_NONE));
    }
    auto target = device->CreateTexture(64, 64, 1, USAGE::RENDERTARGET, FORMAT::A8R8G8B8);
    LOCKED_RECT locked;
    EXPECT_FALSE(target->LockRect(0, locked, LOCK_NONE));
}

TEST_F(HEADLESS_DEVICE_TEST, BufferLocksStayInsideTheBuffer)
{
    auto buffer = device->CreateVertexBuffer(2048 * 16, USAGE::DYNAMIC);
    struct
    {
        uint32_t offset, size;
        bool granted;
    } cases[] = {{0, 0, true},         {1536 * 16, 512 * 16, true}, {1536 * 16, 513 * 16, false},
                 {2048 * 16, 0, true}, {2048 * 16 + 1, 0, false},   {0xFFFFFFF0u, 0x20, false}};
    for (const auto& c : cases)
    {
        void* p = buffer->Lock(c.offset, c.size, LOCK_NOOVERWRITE);
        EXPECT_EQ(p != nullptr, c.granted) << c.offset << " + " << c.size;
        if (p) buffer->Unlock();
    }
    ASSERT_TRUE(buffer->Lock(0, 16, LOCK_DISCARD));
    EXPECT_FALSE(buffer->Lock(16, 16, LOCK_NONE)) << "one lock at a time";
    buffer->Unlock();
    EXPECT_FALSE(device->CreateIndexBuffer(0, USAGE::STATIC));
}

TEST_F(HEADLESS_DEVICE_TEST, DrawsThatWouldReadPastTheirBuffersFail)
{
    auto vertices = device->CreateVertexBuffer(4 * 16, USAGE::STATIC);
    auto indices = device->CreateIndexBuffer(6 * 2, USAGE::STATIC);
    auto* index = static_cast<uint16_t*>(indices->Lock(0, 0, LOCK_NONE));
    const uint16_t quad[6] = {0, 1, 2, 1, 3, 2};
    std::memcpy(index, quad, sizeof quad);
    indices->Unlock();
    device->SetFVF(FVF_XYZ | FVF_DIFFUSE);
    EXPECT_EQ(device->DrawPrimitive(PRIMITIVE::POINTLIST, 0, 4), RESULT_FAIL) << "no stream yet";
    device->SetStreamSource(vertices.get(), 0, 16);
    device->SetIndices(indices.get());
    struct
    {
        PRIMITIVE type;
        uint32_t start, count;
        RESULT expected;
    } draws[] = {
        {PRIMITIVE::POINTLIST, 0, 4, RESULT_OK},      {PRIMITIVE::POINTLIST, 1, 4, RESULT_FAIL},
        {PRIMITIVE::TRIANGLESTRIP, 0, 2, RESULT_OK},  {PRIMITIVE::TRIANGLESTRIP, 0, 3, RESULT_FAIL},
        {PRIMITIVE::TRIANGLELIST, 0, 2, RESULT_FAIL}, {PRIMITIVE::POINTLIST, 0xFFFFFFFF, 2, RESULT_FAIL}};
    for (const auto& d : draws)
        EXPECT_EQ(device->DrawPrimitive(d.type, d.start, d.count), d.expected);
    EXPECT_EQ(device->DrawIndexedPrimitive(PRIMITIVE::TRIANGLELIST, 0, 0, 4, 0, 2), RESULT_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(PRIMITIVE::TRIANGLELIST, 1, 0, 4, 0, 2), RESULT_FAIL)
        << "vertex 4";
    EXPECT_EQ(device->DrawIndexedPrimitive(PRIMITIVE::TRIANGLELIST, -1, 0, 4, 0, 2), RESULT_FAIL)
        << "vertex -1";
    EXPECT_EQ(device->DrawIndexedPrimitive(PRIMITIVE::TRIANGLELIST, 0, 0, 4, 3, 2), RESULT_FAIL) << "index 6";
    device->SetFVF(FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE);
    EXPECT_EQ(device->DrawPrimitive(PRIMITIVE::POINTLIST, 0, 1), RESULT_FAIL) << "stride below the format";
}

// Long index lists are scanned several indices at a time, and a buffer's whole range is kept between
// writes: a stray index anywhere, in the first or last of a group or in the few after the last whole
// group, and however large, still fails a draw that reaches it, and only such a draw.
TEST_F(HEADLESS_DEVICE_TEST, IndexedDrawFindsTheStrayIndexAnywhereInALongList)
{
    constexpr uint32_t VERTICES = 40, INDICES = 27; // three groups of eight and three more
    auto vertices = device->CreateVertexBuffer(VERTICES * 16, USAGE::STATIC);
    auto indices = device->CreateIndexBuffer(INDICES * 2, USAGE::STATIC);
    device->SetFVF(FVF_XYZ | FVF_DIFFUSE);
    device->SetStreamSource(vertices.get(), 0, 16);
    device->SetIndices(indices.get());
    auto drawWith = [&](uint32_t at, uint16_t value, int32_t baseVertex)
    {
        auto* index = static_cast<uint16_t*>(indices->Lock(0, 0, LOCK_NONE));
        for (uint32_t i = 0; i < INDICES; ++i)
            index[i] = uint16_t(1 + i % 30);
        index[at] = value;
        indices->Unlock();
        return device->DrawIndexedPrimitive(PRIMITIVE::TRIANGLELIST, baseVertex, 0, VERTICES, 0, INDICES / 3);
    };
    for (uint32_t at : {0u, 7u, 8u, 23u, 24u, 26u})
    {
        EXPECT_EQ(drawWith(at, VERTICES - 1, 0), RESULT_OK) << at;
        EXPECT_EQ(drawWith(at, VERTICES, 0), RESULT_FAIL) << at;
        EXPECT_EQ(drawWith(at, 0x8000, 0), RESULT_FAIL) << at;
        EXPECT_EQ(drawWith(at, 0xFFFF, 0), RESULT_FAIL) << at;
        EXPECT_EQ(drawWith(at, 1, -1), RESULT_OK) << at;
        EXPECT_EQ(drawWith(at, 0, -1), RESULT_FAIL) << at << ": vertex -1";
    }
    // A stray index the draw does not reach leaves it as good as its own indices are.
    drawWith(26, 0xFFFF, 0);
    EXPECT_EQ(device->DrawIndexedPrimitive(PRIMITIVE::TRIANGLELIST, 0, 0, VERTICES, 0, 8), RESULT_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(PRIMITIVE::TRIANGLELIST, 0, 0, VERTICES, 24, 1), RESULT_FAIL);
}

TEST_F(HEADLESS_DEVICE_TEST, DrawingFromCallerMemoryLeavesNoStreamBound)
{
    auto vertices = device->CreateVertexBuffer(64, USAGE::STATIC);
    device->SetFVF(FVF_XYZ | FVF_DIFFUSE);
    device->SetStreamSource(vertices.get(), 0, 16);
    float point[4] = {};
    EXPECT_EQ(device->DrawPrimitiveUP(PRIMITIVE::POINTLIST, 1, point, 16), RESULT_OK);
    EXPECT_EQ(device->DrawPrimitive(PRIMITIVE::POINTLIST, 0, 1), RESULT_FAIL);
}

TEST_F(HEADLESS_DEVICE_TEST, RenderTargetsResetTheViewportAndOnlyRenderTargetsQualify)
{
    auto target = device->CreateTexture(256, 256, 1, USAGE::RENDERTARGET, FORMAT::A8R8G8B8);
    auto plain = device->CreateTexture(256, 256, 1, USAGE::DYNAMIC, FORMAT::A8R8G8B8);
    device->SetViewport({611, 9, 180, 180, 0, 1});
    EXPECT_EQ(device->SetRenderTarget(plain.get()), RESULT_FAIL);
    EXPECT_EQ(device->GetRenderTarget(), nullptr);
    ASSERT_EQ(device->SetRenderTarget(target.get()), RESULT_OK);
    EXPECT_EQ(device->GetRenderTarget(), target.get());
    EXPECT_EQ(device->GetViewport(), (VIEWPORT{0, 0, 256, 256, 0, 1}));
    device->SetViewport({200, 200, 100, 100, 0, 1}); // reaches past the target: clipped to it
    EXPECT_EQ(device->GetViewport(), (VIEWPORT{200, 200, 56, 56, 0, 1}));
    device->SetRenderTarget(nullptr);
    EXPECT_EQ(device->GetViewport().width, BACKBUFFER_WIDTH);
}

TEST_F(HEADLESS_DEVICE_TEST, DestroyedResourcesLeaveTheDeviceState)
{
    // The terrain releases its alpha map while it is still on stage 0; the device must not keep it.
    auto texture = device->CreateTexture(8, 8, 1, USAGE::DYNAMIC, FORMAT::L8);
    auto target = device->CreateTexture(64, 64, 1, USAGE::RENDERTARGET, FORMAT::A8R8G8B8);
    auto vertices = device->CreateVertexBuffer(64, USAGE::DYNAMIC);
    device->SetTexture(0, texture.get());
    device->SetTexture(3, texture.get());
    device->SetRenderTarget(target.get());
    device->SetStreamSource(vertices.get(), 0, 16);
    texture.reset();
    target.reset();
    vertices.reset();
    EXPECT_EQ(device->GetTexture(0), nullptr);
    EXPECT_EQ(device->GetTexture(3), nullptr);
    EXPECT_EQ(device->GetRenderTarget(), nullptr);
    EXPECT_EQ(device->GetViewport().width, BACKBUFFER_WIDTH);
    device->SetFVF(FVF_XYZ | FVF_DIFFUSE);
    EXPECT_EQ(device->DrawPrimitive(PRIMITIVE::POINTLIST, 0, 1), RESULT_FAIL);

    auto outliving = device->CreateIndexBuffer(16, USAGE::STATIC);
    device->SetIndices(outliving.get());
    device.reset();
    outliving.reset(); // after its device: nothing left to tell
}

TEST_F(HEADLESS_DEVICE_TEST, LiveResourcesCountEveryKindUntilItIsDestroyed)
{
    std::string error;
    std::vector<std::shared_ptr<void>> made;
    made.push_back(device->CreateTexture(8, 8, 0, USAGE::STATIC, FORMAT::DXT1));
    made.push_back(device->CreateTexture(64, 64, 1, USAGE::RENDERTARGET, FORMAT::A8R8G8B8));
    made.push_back(device->CreateVertexBuffer(64, USAGE::DYNAMIC));
    made.push_back(device->CreateIndexBuffer(16, USAGE::STATIC));
    made.push_back(device->CreateShader("float4 Main() : COLOR0 { return 1; }", false, error));
    for (const auto& resource : made)
        ASSERT_NE(resource, nullptr) << error;
    EXPECT_EQ(device->LiveResources(), 5u);
    // What could not be made is not counted.
    EXPECT_EQ(device->CreateTexture(0, 8, 1, USAGE::STATIC, FORMAT::L8), nullptr);
    EXPECT_EQ(device->CreateShader("float4 Main() : COLOR0 { return undeclared; }", false, error), nullptr);
    EXPECT_EQ(device->LiveResources(), 5u);
    made.erase(made.begin() + 1);
    EXPECT_EQ(device->LiveResources(), 4u);
    made.clear();
    EXPECT_EQ(device->LiveResources(), 0u);
}

TEST_F(HEADLESS_DEVICE_TEST, ScenesDoNotNest)
{
    EXPECT_EQ(device->EndScene(), RESULT_FAIL);
    EXPECT_EQ(device->BeginScene(), RESULT_OK);
    EXPECT_EQ(device->BeginScene(), RESULT_FAIL);
    EXPECT_EQ(device->EndScene(), RESULT_OK);
}

TEST_F(HEADLESS_DEVICE_TEST, ShaderConstantTableFromTheCompiler)
{
    std::string error;
    auto shader =
        device->CreateShader("float4x4 matW;\nfloat4x4 matVP;\nfloat3 DirToSun;\nfloat unused;\n"
                             "float4 Main(float3 p : POSITION) : POSITION {\n"
                             "  return mul(mul(float4(p, 1), matW), matVP) + float4(DirToSun, 0); }\n",
                             true, error);
    ASSERT_TRUE(shader) << error;
    EXPECT_TRUE(shader->IsVertexShader());
    const SHADER_CONSTANT* matVP = shader->FindConstant("matVP");
    const SHADER_CONSTANT* sun = shader->FindConstant("DirToSun");
    ASSERT_TRUE(matVP && sun);
    EXPECT_EQ(shader->FindConstant("unused"), nullptr) << "constants the program never reads are left out";
    EXPECT_EQ(matVP->floatCount, 16u);
    EXPECT_EQ(matVP->registerIndex, 4u);
    const float direction[4] = {1, 0.6f, 0.5f, 9};
    EXPECT_TRUE(shader->SetFloats(*sun, direction, 4));
    EXPECT_EQ(shader->GetFloats(*sun), (std::vector<float>{1, 0.6f, 0.5f}));
    SHADER_CONSTANT stranger = *sun; // a copy belongs to no shader's table
    EXPECT_FALSE(shader->SetFloats(stranger, direction, 3));
}

TEST_F(HEADLESS_DEVICE_TEST, ShaderCompileErrorGivesTheMessage)
{
    std::string error;
    EXPECT_FALSE(device->CreateShader("float4 Main( : COLOR0 {", false, error));
    EXPECT_FALSE(error.empty());
}
} // namespace
