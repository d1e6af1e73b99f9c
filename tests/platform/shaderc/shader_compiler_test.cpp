#include "platform/shaderc/shader_compiler.h"
#include "read_file.h"
#include "tests/platform/scratch_folder.h"
#include "tests/platform/shaderc/test_shaders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
using TYPE = SHADER_CONSTANT_TYPE;

} // namespace

void PrintTo(const COMPILED_CONSTANT& c, std::ostream* os)
{
    *os << c.name << " type " << static_cast<int>(c.type) << " c/s" << c.registerIndex << " x"
        << c.registerCount;
}

void PrintTo(const SEMANTIC_LOCATION& s, std::ostream* os)
{
    *os << s.semantic << " @" << s.location << " x" << s.components;
}

TEST(ShaderCompiler, VertexShaderGetsRegistersInDeclarationOrderForTheConstantsItReads)
{
    COMPILED_SHADER vs;
    std::string error;
    ASSERT_TRUE(SHADER_COMPILER().Compile(PAIR_VS, true, vs, error)) << error;

    // unusedScale and the never sampled sampler take no register, as with the old compiler.
    const std::vector<COMPILED_CONSTANT> expected = {
        {"matW", TYPE::FLOAT4X4, 0, 4},    {"matVP", TYPE::FLOAT4X4, 4, 4},
        {"DirToSun", TYPE::FLOAT3, 8, 1},  {"vertexCol", TYPE::FLOAT4, 9, 1},
        {"uvScroll", TYPE::FLOAT2, 10, 1}, {"time", TYPE::FLOAT, 11, 1},
    };
    EXPECT_EQ(vs.constants, expected);
    EXPECT_EQ(vs.FindConstant("unusedScale"), nullptr);
    ASSERT_NE(vs.FindConstant("DirToSun"), nullptr);
    EXPECT_EQ(vs.FindConstant("DirToSun")->registerIndex, 8u);
    EXPECT_GE(vs.registerCount, 12u); // the unread constant may sit behind the others

    const std::vector<SEMANTIC_LOCATION> inputs = {{"POSITION", 0, 3}, {"NORMAL", 1, 3}, {"TEXCOORD0", 3, 2}};
    const std::vector<SEMANTIC_LOCATION> outputs = {{"COLOR0", 0, 4}, {"TEXCOORD0", 2, 2}};
    EXPECT_EQ(vs.inputs, inputs);
    EXPECT_EQ(vs.outputs, outputs);
    EXPECT_TRUE(vs.isVertexShader);
    EXPECT_TRUE(vs.writesPointSize);

    EXPECT_EQ(vs.glsl.rfind("#version 450", 0), 0u);
    EXPECT_NE(vs.glsl.find("uniform vec4 vs_c[" + std::to_string(vs.registerCount) + "];"),
              std::string::npos);
    EXPECT_NE(vs.glsl.find("gl_Position ="), std::string::npos);
    EXPECT_NE(vs.glsl.find("gl_PointSize ="), std::string::npos);
    EXPECT_NE(vs.glsl.find("layout(location = 3) in vec2 a_TEXCOORD0;"), std::string::npos);
    EXPECT_NE(vs.glsl.find("layout(location = 2) out vec2 v_TEXCOORD0;"), std::string::npos);
    // Row i of the game's matrix sits in register i; GLSL builds its columns from them.
    EXPECT_NE(vs.glsl.find("mat4(vs_c[0], vs_c[1], vs_c[2], vs_c[3])"), std::string::npos);
}

TEST(ShaderCompiler, PixelShaderSamplersKeepTheirRegistersAndTheRestTakeTheFirstFreeOne)
{
    COMPILED_SHADER ps;
    std::string error;
    ASSERT_TRUE(SHADER_COMPILER().Compile(PAIR_PS, false, ps, error)) << error;

    // baseTexture has no register: s0 and s1 are claimed by declarations, so it gets s2.
    const std::vector<COMPILED_CONSTANT> expected = {
        {"tmCol", TYPE::FLOAT4, 0, 1},
        {"detail", TYPE::SAMPLER2D, 0, 1},
        {"fogTexture", TYPE::SAMPLER2D, 1, 1},
        {"baseTexture", TYPE::SAMPLER2D, 2, 1},
    };
    EXPECT_EQ(ps.constants, expected);
    EXPECT_EQ(ps.registerCount, 1u);
    EXPECT_FALSE(ps.isVertexShader);
    EXPECT_FALSE(ps.writesPointSize);
    EXPECT_NE(ps.glsl.find("layout(binding = 2) uniform sampler2D baseTexture;"), std::string::npos);
    EXPECT_NE(ps.glsl.find("layout(binding = 1) uniform sampler2D fogTexture;"), std::string::npos);
    EXPECT_NE(ps.glsl.find("uniform vec4 ps_c[1];"), std::string::npos);

    // The varyings the vertex shader writes are read at the same places.
    const std::vector<SEMANTIC_LOCATION> inputs = {{"COLOR0", 0, 4}, {"TEXCOORD0", 2, 2}};
    const std::vector<SEMANTIC_LOCATION> outputs = {{"COLOR0", 0, 4}};
    EXPECT_EQ(ps.inputs, inputs);
    EXPECT_EQ(ps.outputs, outputs);
}

TEST(ShaderCompiler, FailuresCarryTheReason)
{
    struct CASE
    {
        const char* what;
        bool isVertexShader;
        const char* source;
        const char* message; // part of the error text
    };
    const CASE cases[] = {
        {"syntax error", false, "float4 Main() : COLOR { return float4(1, 1, 1, 1) }", "ERROR: 0:1:"},
        {"undeclared name", false, "float4 Main() : COLOR { return colour; }", "'colour' : unknown variable"},
        {"no Main", true, "float4 main(float4 p : POSITION) : POSITION { return p; }",
         "entry point \"Main\" not found"},
        {"empty source", true, "", "entry point \"Main\" not found"},
        {"integer constant", false, "int n; float4 Main() : COLOR { return n; }", "constant 'n'"},
        {"float3x3 constant", true,
         "float3x3 m; float4 Main(float3 p : POSITION) : POSITION { return float4(mul(p, m), 1); }",
         "constant 'm'"},
        {"constant array", false, "float4 k[2]; float4 Main() : COLOR { return k[0] + k[1]; }",
         "constant 'k'"},
        {"cbuffer", false, "cbuffer B { float4 k; }; float4 Main() : COLOR { return k; }", "cbuffer"},
        {"texture object", false,
         "Texture2D t; SamplerState s; float4 Main(float2 uv : TEXCOORD0) : COLOR { return t.Sample(s, uv); "
         "}",
         "sampler2D"},
        {"sampler past the stages", false,
         "sampler2D s : register(s9); float4 Main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv); }",
         "s9"},
        {"unknown vertex input", true, "float4 Main(float4 p : BLENDWEIGHT) : POSITION { return p; }",
         "BLENDWEIGHT"},
        {"varying without a place", true,
         "struct O { float4 p : POSITION; float4 f : TEXCOORD8; }; O Main(float4 p : POSITION) { O o; o.p = "
         "p; "
         "o.f = p; return o; }",
         "TEXCOORD8"},
        {"float3 position", true, "float3 Main(float3 p : POSITION) : POSITION { return p; }", "float4"},
        {"effect file syntax", false, "technique T { pass P { } }", "ERROR"},
        {"pixel shader reads POSITION", false,
         "struct IN { float4 pos : POSITION; }; float4 Main(IN i) : COLOR { return i.pos; }", "POSITION"},
    };
    SHADER_COMPILER compiler; // one program answers them all: a compile error does not end it
    for (const CASE& c : cases)
    {
        COMPILED_SHADER shader;
        std::string error;
        EXPECT_FALSE(compiler.Compile(c.source, c.isVertexShader, shader, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

// Found by damaging a small pixel shader at random: glslang 12 dies of a segmentation fault on it.
TEST(ShaderCompiler, CompilerCrashIsAnOrdinaryFailure)
{
    const std::string source = ReadFile(VARDEK_SOURCE_DIR "/tests/platform/shaderc/glslang_crash.ps");
    ASSERT_FALSE(source.empty());
    SHADER_COMPILER compiler;
    COMPILED_SHADER shader;
    std::string error;
    ASSERT_TRUE(compiler.Compile(PAIR_VS, true, shader, error)) << error;

    EXPECT_FALSE(compiler.Compile(source, false, shader, error));
    // Plain builds see the signal; sanitizer builds see the sanitizer's exit code.
    EXPECT_TRUE(error.find("crashed (signal 11") != std::string::npos ||
                error.find("without an answer") != std::string::npos)
        << error;

    EXPECT_TRUE(compiler.Compile(PAIR_PS, false, shader, error))
        << "a new compiler program takes over: " << error;
    EXPECT_EQ(shader.FindConstant("baseTexture")->registerIndex, 2u);
}

TEST(ShaderCompiler, ProgramThatMisbehavesGivesAClearError)
{
    SCRATCH_FOLDER folder;
    const auto script = [&](const std::string& name, const std::string& body)
    {
        const std::string path = folder.Path(name);
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    };
    struct CASE
    {
        std::string program;
        const char* message;
        int timeoutMilliseconds = 60000; // long enough that a loaded machine never turns an answer into one
    };
    const CASE cases[] = {
        {folder.Path("missing"), "could not start"},
        {script("hangs", "exec sleep 30"), "took longer than 300 ms", 300},
        {script("babbles", "read line; echo 'not an answer'"), "unreadable answer"},
        {script("stops halfway",
                "read line; printf 'vardek-shaderc 1\\nshader pixel 1 0\\nglsl 400\\n#version'"),
         "cut short"},
        {script("fails", "exit 3"), "exit code 3"},
        {script("crashes", "kill -SEGV $$"), "crashed (signal 11"},
    };
    for (const CASE& c : cases)
    {
        COMPILED_SHADER shader;
        std::string error;
        EXPECT_FALSE(SHADER_COMPILER(c.program, c.timeoutMilliseconds).Compile(PAIR_PS, false, shader, error))
            << c.program;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.program << ": " << error;
    }
}

TEST(ShaderSemantics, OneTablePlacesAttributesAndVaryings)
{
    struct CASE
    {
        const char* semantic;
        const char* canonical;
        int attribute;
        int varying;
    };
    const CASE cases[] = {
        {"POSITION", "POSITION", 0, -1},   {"position0", "POSITION", 0, -1},
        {"NORMAL", "NORMAL", 1, -1},       {"COLOR", "COLOR0", 2, 0},
        {"color0", "COLOR0", 2, 0},        {"COLOR1", "COLOR1", 11, 1},
        {"TEXCOORD", "TEXCOORD0", 3, 2},   {"TexCoord1", "TEXCOORD1", 4, 3},
        {"TEXCOORD7", "TEXCOORD7", 10, 9}, {"TEXCOORD8", "TEXCOORD8", -1, -1},
        {"PSIZE", "PSIZE", 12, -1},        {"NORMAL1", "NORMAL1", -1, -1},
        {"SV_Target", "", -1, -1},         {"", "", -1, -1},
        {"COLOR123", "", -1, -1},
    };
    for (const CASE& c : cases)
    {
        EXPECT_EQ(CanonicalSemantic(c.semantic), c.canonical) << c.semantic;
        EXPECT_EQ(AttributeLocation(c.semantic), c.attribute) << c.semantic;
        EXPECT_EQ(VaryingLocation(c.semantic), c.varying) << c.semantic;
    }
}
