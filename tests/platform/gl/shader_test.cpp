#include "gl_test_support.h"
#include "read_file.h"

namespace
{
class GL_SHADER_TEST : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(BeginPixelScene(device), RESULT_OK);
    }
    void TearDown() override
    {
        device.EndScene();
        device.SetVertexShader(nullptr);
        device.SetPixelShader(nullptr);
        device.SetTexture(1, nullptr);
    }
    std::unique_ptr<SHADER_OBJECT> Compile(const char* source, bool isVertexShader)
    {
        std::string error;
        auto shader = device.CreateShader(source, isVertexShader, error);
        EXPECT_TRUE(shader) << error;
        return shader;
    }
    DEVICE& device = TestDevice();
};

TEST_F(GL_SHADER_TEST, PixelShaderColourComesFromAConstantSetByName)
{
    auto shader = Compile("float4 tint;\nfloat4 Main() : COLOR0 { return tint; }\n", false);
    ASSERT_TRUE(shader);
    const SHADER_CONSTANT* tint = shader->FindConstant("tint");
    ASSERT_TRUE(tint);
    const float red[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    EXPECT_TRUE(shader->SetFloats(*tint, red, 4));
    device.SetPixelShader(shader.get()); // after the fixed vertex stage
    DrawQuad(device, 0, 0, 10, 10, 0xFFFFFFFF);
    EXPECT_TRUE(Near(Read(device).At(5, 5), 0xFFFF8040));
}

TEST_F(GL_SHADER_TEST, PixelShaderSamplerRegisterReadsItsTextureStage)
{
    auto shader =
        Compile("sampler2D visited : register(s1);\n"
                "float4 Main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(visited, uv) * 0.5; }\n",
                false);
    ASSERT_TRUE(shader);
    auto texture = MakeTexture(device, 2, 1, {0xFFFF0000, 0xFF00FF00});
    device.SetTexture(1, texture.get());
    device.SetPixelShader(shader.get());
    DrawQuad(device, 0, 0, 20, 10, 0xFFFFFFFF);
    PIXELS p = Read(device);
    EXPECT_TRUE(Near(p.At(2, 5), 0x80800000));
    EXPECT_TRUE(Near(p.At(17, 5), 0x80008000));
}

TEST_F(GL_SHADER_TEST, VertexShaderMatrixInTheGamesRowVectorLayoutFeedsTheFixedPixelStage)
{
    auto shader = Compile("float4x4 matWVP;\n"
                          "struct VS_OUT { float4 pos : POSITION; float4 color : COLOR0; };\n"
                          "VS_OUT Main(float3 pos : POSITION) {\n"
                          "  VS_OUT o; o.pos = mul(float4(pos, 1), matWVP); o.color = float4(0, 1, 0, 1);\n"
                          "  return o; }\n",
                          true);
    ASSERT_TRUE(shader);
    MATRIX projection = PixelProjection(BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT);
    shader->SetFloats(*shader->FindConstant("matWVP"), &projection.m[0][0], 16);
    device.SetVertexShader(shader.get());
    device.SetTextureStageState(0, STAGE_STATE::COLOROP, TOP_SELECTARG2); // diffuse only
    DrawQuad(device, 100, 50, 110, 60, 0xFFFFFFFF);
    PIXELS p = Read(device);
    EXPECT_EQ(p.At(105, 55), 0xFF00FF00u);
    EXPECT_EQ(p.At(111, 55), 0xFF000000u);
    device.SetTextureStageState(0, STAGE_STATE::COLOROP, TOP_MODULATE);
}

TEST_F(GL_SHADER_TEST, TheGamesFourteenShadersBecomeProgramsAndDraw)
{
    for (const char* file : {"li.vs", "te.ps", "ter.vs", "ter.ps", "ter1.ps", "ob.vs", "ob.ps", "ef.vs",
                             "ef.ps", "fi.vs", "fi.ps", "vi.ps", "Fo.ps", "mi.ps"})
    {
        bool isVertexShader = std::string(file).ends_with(".vs");
        std::string error;
        SHADER_FAILURE failure;
        const std::string source = ReadFile(std::string(VARDEK_SOURCE_DIR "/tools/mediagen/shaders/") + file);
        auto shader = device.CreateShader(source, isVertexShader, error, failure);
        ASSERT_TRUE(shader) << file << ": " << error;
        // Each one with the fixed stage on the other side, as the fog passes and a failed partner run them.
        isVertexShader ? device.SetVertexShader(shader.get()) : device.SetPixelShader(shader.get());
        device.SetFVF(FVF_XYZ | FVF_NORMAL | FVF_TEX2);
        const float vertex[10] = {};
        EXPECT_EQ(device.DrawPrimitiveUP(PRIMITIVE::POINTLIST, 1, vertex, sizeof vertex), RESULT_OK) << file;
        device.SetVertexShader(nullptr);
        device.SetPixelShader(nullptr);
    }
}

TEST_F(GL_SHADER_TEST, CompileErrorGivesTheCompilersMessage)
{
    std::string error;
    EXPECT_FALSE(device.CreateShader("float4 Main() : COLOR0 { return undeclared; }", false, error));
    EXPECT_NE(error.find("undeclared"), std::string::npos) << error;
}
} // namespace
