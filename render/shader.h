// SHADER: one of the game's HLSL programs, a vertex shader ("vs_2_0") or a pixel shader ("ps_2_0") with the
// entry "Main", compiled from its source file under "Media/shaders/" when the game starts. It owns the
// shader object (which carries the constant table), binds and unbinds it on the device, and sets constants
// through the handles that GetConstant hands out. A source that does not compile leaves the SHADER empty
// (binding it binds nothing, so that stage falls back to the fixed pipeline); a source that compiles but
// cannot be made into a program ends the game, as it always has.
#pragma once

#include "platform/device.h"
#include "platform/math.h"

#include <memory>

// A constant's handle: its entry in the shader's constant table; null when the shader has no such constant.
using CONSTANT_HANDLE = const SHADER_CONSTANT*;

// The game's shaders are a few kilobytes each; a shader model 2.0 program cannot use more than a small
// part of a megabyte of source, so a larger file is not read (it fails like a missing one).
constexpr size_t MAX_SHADER_SOURCE_BYTES = 1u << 20;

class SHADER
{
  public:
    void Load(DEVICE* device, const char* path, bool isVertexShader);
    void Release();
    void Activate();
    void Deactivate();
    CONSTANT_HANDLE GetConstant(const char* name) const;
    RESULT SetFloat(CONSTANT_HANDLE handle, float value);
    RESULT SetVector3(CONSTANT_HANDLE handle, VECTOR3 value);
    RESULT SetVector4(CONSTANT_HANDLE handle, VECTOR4 value);
    RESULT SetMatrix(CONSTANT_HANDLE handle, MATRIX value);

    int32_t isVertexShader = 0;                  // nonzero: vertex shader; zero: pixel shader
    DEVICE* device = nullptr;                    // given at load time, not owned
    std::unique_ptr<SHADER_OBJECT> pixelShader;  // set for a loaded pixel shader
    std::unique_ptr<SHADER_OBJECT> vertexShader; // set for a loaded vertex shader
    SHADER_OBJECT* constants = nullptr;          // whichever of the two holds the constant table; not owned

  private:
    RESULT Set(CONSTANT_HANDLE handle, const float* values, uint32_t count);
};
