// The compiled GLSL on a real GL driver: the pair links as separable programs, and the register array,
// matrix layout and sampler registers deliver the values the way the game sets them.
#include "platform/shaderc/shader_compiler.h"
#include "read_file.h"
#include "tests/platform/shaderc/test_shaders.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
constexpr int SIZE = 16;

class ShaderGl : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("shaderc", 0, 0, SIZE, SIZE, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
    }
    void TearDown() override
    {
        for (GLuint program : programs)
            glDeleteProgram(program);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // A separable program for one stage, as the device makes them; 0 with the log as a failure.
    GLuint Program(const COMPILED_SHADER& shader)
    {
        const char* text = shader.glsl.c_str();
        const GLuint program =
            glCreateShaderProgramv(shader.isVertexShader ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, 1, &text);
        programs.push_back(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            char log[4096] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            ADD_FAILURE() << log << "\n" << shader.glsl;
            return 0;
        }
        return program;
    }

    static COMPILED_SHADER Compiled(const char* source, bool isVertexShader)
    {
        COMPILED_SHADER shader;
        std::string error;
        EXPECT_TRUE(SHADER_COMPILER().Compile(source, isVertexShader, shader, error)) << error;
        return shader;
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::vector<GLuint> programs;
};

// What the device does with SetFloats: the values go to the constant's registers as given.
void Set(std::vector<float>& registers, const COMPILED_SHADER& shader, const char* name,
         std::vector<float> values)
{
    const COMPILED_CONSTANT* constant = shader.FindConstant(name);
    ASSERT_NE(constant, nullptr) << name;
    std::memcpy(&registers[constant->registerIndex * 4], values.data(), values.size() * sizeof(float));
}

std::string GameShader(const std::string& file)
{
    return ReadFile(VARDEK_SOURCE_DIR "/tools/mediagen/shaders/" + file);
}

void Upload(GLuint program, const COMPILED_SHADER& shader, const std::vector<float>& registers)
{
    glProgramUniform4fv(program, glGetUniformLocation(program, shader.isVertexShader ? "vs_c" : "ps_c"),
                        static_cast<GLsizei>(shader.registerCount), registers.data());
}

// Whether the two separable programs validate as one pipeline.
bool PipelineValidates(GLuint vs, GLuint ps)
{
    GLuint pipeline = 0;
    glGenProgramPipelines(1, &pipeline);
    glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vs);
    glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, ps);
    glValidateProgramPipeline(pipeline);
    GLint valid = 0;
    glGetProgramPipelineiv(pipeline, GL_VALIDATE_STATUS, &valid);
    glDeleteProgramPipelines(1, &pipeline);
    return valid != 0;
}
} // namespace

TEST_F(ShaderGl, PairLinksAsSeparablePrograms)
{
    const GLuint vs = Program(Compiled(PAIR_VS, true));
    const GLuint ps = Program(Compiled(PAIR_PS, false));
    ASSERT_TRUE(vs && ps);
    EXPECT_TRUE(PipelineValidates(vs, ps));
}

// The game's own shaders: each pair links, and every varying the pixel shader reads is written by the
// vertex shader with the same number of floats at the same place.
TEST_F(ShaderGl, GameShadersLinkInTheirPairs)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"li.vs", "te.ps"}, {"ter.vs", "ter.ps"}, {"ter.vs", "ter1.ps"},
        {"ob.vs", "ob.ps"}, {"ef.vs", "ef.ps"},   {"fi.vs", "fi.ps"},
        {nullptr, "vi.ps"}, {nullptr, "Fo.ps"},   {nullptr, "mi.ps"},
    };
    for (const auto& [vsFile, psFile] : pairs)
    {
        SCOPED_TRACE(psFile);
        const COMPILED_SHADER psShader = Compiled(GameShader(psFile).c_str(), false);
        const GLuint ps = Program(psShader);
        if (!vsFile) continue;
        const COMPILED_SHADER vsShader = Compiled(GameShader(vsFile).c_str(), true);
        const GLuint vs = Program(vsShader);
        ASSERT_TRUE(vs && ps);
        for (const SEMANTIC_LOCATION& input : psShader.inputs)
            EXPECT_NE(std::find(vsShader.outputs.begin(), vsShader.outputs.end(), input),
                      vsShader.outputs.end())
                << input.semantic;
        EXPECT_TRUE(PipelineValidates(vs, ps)) << vsFile;
    }
}

TEST_F(ShaderGl, ConstantsMatrixAndSamplerRegisterReachTheDraw)
{
    const COMPILED_SHADER vsShader = Compiled(R"(
        float4 notRead;
        float4x4 matW;
        struct OUT { float4 pos : POSITION; float2 uv : TEXCOORD0; };
        OUT Main(float3 p : POSITION, float2 uv : TEXCOORD0)
        {
            OUT o;
            o.pos = mul(float4(p, 1), matW);
            o.uv = uv;
            return o;
        })",
                                              true);
    const COMPILED_SHADER psShader = Compiled(R"(
        float scale;
        float3 tint;
        sampler2D picture : register(s1);
        float4 Main(float2 uv : TEXCOORD0) : COLOR
        {
            return float4(tex2D(picture, uv).rgb * tint * scale, 1);
        })",
                                              false);
    const GLuint vs = Program(vsShader), ps = Program(psShader);
    ASSERT_TRUE(vs && ps);

    // Half size, moved right by 0.5 and up by 0.25: translation in row 3, as the game's matrices have it.
    std::vector<float> vsRegisters(vsShader.registerCount * 4), psRegisters(psShader.registerCount * 4);
    Set(vsRegisters, vsShader, "matW", {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.25f, 0, 1});
    Set(psRegisters, psShader, "scale", {2});
    Set(psRegisters, psShader, "tint", {1, 0.5f, 1});
    Upload(vs, vsShader, vsRegisters);
    Upload(ps, psShader, psRegisters);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Stage 0 black, stage 1 the colour the shader must read.
    GLuint textures[2];
    glGenTextures(2, textures);
    const uint8_t black[4] = {0, 0, 0, 255}, colour[4] = {128, 255, 64, 255};
    for (int stage = 0; stage < 2; ++stage)
    {
        glActiveTexture(GL_TEXTURE0 + stage);
        glBindTexture(GL_TEXTURE_2D, textures[stage]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, stage ? colour : black);
    }

    GLuint target = 0, framebuffer = 0;
    glGenTextures(1, &target);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, SIZE, SIZE);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport(0, 0, SIZE, SIZE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);

    // A quad over the whole clip square, positions at attribute POSITION, uv at TEXCOORD0.
    const float quad[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1};
    GLuint buffer = 0, layout = 0, pipeline = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glGenVertexArrays(1, &layout);
    glBindVertexArray(layout);
    const GLuint position = static_cast<GLuint>(AttributeLocation("POSITION"));
    const GLuint uv = static_cast<GLuint>(AttributeLocation("TEXCOORD0"));
    glEnableVertexAttribArray(position);
    glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(uv);
    glVertexAttribPointer(uv, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glGenProgramPipelines(1, &pipeline);
    glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vs);
    glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, ps);
    glBindProgramPipeline(pipeline);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    uint8_t pixels[SIZE * SIZE * 4];
    glReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const auto at = [&](float x, float y) { // clip-space position to the pixel there (rows bottom up)
        const int column = static_cast<int>((x + 1) / 2 * SIZE), row = static_cast<int>((y + 1) / 2 * SIZE);
        const uint8_t* p = &pixels[(row * SIZE + column) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(0.5f, 0.25f), (std::vector<int>{255, 255, 128, 255})) << "inside the moved quad";
    EXPECT_EQ(at(-0.5f, 0.25f), (std::vector<int>{0, 0, 0, 0})) << "left of it";
    EXPECT_EQ(at(0.5f, -0.5f), (std::vector<int>{0, 0, 0, 0})) << "below it";

    glDeleteProgramPipelines(1, &pipeline);
    glDeleteVertexArrays(1, &layout);
    glDeleteBuffers(1, &buffer);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    glDeleteTextures(2, textures);
}
