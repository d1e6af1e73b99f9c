#include "platform/data_folder.h"
#include "platform/shaderc/shader_cache.h"
#include "tests/platform/scratch_folder.h"
#include "tests/platform/shaderc/test_shaders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
namespace fs = std::filesystem;

// A copy of the compiler program of its own, whose execute permission a test can take away without
// changing what the cache knows it by (its size and modification time): a compile that still succeeds
// then came from the cache, one that fails to start the program was a miss.
struct CACHED_COMPILER
{
    SCRATCH_FOLDER scratch;
    std::string program = scratch.Path("vardek-shaderc");
    std::string cache = scratch.Path("cache");

    CACHED_COMPILER() { fs::copy_file(HelperProgram("vardek-shaderc"), program); }
    void Runnable(bool runnable) const
    {
        fs::permissions(program, runnable ? fs::perms::owner_all : fs::perms::none);
    }
    bool Compile(const std::string& source, bool isVertexShader, COMPILED_SHADER& out, std::string& error) const
    {
        return SHADER_COMPILER(program, 60000, cache).Compile(source, isVertexShader, out, error);
    }
    // The one entry the cache holds, read, edited and written back.
    void RewriteEntry(void (*edit)(std::string&)) const
    {
        const std::string path = fs::directory_iterator(cache)->path().string();
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        edit(bytes);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
};
} // namespace

TEST(ShaderCache, LaterRunFindsTheShaderWithoutStartingTheCompiler)
{
    const CACHED_COMPILER compiler;
    COMPILED_SHADER compiled, cached;
    std::string error;
    ASSERT_TRUE(compiler.Compile(PAIR_PS, false, compiled, error)) << error;
    compiler.Runnable(false);

    ASSERT_TRUE(compiler.Compile(PAIR_PS, false, cached, error)) << error;
    EXPECT_EQ(cached.glsl, compiled.glsl);
    EXPECT_EQ(cached.constants, compiled.constants);
    EXPECT_EQ(cached.inputs, compiled.inputs);
    EXPECT_EQ(cached.outputs, compiled.outputs);
    EXPECT_EQ(cached.registerCount, compiled.registerCount);
    EXPECT_FALSE(compiler.Compile(PAIR_VS, true, cached, error)) << "nothing kept for the vertex shader";
    EXPECT_NE(error.find("could not start"), std::string::npos) << error;
}

// Everything but the very request from the very compiler, and every damaged entry, is compiled afresh; a
// damaged entry is then replaced by a whole one.
TEST(ShaderCache, OnlyTheSameSourceStageAndCompilerFindTheirEntry)
{
    struct CASE
    {
        const char* what;
        std::string source = PAIR_PS;
        bool isVertexShader = false;
        void (*change)(const CACHED_COMPILER&) = [](const CACHED_COMPILER&) {};
    };
    const CASE cases[] = {
        {"a source one byte longer", std::string(PAIR_PS) + " "},
        {"the other stage", PAIR_PS, true},
        {"a compiler rebuilt since", PAIR_PS, false,
         [](const CACHED_COMPILER& c)
         { fs::last_write_time(c.program, fs::last_write_time(c.program) + std::chrono::seconds(1)); }},
        {"an entry cut short", PAIR_PS, false,
         [](const CACHED_COMPILER& c) { c.RewriteEntry([](std::string& bytes) { bytes.pop_back(); }); }},
        {"a byte of the GLSL changed", PAIR_PS, false,
         [](const CACHED_COMPILER& c)
         { c.RewriteEntry([](std::string& bytes) { bytes[bytes.find("#version") + 1] ^= 1; }); }},
        {"an empty entry", PAIR_PS, false,
         [](const CACHED_COMPILER& c) { c.RewriteEntry([](std::string& bytes) { bytes.clear(); }); }},
    };
    for (const CASE& c : cases)
    {
        const CACHED_COMPILER compiler;
        COMPILED_SHADER shader;
        std::string error;
        ASSERT_TRUE(compiler.Compile(PAIR_PS, false, shader, error)) << error;
        c.change(compiler);
        compiler.Runnable(false);
        EXPECT_FALSE(compiler.Compile(c.source, c.isVertexShader, shader, error)) << c.what;
        EXPECT_NE(error.find("could not start"), std::string::npos) << c.what << ": " << error;
        if (c.source != PAIR_PS || c.isVertexShader) continue;
        compiler.Runnable(true);
        ASSERT_TRUE(compiler.Compile(PAIR_PS, false, shader, error)) << c.what << ": " << error;
        compiler.Runnable(false);
        EXPECT_TRUE(compiler.Compile(PAIR_PS, false, shader, error)) << c.what << ", kept again: " << error;
    }
}

TEST(ShaderCache, FailedCompileIsNotKept)
{
    const CACHED_COMPILER compiler;
    COMPILED_SHADER shader;
    std::string error;
    EXPECT_FALSE(compiler.Compile("float4 Main() : COLOR { return undeclared; }", false, shader, error));
    EXPECT_FALSE(fs::exists(compiler.cache) && !fs::is_empty(compiler.cache));
}
