#include "platform/gl/gl_device_internal.h"
#include "platform/gl/gl_state_tables.h"

#include <algorithm>
#include <cstring>

namespace
{
void RowMajor(const MATRIX& m, std::array<float, 16>& out)
{
    std::memcpy(out.data(), m.m, sizeof m.m);
}
} // namespace

void GL_DEVICE::SetTransform(MATRIX_SLOT slot, const MATRIX& m)
{
    STATE_DEVICE::SetTransform(slot, m);
    transformsChanged = true;
}

VERTEX_ARRAY& GL_DEVICE::VertexArray(uint32_t fvf)
{
    auto found = vertexArrays.find(fvf);
    if (found != vertexArrays.end()) return found->second;
    VERTEX_ARRAY& array = vertexArrays[fvf];
    glCreateVertexArrays(1, &array.vao);
    // Attribute locations follow the shader compiler's semantic table: POSITION 0, NORMAL 1, COLOR0 2,
    // TEXCOORD0 3, TEXCOORD1 4.
    auto attribute = [&](GLuint location, GLint size, GLenum type, GLboolean normalise, GLuint offset)
    {
        glEnableVertexArrayAttrib(array.vao, location);
        glVertexArrayAttribFormat(array.vao, location, size, type, normalise, offset);
        glVertexArrayAttribBinding(array.vao, location, 0);
    };
    GLuint offset = 0;
    attribute(0, 3, GL_FLOAT, GL_FALSE, offset), offset += 12;
    if (fvf & FVF_NORMAL) attribute(1, 3, GL_FLOAT, GL_FALSE, offset), offset += 12;
    if (fvf & FVF_DIFFUSE) attribute(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offset), offset += 4;
    for (uint32_t set = 0; set < FvfTexCoordCount(fvf); ++set)
        attribute(3 + set, 2, GL_FLOAT, GL_FALSE, offset), offset += 8;
    return array;
}

GLuint GL_DEVICE::Sampler(uint32_t stage)
{
    std::array<uint32_t, 5> key;
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = state.samplerStates[stage][i];
    auto found = samplers.find(key);
    if (found != samplers.end()) return found->second;
    GLuint sampler;
    glCreateSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                        GLint(GlMagFilter(key[size_t(SAMPLER_STATE::MAGFILTER)])));
    glSamplerParameteri(
        sampler, GL_TEXTURE_MIN_FILTER,
        GLint(GlMinFilter(key[size_t(SAMPLER_STATE::MINFILTER)], key[size_t(SAMPLER_STATE::MIPFILTER)])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(GlAddress(key[size_t(SAMPLER_STATE::ADDRESSU)])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(GlAddress(key[size_t(SAMPLER_STATE::ADDRESSV)])));
    return samplers[key] = sampler;
}

void GL_DEVICE::ApplyPrograms(bool points)
{
    // A shader made by another device is treated as none.
    auto* vs = dynamic_cast<GPU_SHADER*>(state.vertexShader);
    auto* ps = dynamic_cast<GPU_SHADER*>(state.pixelShader);
    GLuint vertexProgram = 0, pixelProgram = 0;
    bool pointSize = true;
    if (vs)
    {
        vs->UploadRegisters();
        vertexProgram = vs->Program();
        pointSize = vs->WritesPointSize();
    }
    else
    {
        FIXED_VERTEX_KEY key;
        key.fvf = state.fvf;
        key.lighting = state.Render(RENDER_STATE::LIGHTING) != 0;
        key.pointScale = state.Render(RENDER_STATE::POINTSCALEENABLE) != 0;
        key.outputs = ps ? ps->Varyings() : FixedVaryings();
        if (FIXED_VERTEX_PROGRAM* program = fixedPrograms->Vertex(key))
        {
            if (transformsChanged)
            {
                MATRIX wv = MatrixMultiply(state.transforms[0], state.transforms[1]);
                RowMajor(wv, worldView);
                RowMajor(MatrixMultiply(wv, state.transforms[2]), wvp);
                transformsChanged = false;
            }
            FIXED_VERTEX_UNIFORMS u;
            u.wvp = wvp;
            u.worldView = worldView;
            const MATERIAL& m = state.material;
            COLOR ambient = state.Render(RENDER_STATE::AMBIENT);
            u.color = {std::clamp(m.emissive.r + m.ambient.r * Channel(ambient, 16), 0.0f, 1.0f),
                       std::clamp(m.emissive.g + m.ambient.g * Channel(ambient, 8), 0.0f, 1.0f),
                       std::clamp(m.emissive.b + m.ambient.b * Channel(ambient, 0), 0.0f, 1.0f),
                       std::clamp(m.diffuse.a, 0.0f, 1.0f)};
            u.point = {
                state.RenderFloat(RENDER_STATE::POINTSIZE), state.RenderFloat(RENDER_STATE::POINTSCALE_A),
                state.RenderFloat(RENDER_STATE::POINTSCALE_B), state.RenderFloat(RENDER_STATE::POINTSCALE_C)};
            u.viewportHeight = float(state.viewport.height);
            program->Upload(u);
            vertexProgram = program->program;
        }
    }
    if (ps)
    {
        ps->UploadRegisters();
        pixelProgram = ps->Program();
    }
    else
    {
        FIXED_PIXEL_KEY key;
        key.colorOp = state.Stage(0, STAGE_STATE::COLOROP);
        key.colorArg1 = state.Stage(0, STAGE_STATE::COLORARG1);
        key.colorArg2 = state.Stage(0, STAGE_STATE::COLORARG2);
        key.alphaOp = state.Stage(0, STAGE_STATE::ALPHAOP);
        key.alphaArg1 = state.Stage(0, STAGE_STATE::ALPHAARG1);
        key.alphaArg2 = state.Stage(0, STAGE_STATE::ALPHAARG2);
        key.hasTexture = dynamic_cast<GPU_TEXTURE*>(state.textures[0]) != nullptr;
        // Point sprites change only points; other primitives keep their texture coordinates.
        key.pointSprite = points && state.Render(RENDER_STATE::POINTSPRITEENABLE) != 0;
        key.inputs = vs ? vs->Varyings() : FixedVaryings();
        pixelProgram = fixedPrograms->Pixel(key);
    }
    if (vertexProgram != applied.vertexProgram)
    {
        glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vertexProgram);
        applied.vertexProgram = vertexProgram;
    }
    if (pixelProgram != applied.pixelProgram)
    {
        glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, pixelProgram);
        applied.pixelProgram = pixelProgram;
    }
    if (int(pointSize) != applied.programPointSize)
    {
        pointSize ? glEnable(GL_PROGRAM_POINT_SIZE) : glDisable(GL_PROGRAM_POINT_SIZE);
        applied.programPointSize = pointSize;
    }
    float size = std::clamp(state.RenderFloat(RENDER_STATE::POINTSIZE), 1.0f, 256.0f);
    if (!pointSize && size != applied.pointSize)
    {
        glPointSize(size);
        applied.pointSize = size;
    }
}

void GL_DEVICE::ApplyTextures()
{
    auto* target = dynamic_cast<GPU_TEXTURE*>(state.renderTarget);
    for (uint32_t stage = 0; stage < STAGE_COUNT; ++stage)
    {
        auto* texture = dynamic_cast<GPU_TEXTURE*>(state.textures[stage]);
        GLuint name = texture ? texture->Name() : 0;
        if (texture && texture == target)
        {
            // The stage reads the texture being drawn into (the visited fog pass): give it a copy of the
            // target's contents from before the draw, which GL cannot sample and write at once.
            if (!feedbackCopy || feedbackWidth != target->Width() || feedbackHeight != target->Height())
            {
                if (feedbackCopy) glDeleteTextures(1, &feedbackCopy);
                glCreateTextures(GL_TEXTURE_2D, 1, &feedbackCopy);
                feedbackWidth = target->Width(), feedbackHeight = target->Height();
                glTextureStorage2D(feedbackCopy, 1, GL_RGBA8, GLsizei(feedbackWidth),
                                   GLsizei(feedbackHeight));
            }
            glCopyImageSubData(name, GL_TEXTURE_2D, 0, 0, 0, 0, feedbackCopy, GL_TEXTURE_2D, 0, 0, 0, 0,
                               GLsizei(feedbackWidth), GLsizei(feedbackHeight), 1);
            name = feedbackCopy;
        }
        if (name != applied.textures[stage])
        {
            glBindTextureUnit(stage, name);
            applied.textures[stage] = name;
        }
        if (!name) continue;
        GLuint sampler = Sampler(stage);
        if (sampler != applied.samplers[stage])
        {
            glBindSampler(stage, sampler);
            applied.samplers[stage] = sampler;
        }
    }
}

void GL_DEVICE::ApplyRasterState()
{
    auto toggle = [](GLenum capability, int wanted, int& current)
    {
        if (wanted == current) return;
        wanted ? glEnable(capability) : glDisable(capability);
        current = wanted;
    };
    toggle(GL_BLEND, state.Render(RENDER_STATE::ALPHABLENDENABLE) != 0, applied.blend);
    GLenum src = GlBlend(state.Render(RENDER_STATE::SRCBLEND)),
           dst = GlBlend(state.Render(RENDER_STATE::DESTBLEND));
    if (applied.blend && (src != applied.srcBlend || dst != applied.dstBlend))
    {
        glBlendFunc(src, dst);
        applied.srcBlend = src, applied.dstBlend = dst;
    }
    toggle(GL_DEPTH_TEST, state.Render(RENDER_STATE::ZENABLE) != 0, applied.depthTest);
    int mask = state.Render(RENDER_STATE::ZWRITEENABLE) != 0;
    if (mask != applied.depthMask)
    {
        glDepthMask(mask ? GL_TRUE : GL_FALSE);
        applied.depthMask = mask;
    }
    uint32_t cull = state.Render(RENDER_STATE::CULLMODE);
    toggle(GL_CULL_FACE, cull == CULL_CW || cull == CULL_CCW, applied.cull);
    GLenum face = cull == CULL_CCW ? CULL_FACE_OF_CCW : (CULL_FACE_OF_CCW == GL_BACK ? GL_FRONT : GL_BACK);
    if (applied.cull && face != applied.cullFace)
    {
        glCullFace(face);
        applied.cullFace = face;
    }
    const VIEWPORT& v = state.viewport;
    if (!(v == applied.viewport))
    {
        glViewport(GLint(v.x), GLint(v.y), GLsizei(v.width), GLsizei(v.height));
        glDepthRangef(v.minZ, v.maxZ);
        applied.viewport = v;
    }
}

void GL_DEVICE::VertexSource(const GPU_VERTEX_BUFFER& buffer, GLuint& name, GLintptr& offset) const
{
    name = buffer.Name();
    offset = GLintptr(state.stream.offset);
    auto* skin = dynamic_cast<GPU_SKIN*>(state.skin);
    GLuint skinned = 0;
    GLintptr skinnedOffset = 0;
    if (!skin || skin->Bytes() != buffer.Size() || !skin->Source(skinned, skinnedOffset)) return;
    name = skinned;
    offset += skinnedOffset;
}

bool GL_DEVICE::PrepareDraw(PRIMITIVE type, GLuint buffer, GLintptr offset, GLsizei stride, GLuint elements)
{
    BindFramebuffer(state.renderTarget ? targetFramebuffer : backFramebuffer);
    ApplyPrograms(type == PRIMITIVE::POINTLIST);
    if (!applied.vertexProgram || !applied.pixelProgram) return false;
    VERTEX_ARRAY& array = VertexArray(state.fvf);
    if (array.vao != applied.vao)
    {
        glBindVertexArray(array.vao);
        applied.vao = array.vao;
    }
    if (array.buffer != buffer || array.offset != offset || array.stride != stride)
    {
        glVertexArrayVertexBuffer(array.vao, 0, buffer, offset, stride);
        array.buffer = buffer, array.offset = offset, array.stride = stride;
    }
    if (elements && array.elements != elements)
    {
        glVertexArrayElementBuffer(array.vao, elements);
        array.elements = elements;
    }
    ApplyTextures();
    ApplyRasterState();
    scenePending = true;
    return true;
}

RESULT GL_DEVICE::DrawPrimitive(PRIMITIVE type, uint32_t startVertex, uint32_t primitiveCount)
{
    if (!CheckStreamDraw(type, startVertex, primitiveCount)) return RESULT_FAIL;
    auto* buffer = dynamic_cast<GPU_VERTEX_BUFFER*>(state.stream.buffer);
    if (!buffer) return RESULT_FAIL;
    if (primitiveCount == 0) return RESULT_OK;
    GLuint name;
    GLintptr offset;
    VertexSource(*buffer, name, offset);
    if (!PrepareDraw(type, name, offset, GLsizei(state.stream.stride), 0)) return RESULT_FAIL;
    glDrawArrays(GlPrimitive(type), GLint(startVertex), GLsizei(PrimitiveVertexCount(type, primitiveCount)));
    return RESULT_OK;
}

RESULT GL_DEVICE::DrawIndexedPrimitive(PRIMITIVE type, int32_t baseVertex, uint32_t, uint32_t,
                                       uint32_t startIndex, uint32_t primitiveCount)
{
    if (!CheckIndexedDraw(type, baseVertex, startIndex, primitiveCount)) return RESULT_FAIL;
    auto* buffer = dynamic_cast<GPU_VERTEX_BUFFER*>(state.stream.buffer);
    auto* indices = dynamic_cast<GPU_INDEX_BUFFER*>(state.indices);
    if (!buffer || !indices) return RESULT_FAIL;
    if (primitiveCount == 0) return RESULT_OK;
    GLuint name;
    GLintptr offset;
    VertexSource(*buffer, name, offset);
    if (!PrepareDraw(type, name, offset, GLsizei(state.stream.stride), indices->Name())) return RESULT_FAIL;
    glDrawElementsBaseVertex(GlPrimitive(type), GLsizei(PrimitiveVertexCount(type, primitiveCount)),
                             GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(uintptr_t(startIndex) * 2),
                             baseVertex);
    return RESULT_OK;
}

RESULT GL_DEVICE::DrawPrimitiveUP(PRIMITIVE type, uint32_t primitiveCount, const void* vertices,
                                  uint32_t stride)
{
    bool usable = vertices && FvfIsSupported(state.fvf) && stride >= FvfStride(state.fvf);
    state.stream = {}; // as the old device did: drawing from caller memory leaves no stream bound
    if (!usable) return RESULT_FAIL;
    auto bytes = GLsizeiptr(PrimitiveVertexCount(type, primitiveCount)) * stride;
    if (bytes == 0) return RESULT_OK;
    if (bytes > streamSize)
    {
        streamSize = std::max(bytes, streamSize * 2);
        glNamedBufferData(stream, streamSize, nullptr, GL_STREAM_DRAW);
        streamCursor = 0;
    }
    if (streamCursor + bytes > streamSize)
    {
        glInvalidateBufferData(stream);
        streamCursor = 0;
    }
    glNamedBufferSubData(stream, streamCursor, bytes, vertices);
    if (!PrepareDraw(type, stream, streamCursor, GLsizei(stride), 0)) return RESULT_FAIL;
    glDrawArrays(GlPrimitive(type), 0, GLsizei(PrimitiveVertexCount(type, primitiveCount)));
    streamCursor += (bytes + 255) & ~GLsizeiptr(255);
    return RESULT_OK;
}
