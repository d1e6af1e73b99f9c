#include "render/shader.h"

#include "core/trace_log.h"
#include "platform/file_input.h"

#include <cstdlib>

void SHADER::Load(DEVICE* device_, const char* path, bool isVertexShader_)
{
    // Loading twice replaces the old program; the old one is released with its pointer, not leaked.
    Release();
    isVertexShader = isVertexShader_;
    device = device_;
    if (!device) return;
    const char* kind = isVertexShader ? "Vertex" : "Pixel";

    std::string source, error;
    std::vector<uint8_t> bytes;
    // A missing or unreadable source, or one of the wrong kind of file, is a compile failure with no text.
    const bool readable = ReadDataFile(path ? path : "", MAX_SHADER_SOURCE_BYTES, bytes, error);
    error.clear();
    if (readable) source.assign(bytes.begin(), bytes.end());
    SHADER_FAILURE failure = SHADER_FAILURE::COMPILE;
    std::unique_ptr<SHADER_OBJECT> created;
    if (readable) created = device->CreateShader(source, isVertexShader, error, failure);
    if (!created && failure == SHADER_FAILURE::COMPILE)
    {
        TRACE_LOG log;
        log.Write((std::string("Couldnt compile the ") + kind + " Shader").c_str());
        if (!error.empty()) log.Write(error.c_str());
        return;
    }
    if (!created)
    {
        TRACE_LOG().Write((std::string("Couldnt Create the ") + kind + " Shader").c_str());
        std::_Exit(0); // at once, with no clean-up; the line above is already flushed
    }
    constants = created.get();
    (isVertexShader ? vertexShader : pixelShader) = std::move(created);
}

void SHADER::Release()
{
    // Taking the objects away unbinds them on the device too, so nothing is left pointing at them.
    pixelShader.reset();
    vertexShader.reset();
    constants = nullptr;
}

void SHADER::Activate()
{
    if (!device) return;
    if (isVertexShader)
        device->SetVertexShader(vertexShader.get());
    else
        device->SetPixelShader(pixelShader.get());
}

void SHADER::Deactivate()
{
    if (!device) return;
    if (isVertexShader)
        device->SetVertexShader(nullptr);
    else
        device->SetPixelShader(nullptr);
}

CONSTANT_HANDLE SHADER::GetConstant(const char* name) const
{
    return constants && name ? constants->FindConstant(name) : nullptr;
}

RESULT SHADER::Set(CONSTANT_HANDLE handle, const float* values, uint32_t count)
{
    return constants && handle && constants->SetFloats(*handle, values, count) ? RESULT_OK : RESULT_FAIL;
}

RESULT SHADER::SetFloat(CONSTANT_HANDLE handle, float value)
{
    return Set(handle, &value, 1);
}

RESULT SHADER::SetVector3(CONSTANT_HANDLE handle, VECTOR3 value)
{
    const float v[3] = {value.x, value.y, value.z};
    return Set(handle, v, 3);
}

RESULT SHADER::SetVector4(CONSTANT_HANDLE handle, VECTOR4 value)
{
    const float v[4] = {value.x, value.y, value.z, value.w};
    return Set(handle, v, 4);
}

RESULT SHADER::SetMatrix(CONSTANT_HANDLE handle, MATRIX value)
{
    return Set(handle, &value.m[0][0], 16);
}
