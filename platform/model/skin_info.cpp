#include "platform/model/skin_info.h"

#include <algorithm>
#include <cstring>

namespace
{
void StoreFloats(uint8_t* to, float x, float y, float z)
{
    std::memcpy(to, &x, sizeof x);
    std::memcpy(to + 4, &y, sizeof y);
    std::memcpy(to + 8, &z, sizeof z);
}

// Turns per-slot counts (slot i + 1 holding the count of slot i) into start offsets.
void Accumulate(std::vector<uint32_t>& first)
{
    for (size_t i = 1; i < first.size(); ++i)
        first[i] += first[i - 1];
}
} // namespace

std::unique_ptr<SKIN_INFO> SKIN_INFO::Create(uint32_t vertexCount, uint32_t fvf, std::vector<SKIN_BONE> bones,
                                             const std::vector<uint32_t>& sourceOf)
{
    std::unique_ptr<SKIN_INFO> skin(new SKIN_INFO);
    if (!DescribeFvf(fvf, skin->layout) || skin->layout.position < 0) return nullptr;
    if (!sourceOf.empty() && sourceOf.size() != vertexCount) return nullptr;
    const size_t weighted =
        sourceOf.empty() ? vertexCount : size_t(*std::max_element(sourceOf.begin(), sourceOf.end())) + 1;
    const auto source = [&](uint32_t v) { return sourceOf.empty() ? v : sourceOf[v]; };

    skin->firstCopy.assign(weighted + 1, 0);
    for (uint32_t v = 0; v < vertexCount; ++v)
        ++skin->firstCopy[source(v) + 1];
    Accumulate(skin->firstCopy);
    skin->copies.resize(vertexCount);
    std::vector<uint32_t> filled(skin->firstCopy.begin(), skin->firstCopy.end() - 1);
    for (uint32_t v = 0; v < vertexCount; ++v)
        skin->copies[filled[source(v)]++] = v;

    skin->firstInfluence.assign(weighted + 1, 0);
    for (const SKIN_BONE& bone : bones)
    {
        if (bone.vertices.size() != bone.weights.size()) return nullptr;
        for (uint32_t v : bone.vertices)
        {
            if (v >= weighted) return nullptr;
            ++skin->firstInfluence[v + 1];
        }
    }
    Accumulate(skin->firstInfluence);
    skin->influences.resize(skin->firstInfluence.back());
    filled.assign(skin->firstInfluence.begin(), skin->firstInfluence.end() - 1);
    for (uint32_t b = 0; b < bones.size(); ++b)
        for (size_t i = 0; i < bones[b].vertices.size(); ++i)
            skin->influences[filled[bones[b].vertices[i]]++] = {b, bones[b].weights[i]};

    skin->vertexCount = vertexCount;
    skin->bones = std::move(bones);
    return skin;
}

RESULT SKIN_INFO::UpdateSkinnedMesh(const MATRIX* boneTransforms, const void* source, void* destination) const
{
    if ((!boneTransforms && !bones.empty()) || !source || !destination) return RESULT_FAIL;
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(destination);
    std::memcpy(to, from, size_t(vertexCount) * layout.stride);
    const bool normals = layout.normal >= 0;

    for (size_t w = 0; w + 1 < firstInfluence.size(); ++w)
    {
        const uint32_t begin = firstInfluence[w], end = firstInfluence[w + 1];
        if (begin == end) continue;
        // Whole four-float rows, so that the compiler can blend a row in one vector operation.
        float blend[4][4] = {};
        for (uint32_t i = begin; i < end; ++i)
        {
            const MATRIX& m = boneTransforms[influences[i].bone];
            const float weight = influences[i].weight;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    blend[r][c] += weight * m[r][c];
        }
        for (uint32_t k = firstCopy[w]; k < firstCopy[w + 1]; ++k)
        {
            const size_t offset = size_t(copies[k]) * layout.stride;
            float p[3], n[3] = {}, position[4], normal[4];
            std::memcpy(p, from + offset + layout.position, sizeof p);
            if (normals) std::memcpy(n, from + offset + layout.normal, sizeof n);
            for (int c = 0; c < 4; ++c)
            {
                position[c] = p[0] * blend[0][c] + p[1] * blend[1][c] + p[2] * blend[2][c] + blend[3][c];
                normal[c] = n[0] * blend[0][c] + n[1] * blend[1][c] + n[2] * blend[2][c];
            }
            StoreFloats(to + offset + layout.position, position[0], position[1], position[2]);
            if (normals) StoreFloats(to + offset + layout.normal, normal[0], normal[1], normal[2]);
        }
    }
    return RESULT_OK;
}
