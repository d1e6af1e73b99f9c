#include "platform/gl/gl_skin.h"

#include "platform/gl/gl_device_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// One invocation per mesh vertex, made for one vertex format and bone count: WORDS words a vertex, the
// position at word POSITION, the normal at NORMAL − 1 (NORMAL 0: none), so that the copy and the field
// offsets unroll, and BONES matrices (at least one), which fill the palette's uniform block exactly. The
// palette is a uniform block rather than storage: on llvmpipe that makes the pass some three times faster.
// Words, not floats, are copied, so a colour whose bits read as a NaN passes unchanged. The game's
// matrices are row-major for row vectors; read as GLSL's column-major mat4 they are their own transpose,
// so M × v here is v × M there.
constexpr const char* SKIN_PROGRAM = R"(
layout(local_size_x = 64) in;
layout(std430, binding = 0) readonly buffer BindPose { uint bindPose[]; };
layout(std430, binding = 1) readonly buffer Ranges { uvec2 ranges[]; };
layout(std430, binding = 3) readonly buffer Influences { uvec2 influences[]; };
layout(std140, binding = 0) uniform Palette { mat4 bones[BONES]; };
layout(std430, binding = 5) writeonly buffer Skinned { uint skinned[]; };
uniform uint vertexCount;

vec3 Field(uint word)
{
    return uintBitsToFloat(uvec3(bindPose[word], bindPose[word + 1u], bindPose[word + 2u]));
}

void Store(uint word, vec3 value)
{
    uvec3 bits = floatBitsToUint(value);
    skinned[word] = bits.x;
    skinned[word + 1u] = bits.y;
    skinned[word + 2u] = bits.z;
}

void main()
{
    uint v = gl_GlobalInvocationID.x;
    if (v >= vertexCount) return;
    uint base = v * WORDS;
    uvec2 range = ranges[v];
    uint first = range.x, last = range.y;
    for (uint i = 0u; i < WORDS; ++i)
        if (first == last || (i - POSITION >= 3u && (NORMAL == 0u || i - (NORMAL - 1u) >= 3u)))
            skinned[base + i] = bindPose[base + i];
    if (first == last) return;
    mat4 blend = mat4(0.0);
    for (uint i = first; i < last; ++i)
        blend += uintBitsToFloat(influences[i].y) * bones[influences[i].x];
    Store(base + POSITION, (blend * vec4(Field(base + POSITION), 1.0)).xyz);
    if (NORMAL != 0u) Store(base + NORMAL - 1u, (blend * vec4(Field(base + NORMAL - 1u), 0.0)).xyz);
}
)";

constexpr GLsizeiptr PALETTE_RING_BYTES = 1 << 20; // 16,384 bone matrices
constexpr GLsizeiptr RESULT_RING_BYTES = 16 << 20; // some 400 units' vertices
constexpr GLuint WORKGROUP = 64;

GLintptr AlignUp(GLintptr value, GLintptr align)
{
    return (value + align - 1) / align * align;
}
} // namespace

bool DescribesSkin(const SKIN_DESCRIPTION& d)
{
    if (!d.vertices || d.vertexCount == 0 || d.stride == 0 || d.stride % 4 || d.position % 4) return false;
    if (d.vertexCount > 65535ull * WORKGROUP) return false; // the work groups one dispatch is sure to reach
    if (uint64_t(d.position) + 12 > d.stride) return false;
    if (d.normal >= 0 && (d.normal % 4 || uint64_t(d.normal) + 12 > d.stride)) return false;
    if (!d.sourceOf || !d.firstInfluence || d.weightedCount == 0) return false;
    for (uint32_t v = 0; v < d.vertexCount; ++v)
        if (d.sourceOf[v] >= d.weightedCount) return false;
    if (d.firstInfluence[0] != 0) return false;
    for (uint32_t w = 0; w < d.weightedCount; ++w)
        if (d.firstInfluence[w + 1] < d.firstInfluence[w]) return false;
    const uint32_t influences = d.firstInfluence[d.weightedCount];
    if (influences && !d.influences) return false;
    for (uint32_t i = 0; i < influences; ++i)
        if (d.influences[i].bone >= d.boneCount) return false;
    return true;
}

GL_SKINNER::~GL_SKINNER()
{
    for (auto& [format, variant] : programs)
        glDeleteProgram(variant.program);
    GLuint rings[] = {palettes, results};
    glDeleteBuffers(2, rings);
}

void GL_SKINNER::Open()
{
    GLint storage = 0, uniform = 0, block = 0;
    glGetIntegerv(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT, &storage);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &uniform);
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &block);
    align = std::max<GLintptr>({storage, uniform, 16});
    maxBones = uint32_t(std::max(block, 0) / 64);
    paletteSize = PALETTE_RING_BYTES, resultSize = RESULT_RING_BYTES;
    glCreateBuffers(1, &palettes);
    glNamedBufferData(palettes, paletteSize, nullptr, GL_STREAM_DRAW);
    glCreateBuffers(1, &results);
    glNamedBufferData(results, resultSize, nullptr, GL_STREAM_COPY);
}

const GL_SKINNER::PROGRAM* GL_SKINNER::Program(uint32_t stride, uint32_t position, int32_t normal,
                                               uint32_t bones)
{
    if (bones > maxBones) return nullptr;
    const FORMAT format{stride / 4, position / 4, normal >= 0 ? uint32_t(normal) / 4 + 1 : 0,
                        std::max(bones, 1u)};
    auto found = programs.find(format);
    if (found != programs.end()) return found->second.program ? &found->second : nullptr;
    char constants[200];
    std::snprintf(constants, sizeof constants,
                  "#version 450\nconst uint WORDS = %uu, POSITION = %uu, NORMAL = %uu;\n#define BONES %u\n",
                  format[0], format[1], format[2], format[3]);
    std::string error;
    PROGRAM& variant = programs[format];
    variant.program = LinkStage(GL_COMPUTE_SHADER, constants + std::string(SKIN_PROGRAM), error);
    if (!variant.program)
    {
        // Asked again for every skin of the format, so said once.
        std::fprintf(stderr, "GL: the skinning program did not link: %s\n", error.c_str());
        return nullptr;
    }
    variant.vertexCount = glGetUniformLocation(variant.program, "vertexCount");
    return &variant;
}

GLintptr GL_SKINNER::Take(GLuint ring, GLsizeiptr& size, GLintptr& cursor, GLsizeiptr bytes, GLintptr align,
                          bool& restarted)
{
    restarted = false;
    if (cursor + bytes <= size)
    {
        const GLintptr at = cursor;
        cursor = AlignUp(cursor + bytes, align);
        return at;
    }
    restarted = true;
    if (bytes > size)
    {
        size = AlignUp(std::max(bytes, size * 2), align);
        glNamedBufferData(ring, size, nullptr, GL_STREAM_DRAW);
    }
    else
        glInvalidateBufferData(ring);
    cursor = AlignUp(bytes, align);
    return 0;
}

SKIN_RESULT GL_SKINNER::Run(const SKIN_DATA& data, const MATRIX* bones)
{
    bool restarted = false;
    const GLsizeiptr paletteBytes = GLsizeiptr(std::max(data.boneCount, 1u)) * 64;
    const GLintptr palette = Take(palettes, paletteSize, paletteCursor, paletteBytes, align, restarted);
    if (data.boneCount) glNamedBufferSubData(palettes, palette, GLsizeiptr(data.boneCount) * 64, bones);
    const GLsizeiptr resultBytes = GLsizeiptr(data.vertexCount) * data.stride;
    SKIN_RESULT result;
    result.offset = Take(results, resultSize, resultCursor, resultBytes, align, restarted);
    if (restarted) ++generation;
    result.generation = generation;

    const PROGRAM* variant = Program(data.stride, data.position, data.normal, data.boneCount);
    glUseProgram(variant->program);
    if (lastData != data.buffer)
    {
        glBindBufferRange(GL_SHADER_STORAGE_BUFFER, 0, data.buffer, data.bindPose, data.bindPoseBytes);
        glBindBufferRange(GL_SHADER_STORAGE_BUFFER, 1, data.buffer, data.ranges, data.rangeBytes);
        glBindBufferRange(GL_SHADER_STORAGE_BUFFER, 3, data.buffer, data.influences, data.influenceBytes);
        glProgramUniform1ui(variant->program, variant->vertexCount, data.vertexCount);
        lastData = data.buffer;
    }
    glBindBufferRange(GL_UNIFORM_BUFFER, 0, palettes, palette, paletteBytes);
    glBindBufferRange(GL_SHADER_STORAGE_BUFFER, 5, results, result.offset, resultBytes);
    glDispatchCompute((data.vertexCount + WORKGROUP - 1) / WORKGROUP, 1, 1);
    // Draws bind no program of their own, only the pipeline, which a current program would override.
    glUseProgram(0);
    glMemoryBarrier(GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT);
    return result;
}

GPU_SKIN::GPU_SKIN(DEVICE_LINK_PTR link_, const SKIN_DESCRIPTION& d) : link(std::move(link_))
{
    CountResource(link);
    GLint alignment = 0;
    glGetIntegerv(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT, &alignment);
    const GLintptr align = std::max<GLintptr>(alignment, 16);
    // A stretch never binds empty, so each takes at least one word.
    auto bytes = [](uint64_t n) { return GLsizeiptr(std::max<uint64_t>(n, 4)); };
    data.vertexCount = d.vertexCount, data.stride = d.stride, data.position = d.position;
    data.normal = d.normal, data.boneCount = d.boneCount;
    data.bindPoseBytes = bytes(uint64_t(d.vertexCount) * d.stride);
    data.rangeBytes = bytes(uint64_t(d.vertexCount) * 8);
    const uint32_t influences = d.firstInfluence[d.weightedCount];
    data.influenceBytes = bytes(uint64_t(influences) * sizeof(SKIN_INFLUENCE));
    data.ranges = AlignUp(data.bindPoseBytes, align);
    data.influences = AlignUp(data.ranges + data.rangeBytes, align);
    std::vector<uint8_t> bytesOf(size_t(data.influences + data.influenceBytes), 0);
    std::memcpy(bytesOf.data(), d.vertices, size_t(d.vertexCount) * d.stride);
    // Each copy of a weighted vertex reads its influences where the weighted vertex's lie.
    for (uint32_t v = 0; v < d.vertexCount; ++v)
    {
        const uint32_t range[2] = {d.firstInfluence[d.sourceOf[v]], d.firstInfluence[d.sourceOf[v] + 1]};
        std::memcpy(bytesOf.data() + data.ranges + size_t(v) * 8, range, 8);
    }
    if (influences)
        std::memcpy(bytesOf.data() + data.influences, d.influences,
                    size_t(influences) * sizeof(SKIN_INFLUENCE));
    glCreateBuffers(1, &data.buffer);
    glNamedBufferStorage(data.buffer, GLsizeiptr(bytesOf.size()), bytesOf.data(), 0);
}

GPU_SKIN::~GPU_SKIN()
{
    if (GL_SKINNER* skinner = Skinner())
    {
        // GL may give the name to the next buffer made.
        skinner->Forget(data.buffer);
        glDeleteBuffers(1, &data.buffer);
    }
    ForgetResource(link, this);
}

GL_SKINNER* GPU_SKIN::Skinner() const
{
    return link->device ? static_cast<GL_DEVICE*>(link->device)->Skinner() : nullptr;
}

RESULT GPU_SKIN::Update(const MATRIX* bones)
{
    GL_SKINNER* skinner = Skinner();
    if (!skinner || (!bones && data.boneCount)) return RESULT_FAIL;
    last = skinner->Run(data, bones);
    return RESULT_OK;
}

bool GPU_SKIN::Source(GLuint& buffer, GLintptr& offset) const
{
    GL_SKINNER* skinner = Skinner();
    if (!skinner || !skinner->Holds(last)) return false;
    buffer = skinner->Results();
    offset = last.offset;
    return true;
}

bool GPU_SKIN::ReadVertices(std::vector<uint8_t>& vertices)
{
    GLuint buffer = 0;
    GLintptr offset = 0;
    if (!Source(buffer, offset)) return false;
    vertices.resize(size_t(Bytes()));
    glGetNamedBufferSubData(buffer, offset, GLsizeiptr(vertices.size()), vertices.data());
    return true;
}
