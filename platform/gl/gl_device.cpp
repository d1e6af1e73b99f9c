#include "platform/gl/gl_device.h"

#include "platform/cpu_device/device_shader.h"
#include "platform/gl/gl_device_internal.h"
#include "platform/gl/letterbox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
// With VARDEK_GL_DEBUG set in the environment, the driver's complaints go to standard error.
void GLAPIENTRY ReportGlMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message,
                                const void*)
{
    if (type == GL_DEBUG_TYPE_ERROR || type == GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR)
        std::fprintf(stderr, "GL: %s\n", message);
}

// A driver that rasterises on the processor takes its vertex stores and its frame's bins from the heap
// afresh at every draw and frees them again. By default glibc then hands the freed top of the heap back to
// the system and serves large blocks straight from it, so each frame pays for the same pages again in
// faults: a quarter of a match frame under llvmpipe. Keeping what the heap once held costs no more than the
// frame's own peak, which the process reaches anyway.
void KeepHeapAcrossFrames()
{
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20); // the largest glibc takes
}
} // namespace

GL_DEVICE::~GL_DEVICE()
{
    link->device = nullptr; // resources that outlive the device make no GL calls
    if (!open) return;
    fixedPrograms.reset();
    skinner.reset();
    for (auto& [fvf, array] : vertexArrays)
        glDeleteVertexArrays(1, &array.vao);
    for (auto& [key, sampler] : samplers)
        glDeleteSamplers(1, &sampler);
    GLuint framebuffers[] = {backFramebuffer, targetFramebuffer, readFramebuffer};
    glDeleteFramebuffers(3, framebuffers);
    GLuint renderbuffers[] = {backColor, depth};
    glDeleteRenderbuffers(2, renderbuffers);
    glDeleteProgramPipelines(1, &pipeline);
    glDeleteBuffers(1, &stream);
    glDeleteTextures(1, &feedbackCopy);
}

void GL_DEVICE::Forget(const void* resource)
{
    STATE_DEVICE::Forget(resource);
    // GL may hand a deleted object's name to the next new one, so nothing cached by name stays trusted.
    GLuint framebuffer = applied.framebuffer;
    applied = APPLIED{};
    applied.framebuffer = framebuffer;
    glBindVertexArray(0);
    for (auto& [fvf, array] : vertexArrays)
        array = {array.vao};
}

bool GL_DEVICE::Open(uint32_t width, uint32_t height, const std::string& title)
{
    if (!window.Open(width, height, title)) return false;
    open = true;
    fixedPrograms = std::make_unique<FIXED_PROGRAMS>();
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    softwareRenderer = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                                    std::strstr(renderer, "Software Rasterizer"));
    if (std::getenv("VARDEK_GL_DEBUG"))
    {
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(ReportGlMessage, nullptr);
    }
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // With y turned over by clip control, this makes point sprite v run downward like texture rows.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CCW);
    glCreateRenderbuffers(1, &backColor);
    glNamedRenderbufferStorage(backColor, GL_RGBA8, GLsizei(backBufferWidth), GLsizei(backBufferHeight));
    glCreateFramebuffers(1, &backFramebuffer);
    glCreateFramebuffers(1, &targetFramebuffer);
    glCreateFramebuffers(1, &readFramebuffer);
    glNamedFramebufferRenderbuffer(backFramebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColor);
    EnsureDepthSize(backBufferWidth, backBufferHeight);
    glCreateProgramPipelines(1, &pipeline);
    glBindProgramPipeline(pipeline);
    streamSize = STREAM_BYTES;
    glCreateBuffers(1, &stream);
    glNamedBufferData(stream, streamSize, nullptr, GL_STREAM_DRAW);
    BindFramebuffer(backFramebuffer);
    return true;
}

void GL_DEVICE::EnsureDepthSize(uint32_t width, uint32_t height)
{
    // One depth buffer serves the back buffer and every render target, as the old device's automatic
    // depth buffer did; it grows when a larger target comes along.
    if (width <= depthWidth && height <= depthHeight) return;
    depthWidth = std::max(width, depthWidth);
    depthHeight = std::max(height, depthHeight);
    if (depth) glDeleteRenderbuffers(1, &depth);
    glCreateRenderbuffers(1, &depth);
    glNamedRenderbufferStorage(depth, GL_DEPTH24_STENCIL8, GLsizei(depthWidth), GLsizei(depthHeight));
    glNamedFramebufferRenderbuffer(backFramebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glNamedFramebufferRenderbuffer(targetFramebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
}

void GL_DEVICE::BindFramebuffer(GLuint framebuffer)
{
    if (applied.framebuffer == framebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    applied.framebuffer = framebuffer;
}

std::unique_ptr<TEXTURE> GL_DEVICE::CreateTexture(uint32_t width, uint32_t height, uint32_t levels,
                                                  USAGE usage, FORMAT format)
{
    if (!ResolveTextureDescription(width, height, levels, usage, format)) return nullptr;
    return std::make_unique<GPU_TEXTURE>(link, width, height, levels, usage, format);
}

std::unique_ptr<VERTEX_BUFFER> GL_DEVICE::CreateVertexBuffer(uint32_t bytes, USAGE usage)
{
    if (bytes == 0 || usage == USAGE::RENDERTARGET) return nullptr;
    return std::make_unique<GPU_VERTEX_BUFFER>(link, bytes, usage);
}

std::unique_ptr<INDEX_BUFFER> GL_DEVICE::CreateIndexBuffer(uint32_t bytes, USAGE usage)
{
    if (bytes == 0 || usage == USAGE::RENDERTARGET) return nullptr;
    return std::make_unique<GPU_INDEX_BUFFER>(link, bytes, usage);
}

std::unique_ptr<SHADER_OBJECT> GL_DEVICE::CreateShader(const std::string& source, bool isVertexShader,
                                                       std::string& error)
{
    SHADER_FAILURE failure;
    return CreateShader(source, isVertexShader, error, failure);
}

std::unique_ptr<SHADER_OBJECT> GL_DEVICE::CreateShader(const std::string& source, bool isVertexShader,
                                                       std::string& error, SHADER_FAILURE& failure)
{
    DEVICE_SHADER_CODE code;
    failure = SHADER_FAILURE::COMPILE;
    if (!CompileDeviceShader(source, isVertexShader, code, error)) return nullptr;
    failure = SHADER_FAILURE::CREATE;
    GLuint program = LinkStage(isVertexShader ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, code.glsl, error);
    if (!program) return nullptr;
    failure = SHADER_FAILURE::NONE;
    return std::make_unique<GPU_SHADER>(link, program, isVertexShader, std::move(code.constants),
                                        code.registerCount, code.varyings, code.writesPointSize);
}

std::unique_ptr<SKIN_OBJECT> GL_DEVICE::CreateSkin(const SKIN_DESCRIPTION& skin)
{
    // A software rasteriser runs the compute pass on the processor, far slower than the processor's own
    // skinning loop (some 40 ns a vertex against 2), so there the game skins as without the feature.
    const char* choice = std::getenv("VARDEK_GPU_SKINNING");
    const bool onCard = choice ? std::strcmp(choice, "0") != 0 : !softwareRenderer;
    if (!open || !onCard || !DescribesSkin(skin)) return nullptr;
    if (!skinner)
    {
        skinner = std::make_unique<GL_SKINNER>();
        skinner->Open();
    }
    if (!skinner->Program(skin.stride, skin.position, skin.normal, skin.boneCount)) return nullptr;
    return std::make_unique<GPU_SKIN>(link, skin);
}

RESULT GL_DEVICE::Clear(uint32_t rectCount, const RECT* rects, uint32_t flags, COLOR color, float z,
                        uint32_t stencil)
{
    BindFramebuffer(state.renderTarget ? targetFramebuffer : backFramebuffer);
    float rgba[4] = {Channel(color, 16), Channel(color, 8), Channel(color, 0), Channel(color, 24)};
    // Clearing depth writes it whatever ZWRITEENABLE says.
    if (flags & CLEAR_ZBUFFER && applied.depthMask != 1)
    {
        glDepthMask(GL_TRUE);
        applied.depthMask = 1;
    }
    std::vector<RECT> area = ClearRects(rectCount, rects);
    // A clear of the whole target needs no scissor, and the driver clears it faster without one.
    bool whole = area.size() == 1 && area[0].left == 0 && area[0].top == 0 &&
                 uint32_t(area[0].right) == TargetWidth() && uint32_t(area[0].bottom) == TargetHeight();
    if (!whole) glEnable(GL_SCISSOR_TEST);
    for (const RECT& r : area)
    {
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (flags & CLEAR_TARGET) glClearBufferfv(GL_COLOR, 0, rgba);
        if ((flags & CLEAR_ZBUFFER) && (flags & CLEAR_STENCIL))
            glClearBufferfi(GL_DEPTH_STENCIL, 0, z, GLint(stencil));
        else if (flags & CLEAR_ZBUFFER)
            glClearBufferfv(GL_DEPTH, 0, &z);
        else if (flags & CLEAR_STENCIL)
        {
            auto s = GLint(stencil);
            glClearBufferiv(GL_STENCIL, 0, &s);
        }
    }
    if (!whole) glDisable(GL_SCISSOR_TEST);
    return RESULT_OK;
}

RESULT GL_DEVICE::Present()
{
    int width = 0, height = 0;
    window.DrawableSize(width, height);
    const WINDOW_AREA area = Letterbox(int32_t(backBufferWidth), int32_t(backBufferHeight), width, height);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (area.width != width || area.height != height)
    {
        const GLfloat black[4] = {0, 0, 0, 1};
        glClearBufferfv(GL_COLOR, 0, black); // the bars
    }
    // The back buffer's top row is row 0; the window's is its last, so the blit turns the picture over.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer);
    glBlitFramebuffer(0, 0, GLint(backBufferWidth), GLint(backBufferHeight), area.x, area.y + area.height,
                      area.x + area.width, area.y, GL_COLOR_BUFFER_BIT,
                      area.width == int(backBufferWidth) && area.height == int(backBufferHeight) ? GL_NEAREST
                                                                                                 : GL_LINEAR);
    applied.framebuffer = ~0u;
    window.Swap();
    BindFramebuffer(state.renderTarget ? targetFramebuffer : backFramebuffer);
    return RESULT_OK;
}
RESULT GL_DEVICE::SetRenderTarget(TEXTURE* target)
{
    auto* texture = dynamic_cast<GPU_TEXTURE*>(target);
    if (target && !texture) return RESULT_FAIL;
    if (STATE_DEVICE::SetRenderTarget(target) != RESULT_OK) return RESULT_FAIL;
    if (texture)
    {
        EnsureDepthSize(texture->Width(), texture->Height());
        glNamedFramebufferTexture(targetFramebuffer, GL_COLOR_ATTACHMENT0, texture->Name(), 0);
    }
    BindFramebuffer(texture ? targetFramebuffer : backFramebuffer);
    return RESULT_OK;
}
bool GL_DEVICE::ReadPixels(TEXTURE* target, std::vector<COLOR>& pixels, uint32_t& width, uint32_t& height)
{
    GLuint framebuffer = backFramebuffer;
    width = backBufferWidth, height = backBufferHeight;
    if (target)
    {
        auto* texture = dynamic_cast<GPU_TEXTURE*>(target);
        if (!texture || texture->Usage() != USAGE::RENDERTARGET) return false;
        glNamedFramebufferTexture(readFramebuffer, GL_COLOR_ATTACHMENT0, texture->Name(), 0);
        framebuffer = readFramebuffer;
        width = texture->Width(), height = texture->Height();
    }
    pixels.assign(size_t(width) * height, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Row 0 of our framebuffers is the picture's top row; BGRA bytes are 0xAARRGGBB words.
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    applied.framebuffer = ~0u;
    BindFramebuffer(state.renderTarget ? targetFramebuffer : backFramebuffer);
    return true;
}

std::unique_ptr<DEVICE> CreateGLDevice(uint32_t width, uint32_t height, const std::string& title,
                                       RESULT& result)
{
    KeepHeapAcrossFrames();
    auto device = std::make_unique<GL_DEVICE>(width, height);
    if (!device->Open(width, height, title))
    {
        result = device->DisplayRefused() ? RESULT_NO_DISPLAY : RESULT_FAIL;
        return nullptr;
    }
    result = RESULT_OK;
    return device;
}
