#include "platform/headless/headless_device.h"

#include "platform/cpu_device/device_shader.h"
#include "platform/cpu_device/device_state.h"

namespace
{
class HEADLESS_DEVICE final : public STATE_DEVICE
{
  public:
    HEADLESS_DEVICE() : STATE_DEVICE(BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT) {}
    using STATE_DEVICE::CreateShader; // the overload that tells failures apart: here only COMPILE happens

    std::unique_ptr<TEXTURE> CreateTexture(uint32_t width, uint32_t height, uint32_t levels, USAGE usage,
                                           FORMAT format) override
    {
        if (!ResolveTextureDescription(width, height, levels, usage, format)) return nullptr;
        return std::make_unique<CPU_TEXTURE>(link, width, height, levels, usage, format);
    }

    std::unique_ptr<VERTEX_BUFFER> CreateVertexBuffer(uint32_t bytes, USAGE usage) override
    {
        if (bytes == 0 || usage == USAGE::RENDERTARGET) return nullptr;
        return std::make_unique<CPU_VERTEX_BUFFER>(link, bytes);
    }

    std::unique_ptr<INDEX_BUFFER> CreateIndexBuffer(uint32_t bytes, USAGE usage) override
    {
        if (bytes == 0 || usage == USAGE::RENDERTARGET) return nullptr;
        return std::make_unique<CPU_INDEX_BUFFER>(link, bytes);
    }

    std::unique_ptr<SHADER_OBJECT> CreateShader(const std::string& source, bool isVertexShader,
                                                std::string& error) override
    {
        DEVICE_SHADER_CODE code;
        if (!CompileDeviceShader(source, isVertexShader, code, error)) return nullptr;
        return std::make_unique<CPU_SHADER>(link, isVertexShader, std::move(code.constants),
                                            code.registerCount);
    }

    RESULT Clear(uint32_t, const RECT*, uint32_t, COLOR, float, uint32_t) override { return RESULT_OK; }
    RESULT Present() override { return RESULT_OK; }

    RESULT DrawPrimitive(PRIMITIVE type, uint32_t startVertex, uint32_t primitiveCount) override
    {
        return CheckStreamDraw(type, startVertex, primitiveCount) ? RESULT_OK : RESULT_FAIL;
    }

    RESULT DrawIndexedPrimitive(PRIMITIVE type, int32_t baseVertex, uint32_t, uint32_t, uint32_t startIndex,
                                uint32_t primitiveCount) override
    {
        return CheckIndexedDraw(type, baseVertex, startIndex, primitiveCount) ? RESULT_OK : RESULT_FAIL;
    }

    RESULT DrawPrimitiveUP(PRIMITIVE, uint32_t, const void* vertices, uint32_t stride) override
    {
        bool usable = vertices && FvfIsSupported(state.fvf) && stride >= FvfStride(state.fvf);
        state.stream = {}; // as on screen: drawing from caller memory leaves no stream bound
        return usable ? RESULT_OK : RESULT_FAIL;
    }

    bool ReadPixels(TEXTURE*, std::vector<COLOR>&, uint32_t&, uint32_t&) override { return false; }
    bool IsHeadless() const override { return true; }
};
} // namespace

std::unique_ptr<DEVICE> CreateHeadlessDevice()
{
    return std::make_unique<HEADLESS_DEVICE>();
}
