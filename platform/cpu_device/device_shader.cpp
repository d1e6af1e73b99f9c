#include "platform/cpu_device/device_shader.h"

#include "platform/data_folder.h"
#include "platform/shaderc/shader_compiler.h"

namespace
{
uint32_t FloatCount(SHADER_CONSTANT_TYPE type)
{
    switch (type)
    {
    case SHADER_CONSTANT_TYPE::FLOAT:
        return 1;
    case SHADER_CONSTANT_TYPE::FLOAT2:
        return 2;
    case SHADER_CONSTANT_TYPE::FLOAT3:
        return 3;
    case SHADER_CONSTANT_TYPE::FLOAT4:
        return 4;
    case SHADER_CONSTANT_TYPE::FLOAT4X4:
        return 16;
    case SHADER_CONSTANT_TYPE::SAMPLER2D:
        return 0;
    }
    return 0;
}

std::string& CacheFolderOfShaders()
{
    static std::string folder; // empty: no cache
    return folder;
}
} // namespace

void KeepCompiledShadersIn(std::string folder)
{
    CacheFolderOfShaders() = std::move(folder);
}

bool CompileDeviceShader(const std::string& source, bool isVertexShader, DEVICE_SHADER_CODE& code,
                         std::string& error)
{
    // One compiler program serves every shader of the run, and is not started at all when an earlier run
    // left them all in the cache.
    static SHADER_COMPILER compiler(HelperProgram("vardek-shaderc"), SHADER_COMPILE_TIMEOUT_MILLISECONDS,
                                    CacheFolderOfShaders());
    COMPILED_SHADER compiled;
    if (!compiler.Compile(source, isVertexShader, compiled, error)) return false;
    code.glsl = std::move(compiled.glsl);
    code.registerCount = compiled.registerCount;
    code.writesPointSize = compiled.writesPointSize;
    code.constants.clear();
    for (const COMPILED_CONSTANT& c : compiled.constants)
    {
        bool sampler = c.type == SHADER_CONSTANT_TYPE::SAMPLER2D;
        code.constants.push_back({c.name, c.registerIndex, c.registerCount, FloatCount(c.type), sampler});
    }
    code.varyings.fill(0);
    for (const SEMANTIC_LOCATION& v : isVertexShader ? compiled.outputs : compiled.inputs)
    {
        int location = VaryingLocation(v.semantic);
        if (location >= 0 && location < int(code.varyings.size()))
            code.varyings[size_t(location)] = uint8_t(v.components);
    }
    return true;
}
