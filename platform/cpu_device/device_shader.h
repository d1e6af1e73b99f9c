// One HLSL source compiled for a device: the GLSL the GL device runs, the constant table both devices keep,
// and the size of the register array its constants live in. Both devices compile through here, so the
// headless device's constant tables are the same ones the game sees on screen.
#pragma once

#include "platform/device.h"

#include <array>
#include <string>
#include <vector>

struct DEVICE_SHADER_CODE
{
    std::string glsl;                       // a separable GLSL 4.50 stage
    std::vector<SHADER_CONSTANT> constants; // float constants in declaration order, then samplers
    uint32_t registerCount = 0;             // float4 registers of the stage's vs_c / ps_c array
    bool writesPointSize = false;           // a vertex shader that sets the point size itself
    // Varying locations 0 … 9 (COLOR0, COLOR1, TEXCOORD0 … 7): floats a vertex shader writes or a pixel
    // shader reads there, 0 when absent.
    std::array<uint8_t, 10> varyings{};
};

// Keeps every shader compiled from here on in folder and finds it there in later runs (shader_cache.h);
// to be called before the first compile. Only the game does: the tools and the tests keep nothing.
void KeepCompiledShadersIn(std::string folder);

// False with the compiler's message text in error when the source does not compile (or the compiler died).
bool CompileDeviceShader(const std::string& source, bool isVertexShader, DEVICE_SHADER_CODE& code,
                         std::string& error);
