// The state half of a device, shared by both back ends: every transform, render, stage and sampler state,
// the bound textures, shaders, target and streams, kept exactly as the game set them, with the old device's
// starting values; plus the checks that keep a draw inside its buffers. A back end derives from
// STATE_DEVICE and adds resources and drawing.
#pragma once

#include "platform/cpu_device/cpu_resources.h"
#include "platform/device.h"

#include <array>

struct STREAM_SOURCE
{
    VERTEX_BUFFER* buffer = nullptr; // not owned; null: no stream
    uint32_t offset = 0;             // bytes from the buffer's start to vertex 0
    uint32_t stride = 0;             // bytes per vertex
};

struct DEVICE_STATE
{
    std::array<MATRIX, 3> transforms;                                 // by MATRIX_SLOT
    VIEWPORT viewport;                                                // of the current target
    MATERIAL material;                                                // for lit fixed-stage draws
    std::array<uint32_t, size_t(RENDER_STATE::COUNT)> renderStates{}; // by RENDER_STATE
    std::array<std::array<uint32_t, size_t(STAGE_STATE::COUNT)>, STAGE_COUNT> stageStates{};
    std::array<std::array<uint32_t, size_t(SAMPLER_STATE::COUNT)>, STAGE_COUNT> samplerStates{};
    std::array<TEXTURE*, STAGE_COUNT> textures{}; // not owned; null: none
    SHADER_OBJECT* vertexShader = nullptr;        // not owned; null: fixed stage
    SHADER_OBJECT* pixelShader = nullptr;         // not owned; null: fixed stage
    TEXTURE* renderTarget = nullptr;              // null: the back buffer
    uint32_t fvf = 0;                             // vertex format of the next draw
    STREAM_SOURCE stream;                         // the bound vertex buffer
    INDEX_BUFFER* indices = nullptr;              // not owned
    SKIN_OBJECT* skin = nullptr;                  // not owned; null: draws take the stream's vertices
    bool inScene = false;                         // between BeginScene and EndScene

    uint32_t Render(RENDER_STATE state) const { return renderStates[size_t(state)]; }
    float RenderFloat(RENDER_STATE state) const;
    uint32_t Stage(uint32_t stage, STAGE_STATE state) const { return stageStates[stage][size_t(state)]; }
    uint32_t Sampler(uint32_t sampler, SAMPLER_STATE state) const
    {
        return samplerStates[sampler][size_t(state)];
    }
};

// Vertices a primitive count takes; 0 for a count of 0.
uint32_t PrimitiveVertexCount(PRIMITIVE type, uint32_t primitiveCount);

class STATE_DEVICE : public DEVICE
{
  public:
    STATE_DEVICE(uint32_t backBufferWidth, uint32_t backBufferHeight);
    ~STATE_DEVICE() override;
    STATE_DEVICE(const STATE_DEVICE&) = delete;
    STATE_DEVICE& operator=(const STATE_DEVICE&) = delete;

    // Unbinds a resource that is being destroyed from every slot that holds it.
    virtual void Forget(const void* resource);

    DEVICE_CAPS GetCaps() const override;
    RESULT BeginScene() override;
    RESULT EndScene() override;

    void SetTransform(MATRIX_SLOT slot, const MATRIX& m) override;
    MATRIX GetTransform(MATRIX_SLOT slot) const override;
    void SetViewport(const VIEWPORT& viewport) override;
    VIEWPORT GetViewport() const override;
    void SetMaterial(const MATERIAL& material) override;
    void SetRenderState(RENDER_STATE state, uint32_t value) override;
    uint32_t GetRenderState(RENDER_STATE state) const override;
    void SetTextureStageState(uint32_t stage, STAGE_STATE state, uint32_t value) override;
    uint32_t GetTextureStageState(uint32_t stage, STAGE_STATE state) const override;
    void SetSamplerState(uint32_t sampler, SAMPLER_STATE state, uint32_t value) override;
    uint32_t GetSamplerState(uint32_t sampler, SAMPLER_STATE state) const override;
    void SetTexture(uint32_t stage, TEXTURE* texture) override;
    TEXTURE* GetTexture(uint32_t stage) const override;
    void SetVertexShader(SHADER_OBJECT* shader) override;
    void SetPixelShader(SHADER_OBJECT* shader) override;
    SHADER_OBJECT* GetVertexShader() const override { return state.vertexShader; }
    SHADER_OBJECT* GetPixelShader() const override { return state.pixelShader; }
    RESULT SetRenderTarget(TEXTURE* target) override;
    TEXTURE* GetRenderTarget() const override;
    void SetFVF(uint32_t fvf) override;
    void SetStreamSource(VERTEX_BUFFER* buffer, uint32_t offset, uint32_t stride) override;
    void SetIndices(INDEX_BUFFER* buffer) override;
    void SetSkin(SKIN_OBJECT* skin) override { state.skin = skin; }

    const DEVICE_STATE& State() const { return state; }
    uint32_t LiveResources() const override { return link->liveResources; }

  protected:
    // Size of the current target in pixels.
    uint32_t TargetWidth() const;
    uint32_t TargetHeight() const;
    // The rectangles a Clear touches: each given one (or the whole viewport) clipped to the viewport;
    // empty ones dropped.
    std::vector<RECT> ClearRects(uint32_t rectCount, const RECT* rects) const;
    // True when a DrawPrimitive of the stream stays inside the stream's buffer and the format is usable.
    bool CheckStreamDraw(PRIMITIVE type, uint32_t startVertex, uint32_t primitiveCount) const;
    // True when an indexed draw reads only indices inside the index buffer and vertices inside the stream.
    bool CheckIndexedDraw(PRIMITIVE type, int32_t baseVertex, uint32_t startIndex,
                          uint32_t primitiveCount) const;

    DEVICE_STATE state;
    DEVICE_LINK_PTR link = std::make_shared<DEVICE_LINK>(DEVICE_LINK{this}); // handed to every resource
    uint32_t backBufferWidth;                                                // pixels
    uint32_t backBufferHeight;                                               // pixels
};
