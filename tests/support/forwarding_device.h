// A headless device behind a device interface that forwards every call to it. Test devices derive from it
// and override only the calls they record, so each one shows just what it watches.
#pragma once

#include "platform/device.h"
#include "platform/headless/headless_device.h"

#include <memory>
#include <string>
#include <vector>

class FORWARDING_DEVICE : public DEVICE
{
  public:
    std::unique_ptr<DEVICE> inner = CreateHeadlessDevice();

    std::unique_ptr<TEXTURE> CreateTexture(uint32_t w, uint32_t h, uint32_t l, USAGE u, FORMAT f) override
    {
        return inner->CreateTexture(w, h, l, u, f);
    }
    std::unique_ptr<VERTEX_BUFFER> CreateVertexBuffer(uint32_t b, USAGE u) override
    {
        return inner->CreateVertexBuffer(b, u);
    }
    std::unique_ptr<INDEX_BUFFER> CreateIndexBuffer(uint32_t b, USAGE u) override
    {
        return inner->CreateIndexBuffer(b, u);
    }
    std::unique_ptr<SHADER_OBJECT> CreateShader(const std::string& s, bool v, std::string& e) override
    {
        return inner->CreateShader(s, v, e);
    }
    DEVICE_CAPS GetCaps() const override { return inner->GetCaps(); }
    RESULT Clear(uint32_t n, const RECT* r, uint32_t f, COLOR c, float z, uint32_t s) override
    {
        return inner->Clear(n, r, f, c, z, s);
    }
    RESULT BeginScene() override { return inner->BeginScene(); }
    RESULT EndScene() override { return inner->EndScene(); }
    RESULT Present() override { return inner->Present(); }
    void SetTransform(MATRIX_SLOT s, const MATRIX& m) override { inner->SetTransform(s, m); }
    MATRIX GetTransform(MATRIX_SLOT s) const override { return inner->GetTransform(s); }
    void SetViewport(const VIEWPORT& v) override { inner->SetViewport(v); }
    VIEWPORT GetViewport() const override { return inner->GetViewport(); }
    void SetMaterial(const MATERIAL& m) override { inner->SetMaterial(m); }
    void SetRenderState(RENDER_STATE s, uint32_t v) override { inner->SetRenderState(s, v); }
    uint32_t GetRenderState(RENDER_STATE s) const override { return inner->GetRenderState(s); }
    void SetTextureStageState(uint32_t st, STAGE_STATE s, uint32_t v) override
    {
        inner->SetTextureStageState(st, s, v);
    }
    uint32_t GetTextureStageState(uint32_t st, STAGE_STATE s) const override
    {
        return inner->GetTextureStageState(st, s);
    }
    void SetSamplerState(uint32_t st, SAMPLER_STATE s, uint32_t v) override
    {
        inner->SetSamplerState(st, s, v);
    }
    uint32_t GetSamplerState(uint32_t st, SAMPLER_STATE s) const override
    {
        return inner->GetSamplerState(st, s);
    }
    void SetTexture(uint32_t s, TEXTURE* t) override { inner->SetTexture(s, t); }
    TEXTURE* GetTexture(uint32_t s) const override { return inner->GetTexture(s); }
    void SetVertexShader(SHADER_OBJECT* s) override { inner->SetVertexShader(s); }
    void SetPixelShader(SHADER_OBJECT* s) override { inner->SetPixelShader(s); }
    SHADER_OBJECT* GetVertexShader() const override { return inner->GetVertexShader(); }
    SHADER_OBJECT* GetPixelShader() const override { return inner->GetPixelShader(); }
    RESULT SetRenderTarget(TEXTURE* t) override { return inner->SetRenderTarget(t); }
    TEXTURE* GetRenderTarget() const override { return inner->GetRenderTarget(); }
    void SetFVF(uint32_t f) override { inner->SetFVF(f); }
    void SetStreamSource(VERTEX_BUFFER* b, uint32_t o, uint32_t s) override
    {
        inner->SetStreamSource(b, o, s);
    }
    void SetIndices(INDEX_BUFFER* b) override { inner->SetIndices(b); }
    RESULT DrawPrimitive(PRIMITIVE t, uint32_t s, uint32_t n) override
    {
        return inner->DrawPrimitive(t, s, n);
    }
    RESULT DrawIndexedPrimitive(PRIMITIVE t, int32_t b, uint32_t mi, uint32_t vc, uint32_t si,
                                uint32_t n) override
    {
        return inner->DrawIndexedPrimitive(t, b, mi, vc, si, n);
    }
    RESULT DrawPrimitiveUP(PRIMITIVE t, uint32_t n, const void* v, uint32_t stride) override
    {
        return inner->DrawPrimitiveUP(t, n, v, stride);
    }
    bool ReadPixels(TEXTURE* t, std::vector<COLOR>& p, uint32_t& w, uint32_t& h) override
    {
        return inner->ReadPixels(t, p, w, h);
    }
    bool IsHeadless() const override { return inner->IsHeadless(); }
    uint32_t LiveResources() const override { return inner->LiveResources(); }
};
