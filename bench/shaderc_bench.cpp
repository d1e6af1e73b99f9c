// Start-up cost of the game's fourteen shaders through the compiler program vardek-shaderc (glslang
// and SPIRV-Cross in a child process), against starting a program for every shader.
#include "platform/shaderc/shader_compiler.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

namespace
{
struct SHADER_SOURCE
{
    std::string file;
    bool isVertexShader;
    std::string source;
};

// The game's fourteen shader sources, as the media generator writes them into Media/shaders.
std::vector<SHADER_SOURCE> GameShaders()
{
    std::vector<SHADER_SOURCE> shaders;
    for (const char* file : {"li.vs", "te.ps", "ter.vs", "ter.ps", "ter1.ps", "ob.vs", "ob.ps", "ef.vs",
                             "ef.ps", "fi.vs", "fi.ps", "vi.ps", "Fo.ps", "mi.ps"})
    {
        std::ifstream in(std::string(VARDEK_SOURCE_DIR "/tools/mediagen/shaders/") + file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        shaders.push_back({file, std::string(file).ends_with(".vs"), text.str()});
    }
    return shaders;
}

const std::vector<SHADER_SOURCE> SHADERS = GameShaders();

void CompileOrFail(benchmark::State& state, SHADER_COMPILER& compiler, const SHADER_SOURCE& shader)
{
    COMPILED_SHADER out;
    std::string error;
    if (!compiler.Compile(shader.source, shader.isVertexShader, out, error))
        state.SkipWithError((shader.file + ": " + error).c_str());
}

// The start-up as the game runs it: a new compiler program, then the fourteen one after another.
void BM_ShaderStartup(benchmark::State& state)
{
    for (auto _ : state)
    {
        SHADER_COMPILER compiler;
        for (const SHADER_SOURCE& shader : SHADERS)
            CompileOrFail(state, compiler, shader);
    }
    state.counters["shaders"] = static_cast<double>(SHADERS.size());
}
BENCHMARK(BM_ShaderStartup)->Unit(benchmark::kMillisecond)->UseRealTime();

// One shader through a compiler program that is already running: the round trip and the compile itself.
void BM_ShaderCompileWarm(benchmark::State& state)
{
    SHADER_COMPILER compiler;
    CompileOrFail(state, compiler, SHADERS[0]);
    size_t next = 0;
    for (auto _ : state)
        CompileOrFail(state, compiler, SHADERS[next++ % SHADERS.size()]);
}
BENCHMARK(BM_ShaderCompileWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// The old way for comparison: a compiler program started afresh for each of the fourteen.
void BM_ShaderStartupProcessPerShader(benchmark::State& state)
{
    for (auto _ : state)
        for (const SHADER_SOURCE& shader : SHADERS)
        {
            SHADER_COMPILER compiler;
            CompileOrFail(state, compiler, shader);
        }
}
BENCHMARK(BM_ShaderStartupProcessPerShader)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
