// In-place optimisation of TRIMESH: attribute sort with its table, and compaction of unused vertices.
#include "platform/utility/trimesh.h"

#include <algorithm>
#include <numeric>

RESULT TRIMESH::OptimizeInplace(uint32_t flags)
{
    if (flags & ~(MESHOPT_COMPACT | MESHOPT_ATTRSORT | MESHOPT_VERTEXCACHE)) return RESULT_FAIL;
    // Compaction would replace the device's copy that the open lock is writing.
    if (deviceWrite) return RESULT_FAIL;
    // A face that points past the vertices cannot be renumbered; leave such a mesh as it is.
    if (std::any_of(indices.begin(), indices.end(), [this](uint16_t i) { return i >= vertexCount; }))
        return RESULT_FAIL;

    if (flags & MESHOPT_ATTRSORT)
    {
        std::vector<uint32_t> order(faceCount);
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [this](uint32_t a, uint32_t b) { return attributes[a] < attributes[b]; });
        std::vector<uint16_t> sortedIndices(indices.size());
        std::vector<uint32_t> sortedAttributes(faceCount);
        for (uint32_t to = 0; to < faceCount; ++to)
        {
            uint32_t from = order[to];
            std::copy_n(&indices[from * 3], 3, &sortedIndices[to * 3]);
            sortedAttributes[to] = attributes[from];
        }
        indices.swap(sortedIndices);
        attributes.swap(sortedAttributes);
    }

    if (flags & MESHOPT_COMPACT)
    {
        CatchUpWithDevice();
        std::vector<uint32_t> newIndex(vertexCount, 0);
        for (uint16_t i : indices)
            newIndex[i] = 1;
        uint32_t used = 0;
        for (uint32_t& slot : newIndex)
            slot = slot ? used++ : UINT32_MAX;
        if (used < vertexCount)
        {
            std::vector<uint8_t> kept(size_t(used) * layout.stride);
            for (uint32_t from = 0; from < vertexCount; ++from)
                if (newIndex[from] != UINT32_MAX)
                    std::copy_n(&vertices[size_t(from) * layout.stride], layout.stride,
                                &kept[size_t(newIndex[from]) * layout.stride]);
            vertices.swap(kept);
            for (uint16_t& i : indices)
                i = static_cast<uint16_t>(newIndex[i]);
            vertexCount = used;
            deviceVertices.reset(); // its size changed
        }
    }

    if (flags & MESHOPT_ATTRSORT)
    {
        attributeTable.clear();
        for (uint32_t face = 0; face < faceCount; ++face)
        {
            if (attributeTable.empty() || attributeTable.back().attribId != attributes[face])
                attributeTable.push_back({attributes[face], face, 0, vertexCount, 0});
            ATTRIBUTE_RANGE& range = attributeTable.back();
            ++range.faceCount;
            for (int corner = 0; corner < 3; ++corner)
            {
                uint32_t index = indices[face * 3 + corner];
                uint32_t end = std::max(range.vertexStart + range.vertexCount, index + 1);
                range.vertexStart = std::min(range.vertexStart, index);
                range.vertexCount = end - range.vertexStart;
            }
        }
    }

    verticesChanged = indicesChanged = runsDirty = boundsDirty = true;
    return RESULT_OK;
}
