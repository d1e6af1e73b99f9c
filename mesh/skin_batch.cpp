#include "mesh/skin_batch.h"

#include <cstring>

std::unique_ptr<SKIN_BATCH> SKIN_BATCH::Create(TRIMESH& skinned, uint32_t materials)
{
    DEVICE* device = skinned.Device();
    if (!device) return nullptr;
    auto batch = std::unique_ptr<SKIN_BATCH>(new SKIN_BATCH);
    batch->device = device;
    batch->fvf = skinned.Fvf();
    batch->stride = skinned.BytesPerVertex();
    batch->vertexCount = skinned.VertexCount();
    batch->copies = 65536 / batch->vertexCount;

    std::vector<uint16_t> laid;
    const uint16_t* source = skinned.LockIndexBuffer(LOCK_READONLY);
    bool inside = true;
    for (const ATTRIBUTE_RANGE& range : skinned.AttributeTable())
    {
        // Faces whose material the file does not list are not drawn, as by the mesh itself.
        if (range.attribId >= materials) continue;
        const uint16_t* first = source + size_t(range.faceStart) * 3;
        const uint16_t* end = first + size_t(range.faceCount) * 3;
        for (const uint16_t* index = first; index != end; ++index)
            inside = inside && *index < batch->vertexCount;
        batch->parts.push_back({range.attribId, uint32_t(laid.size()), range.faceCount});
        for (uint32_t copy = 0; copy < batch->copies; ++copy)
            for (const uint16_t* index = first; index != end; ++index)
                laid.push_back(uint16_t(*index + copy * batch->vertexCount));
    }
    skinned.UnlockIndexBuffer();
    // A face reaching past the vertices would reach into the next copy: such a mesh draws itself, and
    // fails there as it should.
    if (!inside || laid.empty()) return nullptr;

    const auto indexBytes = uint32_t(laid.size() * sizeof(uint16_t));
    batch->indices = device->CreateIndexBuffer(indexBytes, USAGE::STATIC);
    batch->vertices =
        device->CreateVertexBuffer(batch->copies * batch->vertexCount * batch->stride, USAGE::DYNAMIC);
    if (!batch->indices || !batch->vertices) return nullptr;
    void* indices = batch->indices->Lock(0, 0, LOCK_NONE);
    if (!indices) return nullptr;
    std::memcpy(indices, laid.data(), indexBytes);
    batch->indices->Unlock();
    return batch;
}

void* SKIN_BATCH::BeginAdd()
{
    if (Full()) return nullptr;
    const uint32_t bytes = vertexCount * stride;
    // The first pose after a draw starts the buffer over; the later ones keep clear of what it holds.
    return vertices->Lock(added * bytes, bytes, added == 0 ? LOCK_DISCARD : LOCK_NOOVERWRITE);
}

void SKIN_BATCH::EndAdd()
{
    vertices->Unlock();
    ++added;
}

void SKIN_BATCH::Draw(const std::vector<MATERIAL>& materials,
                      const std::vector<std::unique_ptr<TEXTURE>>& textures)
{
    if (Empty()) return;
    device->SetFVF(fvf);
    device->SetStreamSource(vertices.get(), 0, stride);
    device->SetIndices(indices.get());
    for (const PART& part : parts)
    {
        device->SetMaterial(materials[part.attribId]);
        device->SetTexture(0, textures[part.attribId].get());
        device->DrawIndexedPrimitive(PRIMITIVE::TRIANGLELIST, 0, 0, added * vertexCount, part.firstIndex,
                                     added * part.faceCount);
    }
    added = 0;
}
