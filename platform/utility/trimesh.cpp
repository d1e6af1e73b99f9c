#include "platform/utility/trimesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

std::unique_ptr<TRIMESH> TRIMESH::Create(uint32_t faceCount, uint32_t vertexCount, uint32_t /*options*/,
                                         uint32_t fvf, DEVICE* device)
{
    VERTEX_LAYOUT layout;
    if (!DescribeFvf(fvf, layout) || layout.position < 0) return nullptr;
    if (faceCount == 0 || vertexCount == 0 || vertexCount > 65535) return nullptr;
    if (faceCount > (1u << 26)) return nullptr; // keeps 3 × faces × 2 bytes far from overflow

    std::unique_ptr<TRIMESH> mesh(new TRIMESH);
    mesh->faceCount = faceCount;
    mesh->vertexCount = vertexCount;
    mesh->fvf = fvf;
    mesh->layout = layout;
    mesh->device = device;
    mesh->vertices.assign(size_t(vertexCount) * layout.stride, 0);
    mesh->indices.assign(size_t(faceCount) * 3, 0);
    mesh->attributes.assign(faceCount, 0);
    return mesh;
}

void* TRIMESH::LockVertexBuffer(uint32_t lockFlags)
{
    if (deviceWrite) return deviceWrite;
    if ((lockFlags & LOCK_DISCARD) && !(lockFlags & LOCK_READONLY) && Upload())
        if ((deviceWrite = deviceVertices->Lock(0, 0, LOCK_DISCARD)))
        {
            deviceNewer = boundsDirty = true;
            return deviceWrite;
        }
    CatchUpWithDevice();
    if (!(lockFlags & LOCK_READONLY)) verticesChanged = boundsDirty = true;
    return vertices.data();
}

void TRIMESH::UnlockVertexBuffer()
{
    if (!deviceWrite) return;
    deviceWrite = nullptr;
    deviceVertices->Unlock();
}

void TRIMESH::CatchUpWithDevice() const
{
    if (!deviceNewer || deviceWrite) return;
    const void* bytes = deviceVertices->Lock(0, 0, LOCK_READONLY);
    if (!bytes) return;
    std::memcpy(vertices.data(), bytes, vertices.size());
    deviceVertices->Unlock();
    deviceNewer = false;
}

uint16_t* TRIMESH::LockIndexBuffer(uint32_t lockFlags)
{
    if (!(lockFlags & LOCK_READONLY)) indicesChanged = runsDirty = true;
    return indices.data();
}

void TRIMESH::UnlockIndexBuffer() {}

uint32_t* TRIMESH::LockAttributeBuffer(uint32_t lockFlags)
{
    if (!(lockFlags & LOCK_READONLY)) runsDirty = true;
    return attributes.data();
}

void TRIMESH::UnlockAttributeBuffer() {}

VECTOR3 TRIMESH::Position(uint32_t vertex) const
{
    CatchUpWithDevice();
    VECTOR3 p;
    std::memcpy(&p.x, vertices.data() + size_t(vertex) * layout.stride + layout.position, 12);
    return p;
}

void TRIMESH::RebuildRuns()
{
    runs.clear();
    for (uint32_t face = 0; face < faceCount; ++face)
    {
        if (runs.empty() || runs.back().attribId != attributes[face])
        {
            FACE_RUN run;
            run.attribId = attributes[face];
            run.faceStart = face;
            run.minIndex = vertexCount;
            runs.push_back(run);
        }
        FACE_RUN& run = runs.back();
        ++run.faceCount;
        for (int corner = 0; corner < 3; ++corner)
        {
            uint32_t index = indices[face * 3 + corner];
            if (index >= vertexCount) run.valid = false;
            run.minIndex = std::min(run.minIndex, index);
            run.maxIndex = std::max(run.maxIndex, index);
        }
    }
    runsDirty = false;
}

bool TRIMESH::Upload()
{
    if (!device) return false;
    if (!deviceVertices)
        deviceVertices = device->CreateVertexBuffer(uint32_t(vertices.size()), USAGE::STATIC);
    if (!deviceIndices)
        deviceIndices = device->CreateIndexBuffer(uint32_t(indices.size() * 2), USAGE::STATIC);
    if (!deviceVertices || !deviceIndices) return false;
    auto copy = [](auto& buffer, const void* data, size_t bytes)
    {
        void* target = buffer->Lock(0, 0, LOCK_DISCARD);
        if (!target) return false;
        std::memcpy(target, data, bytes);
        buffer->Unlock();
        return true;
    };
    if (verticesChanged && !copy(deviceVertices, vertices.data(), vertices.size())) return false;
    verticesChanged = false;
    if (indicesChanged && !copy(deviceIndices, indices.data(), indices.size() * 2)) return false;
    indicesChanged = false;
    return true;
}

RESULT TRIMESH::DrawSubset(uint32_t attribId)
{
    if (runsDirty) RebuildRuns();
    bool any = false;
    for (const FACE_RUN& run : runs)
    {
        if (run.attribId != attribId) continue;
        if (!run.valid) return RESULT_FAIL;
        any = true;
    }
    if (!any) return RESULT_OK;
    if (!Upload()) return RESULT_FAIL;

    device->SetFVF(fvf);
    device->SetStreamSource(deviceVertices.get(), 0, layout.stride);
    device->SetIndices(deviceIndices.get());
    RESULT result = RESULT_OK;
    for (const FACE_RUN& run : runs)
    {
        if (run.attribId != attribId) continue;
        RESULT drawn =
            device->DrawIndexedPrimitive(PRIMITIVE::TRIANGLELIST, 0, run.minIndex,
                                         run.maxIndex - run.minIndex + 1, run.faceStart * 3, run.faceCount);
        if (drawn != RESULT_OK) result = drawn;
    }
    return result;
}

std::unique_ptr<TRIMESH> TRIMESH::CloneMeshFvf(uint32_t cloneOptions, uint32_t cloneFvf,
                                               DEVICE* cloneDevice) const
{
    std::unique_ptr<TRIMESH> clone = Create(faceCount, vertexCount, cloneOptions, cloneFvf, cloneDevice);
    if (!clone) return nullptr;
    CatchUpWithDevice();
    clone->indices = indices;
    clone->attributes = attributes;
    clone->attributeTable = attributeTable;

    const VERTEX_LAYOUT& to = clone->layout;
    auto copyField = [&](int32_t fromOffset, int32_t toOffset, uint32_t bytes)
    {
        if (fromOffset < 0 || toOffset < 0) return;
        for (uint32_t i = 0; i < vertexCount; ++i)
            std::memcpy(clone->vertices.data() + size_t(i) * to.stride + toOffset,
                        vertices.data() + size_t(i) * layout.stride + fromOffset, bytes);
    };
    copyField(layout.position, to.position, 12);
    copyField(layout.normal, to.normal, 12);
    copyField(layout.diffuse, to.diffuse, 4);
    copyField(layout.texCoord, to.texCoord, 8 * std::min(layout.texCoordSets, to.texCoordSets));
    return clone;
}

void TRIMESH::RefreshBounds() const
{
    boundsMin = boundsMax = Position(0);
    for (uint32_t i = 1; i < vertexCount; ++i)
    {
        VECTOR3 p = Position(i);
        boundsMin = {std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y), std::min(boundsMin.z, p.z)};
        boundsMax = {std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y), std::max(boundsMax.z, p.z)};
    }
    // Grown a little, so that a ray grazing an edge, which the triangle test may still count as a hit
    // after rounding, is never turned away by the box.
    VECTOR3 extent = boundsMax - boundsMin;
    float margin = 1e-4f * std::max({extent.x, extent.y, extent.z, std::fabs(boundsMin.x),
                                     std::fabs(boundsMin.y), std::fabs(boundsMin.z), std::fabs(boundsMax.x),
                                     std::fabs(boundsMax.y), std::fabs(boundsMax.z), 1.0f});
    boundsMin -= VECTOR3(margin, margin, margin);
    boundsMax += VECTOR3(margin, margin, margin);
    boundsDirty = false;
}

bool TRIMESH::Intersect(const VECTOR3& origin, const VECTOR3& direction, MESH_HIT& hit) const
{
    if (boundsDirty) RefreshBounds();
    // Every face lies inside the box of all vertices, so a ray that misses the box misses them all.
    // A box with NaN in it fails no comparison here and falls through to the face tests.
    if (!BoxBoundProbe(boundsMin, boundsMax, origin, direction)) return false;

    bool found = false;
    for (uint32_t face = 0; face < faceCount; ++face)
    {
        const uint16_t* corner = &indices[face * 3];
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) continue;
        float u, v, distance;
        if (!IntersectTri(Position(corner[0]), Position(corner[1]), Position(corner[2]), origin, direction, u,
                          v, distance))
            continue;
        if (found && !(distance < hit.distance)) continue;
        hit = {face, u, v, distance};
        found = true;
    }
    return found;
}
