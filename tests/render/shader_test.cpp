#include "platform/headless/headless_device.h"
#include "read_file.h"
#include "render/shader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
const char* PIXEL_SOURCE = "float4 tint;\nfloat4 Main() : COLOR0 { return tint; }\n";
const char* VERTEX_SOURCE = "float4x4 matW;\nfloat4x4 matVP;\nfloat3 DirToSun;\n"
                            "float4 Main(float3 p : POSITION) : POSITION {\n"
                            "  return mul(mul(float4(p, 1), matW), matVP) + float4(DirToSun, 0); }\n";

fs::path Folder(const std::string& name)
{
    fs::path folder = fs::temp_directory_path() / ("vardek_shader_" + std::to_string(::getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

TEST(SHADER_LOAD, TraceLinesAndOutcomes)
{
    struct
    {
        const char* name;
        const char* kind;
        const char* source; // null: no file
        const char* option;
        int exitCode;           // 3: Load returned and the program went on
        const char* trace;      // the whole trace file, or its first line when followedByMessage
        bool followedByMessage; // the compiler's text follows on the next line
    } cases[] = {
        {"compiles", "ps", PIXEL_SOURCE, "", 3, "", false},
        {"missing file", "ps", nullptr, "", 3, "Couldnt compile the Pixel Shader\n", false},
        {"syntax error", "vs", "float4 Main( : POSITION {", "", 3, "Couldnt compile the Vertex Shader\n",
         true},
        {"cannot be created", "ps", PIXEL_SOURCE, "--device-cannot-create", 0,
         "Couldnt Create the Pixel Shader\n", false},
        {"no device", "vs", "garbage", "--no-device", 3, "", false},
    };
    for (const auto& c : cases)
    {
        fs::path folder = Folder(c.name);
        fs::path source = folder / "shader.hlsl";
        if (c.source) std::ofstream(source) << c.source;
        std::string command = "cd '" + folder.string() + "' && '" + SHADER_PROBE + "' " + c.kind + " '" +
                              source.string() + "' " + c.option;
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.name;
        std::string trace = ReadFile(folder / "trace.txt");
        if (!c.followedByMessage)
        {
            EXPECT_EQ(trace, c.trace) << c.name;
            continue;
        }
        ASSERT_EQ(trace.rfind(c.trace, 0), 0u) << c.name << ": " << trace;
        std::string message = trace.substr(std::strlen(c.trace));
        EXPECT_FALSE(message.empty()) << c.name;
        EXPECT_EQ(message.back(), '\n');
    }
}

class SHADER_TEST : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        folder = Folder("in_process");
        std::ofstream(folder / "te.ps") << PIXEL_SOURCE;
        std::ofstream(folder / "ter.vs") << VERTEX_SOURCE;
    }
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    fs::path folder;
};

TEST_F(SHADER_TEST, ConstantsByNameReachTheProgram)
{
    SHADER vs;
    vs.Load(device.get(), (folder / "ter.vs").c_str(), true);
    ASSERT_TRUE(vs.vertexShader);
    EXPECT_FALSE(vs.pixelShader);
    CONSTANT_HANDLE matVP = vs.GetConstant("matVP"), sun = vs.GetConstant("DirToSun");
    ASSERT_TRUE(matVP && sun);
    EXPECT_EQ(vs.GetConstant("mapSize"), nullptr);
    MATRIX m = MatrixTranslation(1, 2, 3);
    EXPECT_EQ(vs.SetMatrix(matVP, m), RESULT_OK);
    EXPECT_EQ(vs.SetVector3(sun, {1, 0.6f, 0.5f}), RESULT_OK);
    EXPECT_EQ(vs.SetFloat(nullptr, 1), RESULT_FAIL);
    std::vector<float> stored = vs.vertexShader->GetFloats(*matVP);
    ASSERT_EQ(stored.size(), 16u);
    EXPECT_EQ(stored[12], 1.0f); // row 3 holds the translation, as the game passes it
    EXPECT_EQ(vs.vertexShader->GetFloats(*sun), (std::vector<float>{1, 0.6f, 0.5f}));
}

TEST_F(SHADER_TEST, ActivateBindsAndDeactivateUnbindsItsStage)
{
    SHADER ps, empty;
    ps.Load(device.get(), (folder / "te.ps").c_str(), false);
    empty.Load(device.get(), (folder / "absent.ps").c_str(), false);
    ps.Activate();
    EXPECT_EQ(device->GetPixelShader(), ps.pixelShader.get());
    EXPECT_EQ(device->GetVertexShader(), nullptr);
    empty.Deactivate(); // an empty shader still unbinds its stage
    EXPECT_EQ(device->GetPixelShader(), nullptr);
    ps.Activate();
    empty.Activate(); // binding an empty shader binds nothing
    EXPECT_EQ(device->GetPixelShader(), nullptr);
    ps.Activate();
    ps.Release(); // released while bound: the device lets go of it
    EXPECT_EQ(device->GetPixelShader(), nullptr);
    EXPECT_EQ(ps.GetConstant("tint"), nullptr);
}
} // namespace
