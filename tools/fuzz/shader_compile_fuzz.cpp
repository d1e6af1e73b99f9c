// libFuzzer entry point over HLSL compiles the way the devices make them: through SHADER_COMPILER and the
// vardek-shaderc child beside this program, each input as a vertex and as a pixel shader. Whatever the
// source, the game gets a shader or an error message; a compiler that crashes or hangs on it only fails
// that compile. The child is a separate process, so its crashes are not this fuzzer's: when
// VARDEK_FUZZ_CHILD_CRASHES names a folder, each source that took the child down is kept there.
#include "platform/shaderc/shader_compiler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace
{
void KeepChildCrash(const std::string& source)
{
    const char* folder = std::getenv("VARDEK_FUZZ_CHILD_CRASHES");
    if (!folder) return;
    std::ofstream(std::string(folder) + "/" + std::to_string(std::hash<std::string>{}(source)),
                  std::ios::binary)
        << source;
}

void Compile(SHADER_COMPILER& compiler, const std::string& source, bool isVertexShader)
{
    COMPILED_SHADER shader;
    std::string error;
    if (compiler.Compile(source, isVertexShader, shader, error))
    {
        if (shader.isVertexShader != isVertexShader || shader.glsl.rfind("#version 450", 0) != 0)
            __builtin_trap();
        return;
    }
    if (error.empty()) __builtin_trap();
    if (error.find(" crashed (") != std::string::npos ||
        error.find(" ended with exit code") != std::string::npos)
        KeepChildCrash(source);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SHADER_COMPILER compiler;
    const std::string source(reinterpret_cast<const char*>(data), size);
    Compile(compiler, source, true);
    Compile(compiler, source, false);
    return 0;
}
