// A headless device that also records what the mesh code asks of it: every material set, every texture
// bound to stage 0 and every indexed draw with the vertex buffer it draws from, in order.
#pragma once

#include "forwarding_device.h"

#include <vector>

class RECORDING_DEVICE : public FORWARDING_DEVICE
{
  public:
    struct DRAW
    {
        MATERIAL material; // the material set before the draw
        TEXTURE* texture;  // stage 0 at the draw
        uint32_t primitiveCount;
        VERTEX_BUFFER* stream; // the stream's buffer at the draw
    };
    std::vector<DRAW> draws;

    void SetMaterial(const MATERIAL& m) override
    {
        material = m;
        inner->SetMaterial(m);
    }
    void SetStreamSource(VERTEX_BUFFER* buffer, uint32_t offset, uint32_t stride) override
    {
        stream = buffer;
        inner->SetStreamSource(buffer, offset, stride);
    }
    RESULT DrawIndexedPrimitive(PRIMITIVE t, int32_t b, uint32_t mi, uint32_t vc, uint32_t si,
                                uint32_t n) override
    {
        draws.push_back({material, inner->GetTexture(0), n, stream});
        return inner->DrawIndexedPrimitive(t, b, mi, vc, si, n);
    }

  private:
    MATERIAL material;
    VERTEX_BUFFER* stream = nullptr;
};
