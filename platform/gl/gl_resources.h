// The GL device's resources: each keeps its CPU copy (platform/cpu_device) and the GL object it is sent to
// when a lock ends. Through their device link they skip every GL call once the device and its context are
// gone, so a resource released after its device is harmless.
#pragma once

#include "platform/cpu_device/cpu_resources.h"

#include <epoxy/gl.h>

#include <array>
#include <memory>

class GPU_TEXTURE final : public CPU_TEXTURE
{
  public:
    GPU_TEXTURE(DEVICE_LINK_PTR link, uint32_t width, uint32_t height, uint32_t levels, USAGE usage,
                FORMAT format);
    ~GPU_TEXTURE() override;
    GLuint Name() const { return name; }

  private:
    void LevelUnlocked(uint32_t level, uint32_t lockFlags) override;

    GLuint name = 0; // the GL texture
};

// A vertex or index buffer: the CPU copy the device checks draws against, and its GL twin, which gets
// each unlocked range.
template <class CPU_BASE> class GPU_BUFFER final : public CPU_BASE
{
  public:
    GPU_BUFFER(DEVICE_LINK_PTR link, uint32_t bytes, USAGE usage);
    ~GPU_BUFFER() override;
    GLuint Name() const { return name; }

  private:
    void RangeUnlocked(uint32_t offset, uint32_t size, uint32_t lockFlags) override;

    GLuint name = 0; // the GL buffer
};
using GPU_VERTEX_BUFFER = GPU_BUFFER<CPU_VERTEX_BUFFER>;
using GPU_INDEX_BUFFER = GPU_BUFFER<CPU_INDEX_BUFFER>;

// A compiled game shader as a separable GL program; its registers go up in one call when they changed.
class GPU_SHADER final : public CPU_SHADER
{
  public:
    GPU_SHADER(DEVICE_LINK_PTR link, GLuint program, bool isVertexShader,
               std::vector<SHADER_CONSTANT> constants, uint32_t registerCount,
               std::array<uint8_t, 10> varyings, bool writesPointSize);
    ~GPU_SHADER() override;
    GLuint Program() const { return program; }
    // Varying shape: what a vertex shader writes or a pixel shader reads.
    const std::array<uint8_t, 10>& Varyings() const { return varyings; }
    bool WritesPointSize() const { return writesPointSize; }
    void UploadRegisters();

  private:
    GLuint program;                   // the separable GL program
    GLint registersLocation;          // vs_c / ps_c, or -1 when the shader has no constants
    std::array<uint8_t, 10> varyings; // components per varying location, 0 where none
    bool writesPointSize;             // a vertex shader that sets PSIZE
};

// Links one GLSL stage as a separable program; 0 (with the log in error) when it does not link.
GLuint LinkStage(GLenum stage, const std::string& glsl, std::string& error);
