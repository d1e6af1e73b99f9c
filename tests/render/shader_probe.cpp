// Loads one shader through SHADER in a process of its own, so each case gets its own "trace.txt" (the
// probe opens it where it starts, as the game does) and the exit on a creation failure can be watched.
// Usage: shader_probe vs|ps <path> [--device-cannot-create | --no-device]
// Exit code 3 means Load returned and the program went on.
#include "core/trace_log.h"
#include "platform/cpu_device/device_state.h"
#include "platform/headless/headless_device.h"
#include "render/shader.h"

#include <cstring>

namespace
{
// Compiles like any device, then cannot make a program of the result.
class CANNOT_CREATE_DEVICE final : public STATE_DEVICE
{
  public:
    CANNOT_CREATE_DEVICE() : STATE_DEVICE(BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT) {}
    using STATE_DEVICE::CreateShader;
    std::unique_ptr<SHADER_OBJECT> CreateShader(const std::string& source, bool isVertexShader,
                                                std::string& error, SHADER_FAILURE& failure) override
    {
        auto shader = compiler->CreateShader(source, isVertexShader, error, failure);
        if (!shader) return nullptr;
        failure = SHADER_FAILURE::CREATE;
        return nullptr;
    }
    std::unique_ptr<SHADER_OBJECT> CreateShader(const std::string& s, bool v, std::string& e) override
    {
        SHADER_FAILURE failure;
        return CreateShader(s, v, e, failure);
    }
    std::unique_ptr<TEXTURE> CreateTexture(uint32_t, uint32_t, uint32_t, USAGE, FORMAT) override
    {
        return nullptr;
    }
    std::unique_ptr<VERTEX_BUFFER> CreateVertexBuffer(uint32_t, USAGE) override { return nullptr; }
    std::unique_ptr<INDEX_BUFFER> CreateIndexBuffer(uint32_t, USAGE) override { return nullptr; }
    RESULT Clear(uint32_t, const RECT*, uint32_t, COLOR, float, uint32_t) override { return RESULT_OK; }
    RESULT Present() override { return RESULT_OK; }
    RESULT DrawPrimitive(PRIMITIVE, uint32_t, uint32_t) override { return RESULT_OK; }
    RESULT DrawIndexedPrimitive(PRIMITIVE, int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override
    {
        return RESULT_OK;
    }
    RESULT DrawPrimitiveUP(PRIMITIVE, uint32_t, const void*, uint32_t) override { return RESULT_OK; }
    bool ReadPixels(TEXTURE*, std::vector<COLOR>&, uint32_t&, uint32_t&) override { return false; }
    bool IsHeadless() const override { return true; }

  private:
    std::unique_ptr<DEVICE> compiler = CreateHeadlessDevice();
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    TRACE_LOG::Open("trace.txt"); // where the game puts it
    bool vertex = std::strcmp(argv[1], "vs") == 0;
    const char* option = argc > 3 ? argv[3] : "";
    std::unique_ptr<DEVICE> device;
    if (std::strcmp(option, "--device-cannot-create") == 0)
        device = std::make_unique<CANNOT_CREATE_DEVICE>();
    else if (std::strcmp(option, "--no-device") != 0)
        device = CreateHeadlessDevice();
    SHADER shader;
    shader.Load(device.get(), argv[2], vertex);
    return 3;
}
