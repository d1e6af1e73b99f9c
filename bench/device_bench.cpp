// A frame of 2,000 small textured draws with state changes between them (texture, world transform and
// blending every draw), through the GL device and through a raw GL loop drawing the same geometry with the
// same GL objects a careful hand-written renderer would use. Goal: the device within 1.5 × the raw loop.
// Needs a display (run under xvfb-run); without one both report an error. The device is the one all GL
// benchmarks share (gl_bench_device.h), with llvmpipe's rasteriser in the calling thread unless set.
#include "gl_bench_device.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
constexpr int DRAWS = 2000;

// Both paths read this same 24-byte layout: position at byte 0, colour at 12, texture coordinates
// at 16. A change here must be matched by the SetFVF flags in BM_DeviceFrame and by the attribute
// offsets in BM_RawGLFrame.
struct VERTEX
{
    float x, y, z;
    COLOR diffuse;
    float u, v;
};

// 2,000 quads of 8 × 8 pixels in a 50 × 40 grid, four strip vertices each.
std::vector<VERTEX> Quads()
{
    std::vector<VERTEX> v;
    for (int i = 0; i < DRAWS; ++i)
    {
        // Draw 51 lands in column 1, row 1, at (16, 15). The steps of 16 and 15 leave gaps wide
        // enough that World's shifts, at most 2 across and 4 down, never make two quads overlap.
        float x = float(i % 50) * 16, y = float(i / 50) * 15;
        // Strip order is top left, top right, bottom left, bottom right, so the four vertices form
        // two triangles sharing a diagonal.
        v.push_back({x, y, 0.5f, 0xFFFFFFFF, 0, 0});
        v.push_back({x + 8, y, 0.5f, 0xFFFFFFFF, 1, 0});
        v.push_back({x, y + 8, 0.5f, 0xFFFFFFFF, 0, 1});
        v.push_back({x + 8, y + 8, 0.5f, 0xFFFFFFFF, 1, 1});
    }
    return v;
}

// Maps pixels to clip space with y pointing down: x = 0 goes to −1 and x = BACKBUFFER_WIDTH to 1,
// while y = 0 goes to 1 and y = BACKBUFFER_HEIGHT to −1. The translation sits in row 3, the
// row-vector convention, and z passes through unchanged.
MATRIX Projection()
{
    MATRIX m = MatrixIdentity();
    m[0][0] = 2.0f / BACKBUFFER_WIDTH;
    m[1][1] = -2.0f / BACKBUFFER_HEIGHT;
    m[3][0] = -1.0f;
    m[3][1] = 1.0f;
    return m;
}

// Each draw's world transform: a small shift that differs from draw to draw.
MATRIX World(int i)
{
    // Neighbouring draws always differ because i % 3 changes at every step; the pairs repeat after
    // 15 draws. Draw 4 shifts by (1, 4).
    return MatrixTranslation(float(i % 3), float(i % 5), 0);
}

// The raw loop borrows the device's context. It sets each state it draws with, and gives back the ones the
// device applied as it found them: the device remembers what it applied and does not read GL back.
class BORROWED_CONTEXT
{
  public:
    // Needs a current context, and must run before the raw loop's first binding: what is read here
    // is what the destructor puts back.
    BORROWED_CONTEXT()
    {
        // Draw and read framebuffers are saved apart because binding GL_FRAMEBUFFER later replaces
        // both.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_PROGRAM_PIPELINE_BINDING, &pipeline);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture); // of unit 0, the active unit, which stays so
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        glGetIntegerv(GL_BLEND_SRC_RGB, &srcBlend);
        glGetIntegerv(GL_BLEND_DST_RGB, &dstBlend);
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        // The reference matters: the flags are written into the member array for the destructor to
        // read.
        for (auto& [capability, on] : capabilities)
            on = glIsEnabled(capability);
        // The quads wind clockwise on screen, which GL counts as back-facing by default, so
        // culling left on could drop them.
        glDisable(GL_CULL_FACE);
        // Clears obey the depth mask too; with it off, neither the depth clear nor the draws would
        // write depth.
        glDepthMask(GL_TRUE);
        // A bound sampler object overrides the texture's own filter settings, so unit 0 is emptied
        // to let the GL_NEAREST parameters set in BM_RawGLFrame apply.
        glBindSampler(0, 0);
    }
    ~BORROWED_CONTEXT()
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
        glBindProgramPipeline(GLuint(pipeline));
        glBindVertexArray(GLuint(vao));
        glBindTextureUnit(0, GLuint(texture));
        glBindSampler(0, GLuint(sampler));
        glBlendFunc(GLenum(srcBlend), GLenum(dstBlend));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glDepthMask(depthMask);
        for (auto [capability, on] : capabilities)
            on ? glEnable(capability) : glDisable(capability);
    }
    // A copy would run the restoring destructor a second time, at a moment when the device may
    // have moved on.
    BORROWED_CONTEXT(const BORROWED_CONTEXT&) = delete;
    BORROWED_CONTEXT& operator=(const BORROWED_CONTEXT&) = delete;

  private:
    GLint drawFramebuffer = 0, readFramebuffer = 0, pipeline = 0, vao = 0, texture = 0, sampler = 0;
    GLint srcBlend = 0, dstBlend = 0;
    std::array<GLint, 4> viewport{};
    GLboolean depthMask = GL_TRUE;
    // The GL_FALSE values are placeholders until the constructor has queried each capability.
    std::array<std::pair<GLenum, GLboolean>, 3> capabilities{
        {{GL_BLEND, GL_FALSE}, {GL_DEPTH_TEST, GL_FALSE}, {GL_CULL_FACE, GL_FALSE}}};
};

void BM_DeviceFrame(benchmark::State& state)
{
    DEVICE* device = BenchGlDevice(state);
    if (!device) return;
    std::vector<VERTEX> quads = Quads();
    auto buffer = device->CreateVertexBuffer(uint32_t(quads.size() * sizeof(VERTEX)), USAGE::STATIC);
    // Copies 8,000 vertices of 24 bytes, 192,000 bytes in all, once and outside the timed loop.
    std::memcpy(buffer->Lock(0, 0, LOCK_NONE), quads.data(), quads.size() * sizeof(VERTEX));
    buffer->Unlock();
    std::array<std::unique_ptr<TEXTURE>, 2> textures;
    for (auto& t : textures)
    {
        t = device->CreateTexture(8, 8, 1, USAGE::STATIC, FORMAT::A8R8G8B8);
        LOCKED_RECT locked;
        t->LockRect(0, locked, LOCK_NONE);
        // The first texture is filled with 0x80 in every channel, alpha included, so it blends
        // half transparent; the second is opaque white. The single fill of 256 bytes relies on
        // rows lying 32 bytes apart, without padding.
        std::memset(locked.bits, &t == &textures[0] ? 0x80 : 0xFF, 8 * 8 * 4);
        t->UnlockRect(0);
    }
    device->SetTransform(MATRIX_SLOT::PROJECTION, Projection());
    // The vertices carry no normals, so their diffuse colour has to be used as it stands.
    device->SetRenderState(RENDER_STATE::LIGHTING, 0);
    device->SetRenderState(RENDER_STATE::SRCBLEND, BLEND_SRCALPHA);
    device->SetRenderState(RENDER_STATE::DESTBLEND, BLEND_INVSRCALPHA);
    device->SetFVF(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
    device->SetStreamSource(buffer.get(), 0, sizeof(VERTEX));
    for (auto _ : state)
    {
        device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        for (int i = 0; i < DRAWS; ++i)
        {
            // Bit 0 of i picks the texture and bit 1 the blending, so draws 0 to 3 use textures 0,
            // 1, 0, 1 with blending off, off, on, on, and the pattern repeats every four draws.
            device->SetTexture(0, textures[i & 1].get());
            device->SetTransform(MATRIX_SLOT::WORLD, World(i));
            device->SetRenderState(RENDER_STATE::ALPHABLENDENABLE, i & 2 ? 1 : 0);
            // The start is counted in vertices and the length in triangles: draw 5 begins at
            // vertex 20 and its two triangles use vertices 20 to 23.
            device->DrawPrimitive(PRIMITIVE::TRIANGLESTRIP, uint32_t(i) * 4, 2);
        }
        device->EndScene();
        // Waits for GL to complete the frame, so the iteration's time includes the drawing and not
        // just the queueing of commands. The raw loop ends its frames the same way.
        glFinish();
    }
    state.counters["draws"] = DRAWS;
}

// Compiles and links one stage as a separable program, which a program pipeline can then combine
// with another stage.
GLuint Stage(GLenum kind, const char* source)
{
    GLuint program = glCreateShaderProgramv(kind, 1, &source);
    return program;
}

void BM_RawGLFrame(benchmark::State& state)
{
    if (!BenchGlDevice(state)) return; // only for its window and context
    // Declared after the device check, so a context exists, and before any state is changed. Its
    // destructor runs when the function returns, after the deletions at the end, which themselves
    // reset bindings of the deleted objects to 0.
    BORROWED_CONTEXT borrowed;
    std::vector<VERTEX> quads = Quads();
    GLuint vbo, vao, fbo, color, depth, pipeline;
    glCreateBuffers(1, &vbo);
    // Storage flags of 0 make the buffer immutable: it can be neither mapped nor updated from the
    // CPU afterwards.
    glNamedBufferStorage(vbo, GLsizeiptr(quads.size() * sizeof(VERTEX)), quads.data(), 0);
    glCreateVertexArrays(1, &vao);
    glVertexArrayVertexBuffer(vao, 0, vbo, 0, sizeof(VERTEX));
    // The fields are location, component count, type, normalise and byte offset. GL_BGRA in place
    // of a count reads four bytes in blue, green, red, alpha order and requires normalised bytes;
    // 0xFF becomes 1.0. The locations must match the vertex shader's inputs.
    const std::array<std::tuple<GLuint, GLint, GLenum, GLboolean, GLuint>, 3> attributes = {
        {{0, 3, GL_FLOAT, GL_FALSE, 0},
         {2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 12},
         {3, 2, GL_FLOAT, GL_FALSE, 16}}};
    for (auto [location, size, type, normalise, offset] : attributes)
    {
        glEnableVertexArrayAttrib(vao, location);
        glVertexArrayAttribFormat(vao, location, size, type, normalise, offset);
        glVertexArrayAttribBinding(vao, location, 0);
    }
    std::array<GLuint, 2> textures;
    glCreateTextures(GL_TEXTURE_2D, 2, textures.data());
    for (int t = 0; t < 2; ++t)
    {
        std::vector<uint8_t> texels(8 * 8 * 4, t ? 0xFF : 0x80);
        glTextureStorage2D(textures[size_t(t)], 1, GL_RGBA8, 8, 8);
        glTextureSubImage2D(textures[size_t(t)], 0, 0, 0, 8, 8, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        glTextureParameteri(textures[size_t(t)], GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTextureParameteri(textures[size_t(t)], GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // The raw loop draws into its own framebuffer of back buffer size, leaving the window's
    // contents alone.
    glCreateRenderbuffers(1, &color);
    glNamedRenderbufferStorage(color, GL_RGBA8, BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT);
    glCreateRenderbuffers(1, &depth);
    glNamedRenderbufferStorage(depth, GL_DEPTH24_STENCIL8, BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT);
    glCreateFramebuffers(1, &fbo);
    glNamedFramebufferRenderbuffer(fbo, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glNamedFramebufferRenderbuffer(fbo, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    // The stages are linked separately, so the shader redeclares gl_PerVertex and both sides name
    // their shared variables by location: 0 for colour, 2 for texture coordinates.
    GLuint vs =
        Stage(GL_VERTEX_SHADER, "#version 450\n"
                                "out gl_PerVertex { vec4 gl_Position; };\n"
                                "layout(location = 0) in vec3 p; layout(location = 2) in vec4 c;\n"
                                "layout(location = 3) in vec2 t; uniform mat4 wvp;\n"
                                "layout(location = 0) out vec4 oc; layout(location = 2) out vec2 ot;\n"
                                "void main() { gl_Position = wvp * vec4(p, 1.0); oc = c; ot = t; }\n");
    GLuint fs = Stage(GL_FRAGMENT_SHADER, "#version 450\n"
                                          "layout(location = 0) in vec4 c; layout(location = 2) in vec2 t;\n"
                                          "layout(binding = 0) uniform sampler2D s;\n"
                                          "layout(location = 0) out vec4 o;\n"
                                          "void main() { o = texture(s, t) * c; }\n");
    GLint wvp = glGetUniformLocation(vs, "wvp");
    glCreateProgramPipelines(1, &pipeline);
    glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vs);
    glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, fs);
    glBindProgramPipeline(pipeline);
    glBindVertexArray(vao);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT);
    glEnable(GL_DEPTH_TEST);
    // All quads share z = 0.5, which is nearer than the cleared depth of 1.0, so they pass the
    // test.
    glDepthFunc(GL_LEQUAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    MATRIX projection = Projection();
    for (auto _ : state)
    {
        const float black[4] = {0, 0, 0, 0};
        glClearBufferfv(GL_COLOR, 0, black);
        glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
        for (int i = 0; i < DRAWS; ++i)
        {
            glBindTextureUnit(0, textures[size_t(i & 1)]);
            // World comes first because row vectors multiply from the left: a vertex is shifted in
            // pixels, then projected.
            MATRIX m = MatrixMultiply(World(i), projection);
            // GL_FALSE makes GL read the matrix's rows as columns, so the shader's wvp * vec4(p,
            // 1.0) equals the row-vector product. The value goes to vs directly, as the pipeline's
            // stages keep their own uniforms.
            glProgramUniformMatrix4fv(vs, wvp, 1, GL_FALSE, &m.m[0][0]);
            i & 2 ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
            glDrawArrays(GL_TRIANGLE_STRIP, i * 4, 4);
        }
        glFinish();
    }
    state.counters["draws"] = DRAWS;
    glDeleteProgramPipelines(1, &pipeline);
    glDeleteProgram(vs);
    glDeleteProgram(fs);
    glDeleteFramebuffers(1, &fbo);
    GLuint renderbuffers[] = {color, depth};
    glDeleteRenderbuffers(2, renderbuffers);
    glDeleteTextures(2, textures.data());
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
}
// The start-up cost of the game's fourteen shaders on the GL device: each compiled by the shader compiler
// program (started by the first iteration, as at the game's start) and linked as a GL program.
void BM_DeviceGameShaders(benchmark::State& state)
{
    DEVICE* device = BenchGlDevice(state);
    if (!device) return;
    // Source text paired with whether it is a vertex shader. The files are read before the loop,
    // so disk time stays out of the figures.
    std::vector<std::pair<std::string, bool>> sources;
    for (const char* file : {"li.vs", "te.ps", "ter.vs", "ter.ps", "ter1.ps", "ob.vs", "ob.ps", "ef.vs",
                             "ef.ps", "fi.vs", "fi.ps", "vi.ps", "Fo.ps", "mi.ps"})
    {
        std::ifstream in(std::string(VARDEK_SOURCE_DIR "/tools/mediagen/shaders/") + file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        sources.emplace_back(text.str(), std::string(file).ends_with(".vs"));
    }
    for (auto _ : state)
    {
        // Lives inside the iteration, so every round creates all shaders afresh, and releasing
        // them counts in the time.
        std::vector<std::unique_ptr<SHADER_OBJECT>> shaders;
        for (const auto& [source, isVertexShader] : sources)
        {
            std::string error;
            shaders.push_back(device->CreateShader(source, isVertexShader, error));
            // A failed shader marks the run as an error; the remaining sources of this iteration
            // are still tried.
            if (!shaders.back()) state.SkipWithError(error.c_str());
        }
        glFinish();
    }
    state.counters["shaders"] = double(sources.size());
}
} // namespace

// The fixed count of five spreads the first iteration's start of the compiler program over the
// same number of rounds in every run.
BENCHMARK(BM_DeviceGameShaders)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DeviceFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGLFrame)->Unit(benchmark::kMillisecond);
