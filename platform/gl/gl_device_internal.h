// The GL device's class, shared by its two halves: gl_device.cpp (creation, resources, clears,
// presentation, readback) and gl_draw.cpp (turning the device state into GL state, and the draws).
#pragma once

#include "platform/cpu_device/device_state.h"
#include "platform/gl/fixed_programs.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_resources.h"
#include "platform/gl/gl_skin.h"

#include <array>
#include <map>

// Seen on screen with the origin at the upper left, a counter-clockwise triangle is counter-clockwise to
// GL's window-space arithmetic too once clip control has turned y over, and GL calls counter-clockwise
// front; so the old default (cull counter-clockwise) culls GL's front faces.
constexpr GLenum CULL_FACE_OF_CCW = GL_FRONT;
constexpr GLsizeiptr STREAM_BYTES = 1 << 20; // first size of the buffer behind DrawPrimitiveUP

// What GL holds now, so a state that did not change is not sent again.
struct APPLIED
{
    GLuint framebuffer = 0;
    GLuint vertexProgram = 0, pixelProgram = 0;
    GLuint vao = 0;
    std::array<GLuint, STAGE_COUNT> textures{}, samplers{};
    int blend = -1, depthTest = -1, depthMask = -1, cull = -1, programPointSize = -1;
    GLenum srcBlend = 0, dstBlend = 0, cullFace = 0;
    VIEWPORT viewport{~0u, ~0u, 0, 0, -1, -1};
    float pointSize = -1;
};

// One vertex array per vertex format, with the buffers last bound to it.
struct VERTEX_ARRAY
{
    GLuint vao = 0;
    GLuint buffer = 0;    // vertex buffer bound to it
    GLintptr offset = -1; // bytes into that buffer of vertex 0
    GLsizei stride = 0;   // bytes per vertex
    GLuint elements = 0;  // index buffer bound to it; 0 before the first indexed draw
};

inline float Channel(COLOR c, int shift)
{
    return float((c >> shift) & 0xFF) / 255.0f;
}

class GL_DEVICE final : public STATE_DEVICE
{
  public:
    GL_DEVICE(uint32_t width, uint32_t height) : STATE_DEVICE(width, height) {}
    ~GL_DEVICE() override;

    bool Open(uint32_t width, uint32_t height, const std::string& title);

    std::unique_ptr<TEXTURE> CreateTexture(uint32_t width, uint32_t height, uint32_t levels, USAGE usage,
                                           FORMAT format) override;
    std::unique_ptr<VERTEX_BUFFER> CreateVertexBuffer(uint32_t bytes, USAGE usage) override;
    std::unique_ptr<INDEX_BUFFER> CreateIndexBuffer(uint32_t bytes, USAGE usage) override;
    std::unique_ptr<SHADER_OBJECT> CreateShader(const std::string& source, bool isVertexShader,
                                                std::string& error) override;
    std::unique_ptr<SHADER_OBJECT> CreateShader(const std::string& source, bool isVertexShader,
                                                std::string& error, SHADER_FAILURE& failure) override;
    RESULT Clear(uint32_t rectCount, const RECT* rects, uint32_t flags, COLOR color, float z,
                 uint32_t stencil) override;
    RESULT Present() override;
    void SetFullScreen(bool fullScreen) override { window.SetFullScreen(fullScreen); }
    bool DisplayRefused() const { return window.displayRefused; }
    void SetTransform(MATRIX_SLOT slot, const MATRIX& m) override;
    RESULT SetRenderTarget(TEXTURE* target) override;
    RESULT DrawPrimitive(PRIMITIVE type, uint32_t startVertex, uint32_t primitiveCount) override;
    RESULT DrawIndexedPrimitive(PRIMITIVE type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                uint32_t startIndex, uint32_t primitiveCount) override;
    RESULT DrawPrimitiveUP(PRIMITIVE type, uint32_t primitiveCount, const void* vertices,
                           uint32_t stride) override;
    bool ReadPixels(TEXTURE* target, std::vector<COLOR>& pixels, uint32_t& width, uint32_t& height) override;
    bool IsHeadless() const override { return false; }
    std::unique_ptr<SKIN_OBJECT> CreateSkin(const SKIN_DESCRIPTION& skin) override;
    // The skinning pass, made at the first skin.
    GL_SKINNER* Skinner() const { return skinner.get(); }
    void Forget(const void* resource) override;

  private:
    void BindFramebuffer(GLuint framebuffer);
    void EnsureDepthSize(uint32_t width, uint32_t height);
    // Sets every piece of GL state the draw needs; false when no program could be made.
    bool PrepareDraw(PRIMITIVE type, GLuint buffer, GLintptr offset, GLsizei stride, GLuint elements);
    void ApplyPrograms(bool points);
    void ApplyTextures();
    void ApplyRasterState();
    VERTEX_ARRAY& VertexArray(uint32_t fvf);
    // The buffer and offset a draw takes the stream's vertices from: the set skin's last update where
    // there is one of the stream buffer's size, else the stream itself.
    void VertexSource(const GPU_VERTEX_BUFFER& buffer, GLuint& name, GLintptr& offset) const;
    GLuint Sampler(uint32_t stage);

    GL_CONTEXT window;                             // the SDL window and its context
    bool open = false;                             // the context exists and the GL objects below are made
    std::unique_ptr<FIXED_PROGRAMS> fixedPrograms; // stages for whichever side has no game shader
    GLuint backColor = 0, depth = 0; // renderbuffers of the back buffer and the one shared depth buffer
    uint32_t depthWidth = 0, depthHeight = 0;    // size of the depth buffer, grown to the largest target
    GLuint backFramebuffer = 0;                  // back buffer colour + depth
    GLuint targetFramebuffer = 0;                // the current render target texture + depth
    GLuint readFramebuffer = 0;                  // for reading a render target back
    GLuint pipeline = 0;                         // the one program pipeline both stages are bound to
    GLuint stream = 0;                           // DrawPrimitiveUP's vertices
    GLsizeiptr streamSize = 0, streamCursor = 0; // its bytes, and where the next draw's vertices go
    GLuint feedbackCopy = 0; // the target's contents when a stage samples the target itself
    uint32_t feedbackWidth = 0, feedbackHeight = 0;     // size of feedbackCopy
    std::map<uint32_t, VERTEX_ARRAY> vertexArrays;      // by vertex format
    std::map<std::array<uint32_t, 5>, GLuint> samplers; // by a stage's sampler states
    std::array<float, 16> wvp{}, worldView{};           // products of the current transforms
    bool transformsChanged = true;                      // wvp and worldView need computing again
    bool scenePending = false;                          // something was drawn since the last Present
    APPLIED applied;                                    // what GL holds now
    std::unique_ptr<GL_SKINNER> skinner;                // the skinning pass; null until the first skin
    bool softwareRenderer = false;                      // the driver rasterises on the processor
};
