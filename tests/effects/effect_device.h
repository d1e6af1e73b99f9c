// A headless device that records what the effects ask of it: every draw with the blending, depth-write,
// culling and shader state it was made under, and every lock of the particle buffer. Tests check the
// batches and that each pass puts the states back.
#pragma once

#include "forwarding_device.h"

#include <memory>
#include <vector>

class EFFECT_DEVICE : public FORWARDING_DEVICE
{
  public:
    struct DRAW
    {
        PRIMITIVE type;
        uint32_t startVertex; // for DrawPrimitive; 0 for an indexed draw
        uint32_t count;       // primitives
        uint32_t destBlend;   // DESTBLEND at the draw
        bool pointSprites;    // POINTSPRITEENABLE at the draw
        bool shaded;          // a vertex shader was bound
        TEXTURE* texture;     // stage 0 at the draw
    };
    std::vector<DRAW> draws;

    RESULT DrawPrimitive(PRIMITIVE t, uint32_t s, uint32_t n) override
    {
        Record(t, s, n);
        return inner->DrawPrimitive(t, s, n);
    }
    RESULT DrawIndexedPrimitive(PRIMITIVE t, int32_t b, uint32_t mi, uint32_t vc, uint32_t si,
                                uint32_t n) override
    {
        Record(t, 0, n);
        return inner->DrawIndexedPrimitive(t, b, mi, vc, si, n);
    }

  private:
    void Record(PRIMITIVE t, uint32_t s, uint32_t n)
    {
        draws.push_back({t, s, n, inner->GetRenderState(RENDER_STATE::DESTBLEND),
                         inner->GetRenderState(RENDER_STATE::POINTSPRITEENABLE) != 0,
                         inner->GetVertexShader() != nullptr, inner->GetTexture(0)});
    }
};

// A vertex buffer that records its locks and forwards them to a real one.
class RECORDING_BUFFER : public VERTEX_BUFFER
{
  public:
    struct LOCK_CALL
    {
        uint32_t offset, size, flags;
    };
    explicit RECORDING_BUFFER(std::unique_ptr<VERTEX_BUFFER> inner) : inner(std::move(inner)) {}
    uint32_t Size() const override { return inner->Size(); }
    void* Lock(uint32_t offset, uint32_t size, uint32_t flags) override
    {
        locks.push_back({offset, size, flags});
        return inner->Lock(offset, size, flags);
    }
    void Unlock() override { inner->Unlock(); }

    std::vector<LOCK_CALL> locks;
    std::unique_ptr<VERTEX_BUFFER> inner;
};
