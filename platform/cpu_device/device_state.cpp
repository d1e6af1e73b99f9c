/*
 * Keeps the bound state that draws read, and decides whether a draw fits its buffers. Setters
 * write into one DEVICE_STATE, ignoring out-of-range slots, and the target's size, back buffer or
 * texture, limits viewports and through them clear rectangles. Bindings are raw pointers, so each
 * resource shares a DEVICE_LINK with the device: CountResource and ForgetResource keep the live
 * count there, and ForgetResource has the device drop its pointers to a dying resource. The two
 * Check methods work from the current stream, indices and vertex format, so those must be set
 * before a draw is checked.
 */
#include "platform/cpu_device/device_state.h"

#include <algorithm>
#include <cstring>

float DEVICE_STATE::RenderFloat(RENDER_STATE which) const
{
    // Copies the bits instead of converting the number, undoing FloatBits: 0x3F800000 comes back
    // as 1.0f.
    float value;
    uint32_t bits = Render(which);
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t PrimitiveVertexCount(PRIMITIVE type, uint32_t primitiveCount)
{
    // Without this early return a strip of no triangles would still count 2 vertices.
    if (primitiveCount == 0) return 0;
    switch (type)
    {
    case PRIMITIVE::POINTLIST:
        return primitiveCount;
    case PRIMITIVE::TRIANGLELIST:
        return primitiveCount * 3;
    case PRIMITIVE::TRIANGLESTRIP:
        // Each strip triangle after the first adds one vertex, so 4 triangles take 6.
        return primitiveCount + 2;
    }
    return 0;
}

STATE_DEVICE::STATE_DEVICE(uint32_t width, uint32_t height) : backBufferWidth(width), backBufferHeight(height)
{
    for (MATRIX& m : state.transforms)
        m = MatrixIdentity();
    state.viewport = {0, 0, width, height, 0.0f, 1.0f};
    // States not set below keep the zero their arrays start with, which means off for the bool
    // ones.
    auto set = [this](RENDER_STATE which, uint32_t value) { state.renderStates[size_t(which)] = value; };
    set(RENDER_STATE::LIGHTING, 1);
    set(RENDER_STATE::ZENABLE, 1);
    set(RENDER_STATE::ZWRITEENABLE, 1);
    set(RENDER_STATE::SRCBLEND, BLEND_ONE);
    set(RENDER_STATE::DESTBLEND, BLEND_ZERO);
    set(RENDER_STATE::CULLMODE, CULL_CCW);
    set(RENDER_STATE::POINTSIZE, FloatBits(1.0f));
    set(RENDER_STATE::POINTSCALE_A, FloatBits(1.0f));
    set(RENDER_STATE::POINTSCALE_B, FloatBits(0.0f));
    set(RENDER_STATE::POINTSCALE_C, FloatBits(0.0f));
    for (uint32_t stage = 0; stage < STAGE_COUNT; ++stage)
    {
        auto& s = state.stageStates[stage];
        s[size_t(STAGE_STATE::COLOROP)] = stage == 0 ? TOP_MODULATE : TOP_DISABLE;
        s[size_t(STAGE_STATE::ALPHAOP)] = stage == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        s[size_t(STAGE_STATE::COLORARG1)] = s[size_t(STAGE_STATE::ALPHAARG1)] = TA_TEXTURE;
        s[size_t(STAGE_STATE::COLORARG2)] = s[size_t(STAGE_STATE::ALPHAARG2)] = TA_CURRENT;
        auto& sampler = state.samplerStates[stage];
        sampler[size_t(SAMPLER_STATE::MAGFILTER)] = FILTER_POINT;
        sampler[size_t(SAMPLER_STATE::MINFILTER)] = FILTER_POINT;
        sampler[size_t(SAMPLER_STATE::MIPFILTER)] = FILTER_NONE;
        sampler[size_t(SAMPLER_STATE::ADDRESSU)] = ADDRESS_WRAP;
        sampler[size_t(SAMPLER_STATE::ADDRESSV)] = ADDRESS_WRAP;
    }
}

STATE_DEVICE::~STATE_DEVICE()
{
    // Resources may outlive the device and still hold the link. With the pointer cleared, their
    // later ForgetResource only lowers the count.
    link->device = nullptr;
}

void CountResource(const DEVICE_LINK_PTR& link)
{
    if (link) ++link->liveResources;
}

void ForgetResource(const DEVICE_LINK_PTR& link, const void* resource)
{
    if (!link) return;
    --link->liveResources;
    if (link->device) link->device->Forget(resource);
}

// Compares addresses only and does not look inside resource, which may already be partly
// destroyed.
void STATE_DEVICE::Forget(const void* resource)
{
    // The loop runs through all stages because one texture can be bound to several.
    for (TEXTURE*& texture : state.textures)
        if (texture == resource) texture = nullptr;
    // Going through SetRenderTarget also resets the viewport to the back buffer, so it does not
    // keep the lost target's size.
    if (state.renderTarget == resource) SetRenderTarget(nullptr);
    if (state.vertexShader == resource) state.vertexShader = nullptr;
    if (state.pixelShader == resource) state.pixelShader = nullptr;
    if (state.stream.buffer == resource) state.stream = {};
    if (state.indices == resource) state.indices = nullptr;
    if (state.skin == resource) state.skin = nullptr;
}

DEVICE_CAPS STATE_DEVICE::GetCaps() const
{
    return {SHADER_VERSION_2_0, SHADER_VERSION_2_0};
}

RESULT STATE_DEVICE::BeginScene()
{
    // A nested begin fails and leaves the open scene as it was.
    if (state.inScene) return RESULT_FAIL;
    state.inScene = true;
    return RESULT_OK;
}

RESULT STATE_DEVICE::EndScene()
{
    if (!state.inScene) return RESULT_FAIL;
    state.inScene = false;
    return RESULT_OK;
}

void STATE_DEVICE::SetTransform(MATRIX_SLOT slot, const MATRIX& m)
{
    state.transforms[size_t(slot)] = m;
}
MATRIX STATE_DEVICE::GetTransform(MATRIX_SLOT slot) const
{
    return state.transforms[size_t(slot)];
}

void STATE_DEVICE::SetViewport(const VIEWPORT& viewport)
{
    // A viewport reaching past the target is clipped to it, so clears and draws stay inside.
    VIEWPORT v = viewport;
    // The corner is clipped before the size, so the unsigned subtractions below cannot wrap. On an
    // 800-wide target, x 700 with width 200 becomes width 100, and x 900 becomes x 800 with width
    // 0.
    v.x = std::min(v.x, TargetWidth());
    v.y = std::min(v.y, TargetHeight());
    v.width = std::min(v.width, TargetWidth() - v.x);
    v.height = std::min(v.height, TargetHeight() - v.y);
    state.viewport = v;
}

VIEWPORT STATE_DEVICE::GetViewport() const
{
    return state.viewport;
}
void STATE_DEVICE::SetMaterial(const MATERIAL& material)
{
    state.material = material;
}

void STATE_DEVICE::SetRenderState(RENDER_STATE which, uint32_t value)
{
    // COUNT and anything past it are dropped here and read back as 0, so callers get no error for
    // an unknown state.
    if (which < RENDER_STATE::COUNT) state.renderStates[size_t(which)] = value;
}

uint32_t STATE_DEVICE::GetRenderState(RENDER_STATE which) const
{
    return which < RENDER_STATE::COUNT ? state.Render(which) : 0;
}

void STATE_DEVICE::SetTextureStageState(uint32_t stage, STAGE_STATE which, uint32_t value)
{
    if (stage < STAGE_COUNT && which < STAGE_STATE::COUNT) state.stageStates[stage][size_t(which)] = value;
}

uint32_t STATE_DEVICE::GetTextureStageState(uint32_t stage, STAGE_STATE which) const
{
    return stage < STAGE_COUNT && which < STAGE_STATE::COUNT ? state.Stage(stage, which) : 0;
}

uint32_t STATE_DEVICE::GetSamplerState(uint32_t sampler, SAMPLER_STATE which) const
{
    return sampler < STAGE_COUNT && which < SAMPLER_STATE::COUNT ? state.Sampler(sampler, which) : 0;
}

void STATE_DEVICE::SetSamplerState(uint32_t sampler, SAMPLER_STATE which, uint32_t value)
{
    if (sampler < STAGE_COUNT && which < SAMPLER_STATE::COUNT)
        state.samplerStates[sampler][size_t(which)] = value;
}

void STATE_DEVICE::SetTexture(uint32_t stage, TEXTURE* texture)
{
    if (stage < STAGE_COUNT) state.textures[stage] = texture;
}

TEXTURE* STATE_DEVICE::GetTexture(uint32_t stage) const
{
    return stage < STAGE_COUNT ? state.textures[stage] : nullptr;
}

void STATE_DEVICE::SetVertexShader(SHADER_OBJECT* shader)
{
    // A pixel shader passed here unbinds the slot just as null does, which leaves the fixed vertex
    // stage in use.
    state.vertexShader = shader && shader->IsVertexShader() ? shader : nullptr;
}

void STATE_DEVICE::SetPixelShader(SHADER_OBJECT* shader)
{
    state.pixelShader = shader && !shader->IsVertexShader() ? shader : nullptr;
}

RESULT STATE_DEVICE::SetRenderTarget(TEXTURE* target)
{
    // A refused texture leaves the previous target and viewport in place.
    if (target && target->Usage() != USAGE::RENDERTARGET) return RESULT_FAIL;
    // Must be stored before the viewport is built, since TargetWidth and TargetHeight read it.
    state.renderTarget = target;
    state.viewport = {0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
    return RESULT_OK;
}

TEXTURE* STATE_DEVICE::GetRenderTarget() const
{
    return state.renderTarget;
}
void STATE_DEVICE::SetFVF(uint32_t fvf)
{
    state.fvf = fvf;
}
void STATE_DEVICE::SetStreamSource(VERTEX_BUFFER* buffer, uint32_t offset, uint32_t stride)
{
    state.stream = {buffer, offset, stride};
}
void STATE_DEVICE::SetIndices(INDEX_BUFFER* buffer)
{
    state.indices = buffer;
}

uint32_t STATE_DEVICE::TargetWidth() const
{
    return state.renderTarget ? state.renderTarget->Width() : backBufferWidth;
}

uint32_t STATE_DEVICE::TargetHeight() const
{
    return state.renderTarget ? state.renderTarget->Height() : backBufferHeight;
}

std::vector<RECT> STATE_DEVICE::ClearRects(uint32_t rectCount, const RECT* rects) const
{
    const VIEWPORT& v = state.viewport;
    // Right and bottom are exclusive. The viewport is converted to signed because the given
    // rectangles may have negative edges.
    RECT whole{int32_t(v.x), int32_t(v.y), int32_t(v.x + v.width), int32_t(v.y + v.height)};
    std::vector<RECT> out;
    if (rectCount == 0 || !rects)
    {
        out.push_back(whole);
        return out;
    }
    for (uint32_t i = 0; i < rectCount; ++i)
    {
        // Intersects with the viewport: in one of 800 × 600, the rectangle (700, 500, 900, 700)
        // becomes (700, 500, 800, 600).
        RECT r{std::max(rects[i].left, whole.left), std::max(rects[i].top, whole.top),
               std::min(rects[i].right, whole.right), std::min(rects[i].bottom, whole.bottom)};
        // A rectangle wholly outside ends up with left >= right or top >= bottom. If all are
        // dropped the list is empty and means nothing to clear, unlike a call without rectangles.
        if (r.left < r.right && r.top < r.bottom) out.push_back(r);
    }
    return out;
}

bool STATE_DEVICE::CheckStreamDraw(PRIMITIVE type, uint32_t startVertex, uint32_t primitiveCount) const
{
    const STREAM_SOURCE& s = state.stream;
    // A stride longer than the format is accepted, the extra bytes being skipped; a shorter one
    // would make vertices overlap.
    if (!s.buffer || !FvfIsSupported(state.fvf) || s.stride < FvfStride(state.fvf)) return false;
    uint64_t count = PrimitiveVertexCount(type, primitiveCount);
    if (count == 0) return true;
    // The last vertex needs only its format's bytes, not a full stride. With offset 0, stride 20,
    // a 16-byte format, start 2 and 2 listed triangles, the last vertex is 7 and the end is 7 × 20
    // + 16 = 156.
    uint64_t end = uint64_t(s.offset) + (uint64_t(startVertex) + count - 1) * s.stride + FvfStride(state.fvf);
    return end <= s.buffer->Size();
}

bool STATE_DEVICE::CheckIndexedDraw(PRIMITIVE type, int32_t baseVertex, uint32_t startIndex,
                                    uint32_t primitiveCount) const
{
    const STREAM_SOURCE& s = state.stream;
    // The index contents are needed on the CPU, so a buffer of another class, like a null one,
    // makes the check fail.
    auto* indexBuffer = dynamic_cast<const CPU_INDEX_BUFFER*>(state.indices);
    if (!indexBuffer || !s.buffer || !FvfIsSupported(state.fvf) || s.stride < FvfStride(state.fvf))
        return false;
    uint64_t count = PrimitiveVertexCount(type, primitiveCount);
    // Indices take 2 bytes each: start 6 with 6 indices needs 24 bytes. This has to pass before
    // the scan below, which reads that same range.
    if ((uint64_t(startIndex) + count) * 2 > indexBuffer->Size()) return false;
    if (count == 0) return true;
    // Signed 64-bit sums let a negative baseVertex work as long as the lowest index makes up for
    // it: base -4 with lowest index 4 starts at vertex 0.
    auto fit = [&](uint16_t lowest, uint16_t highest)
    {
        int64_t first = int64_t(baseVertex) + lowest, last = int64_t(baseVertex) + highest;
        return first >= 0 &&
               int64_t(s.offset) + last * s.stride + FvfStride(state.fvf) <= int64_t(s.buffer->Size());
    };
    // Most draws' indices lie within what the whole buffer holds; only when that is not enough are the
    // draw's own indices scanned.
    uint16_t lowest, highest;
    indexBuffer->WholeIndexRange(lowest, highest);
    if (fit(lowest, highest)) return true;
    // The whole buffer's range may include indices this draw does not use, so failing with it is
    // not final; the draw's own range decides.
    IndexRange(indexBuffer->Bytes().data() + size_t(startIndex) * 2, count, lowest, highest);
    return fit(lowest, highest);
}
