#include "platform/model/skin_info.h"

#include "platform/model/skinning_vector.h"

#include <cstring>

namespace
{
void StoreFloats(uint8_t* to, float x, float y, float z)
{
    std::memcpy(to, &x, sizeof x);
    std::memcpy(to + 4, &y, sizeof y);
    std::memcpy(to + 8, &z, sizeof z);
}
} // namespace

bool SkinningAvailable(SKINNING way)
{
    if (way == SKINNING::PLAIN) return true;
#if defined(__x86_64__) || defined(__i386__)
    static const bool vector = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return vector;
#else
    return false;
#endif
}

SKINNING FastestSkinning()
{
    return SkinningAvailable(SKINNING::VECTOR) ? SKINNING::VECTOR : SKINNING::PLAIN;
}

std::unique_ptr<SKIN_INFO> SKIN_INFO::Create(uint32_t vertexCount, uint32_t fvf, std::vector<SKIN_BONE> bones)
{
    std::unique_ptr<SKIN_INFO> skin(new SKIN_INFO);
    if (!DescribeFvf(fvf, skin->layout) || skin->layout.position < 0) return nullptr;
    skin->firstInfluence.assign(size_t(vertexCount) + 1, 0);
    for (const SKIN_BONE& bone : bones)
    {
        if (bone.vertices.size() != bone.weights.size()) return nullptr;
        for (uint32_t v : bone.vertices)
        {
            if (v >= vertexCount) return nullptr;
            ++skin->firstInfluence[v + 1];
        }
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
        skin->firstInfluence[v + 1] += skin->firstInfluence[v];

    skin->influences.resize(skin->firstInfluence[vertexCount]);
    std::vector<uint32_t> filled(skin->firstInfluence.begin(), skin->firstInfluence.end() - 1);
    for (uint32_t b = 0; b < bones.size(); ++b)
        for (size_t i = 0; i < bones[b].vertices.size(); ++i)
            skin->influences[filled[bones[b].vertices[i]]++] = {b, bones[b].weights[i]};

    skin->vertexCount = vertexCount;
    skin->bones = std::move(bones);
    skin->BuildSpans();
    return skin;
}

void SKIN_INFO::BuildSpans()
{
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const uint32_t begin = firstInfluence[v], end = firstInfluence[v + 1];
        if (begin == end) continue;
        const SKIN_INFLUENCE& own = influences[begin];
        const bool rigid = end - begin == 1;
        SKIN_SPAN* last = spans.empty() ? nullptr : &spans.back();
        if (last && last->first + last->count == v && last->isRigid == rigid &&
            (!rigid || (last->rigid.bone == own.bone && last->rigid.weight == own.weight)))
            ++last->count;
        else
            spans.push_back({v, 1, rigid, rigid ? own : SKIN_INFLUENCE{}, uint32_t(blendRanges.size())});
        if (!rigid) blendRanges.insert(blendRanges.end(), {begin, end});
    }
}

RESULT SKIN_INFO::UpdateSkinnedMesh(const MATRIX* boneTransforms, const void* source, void* destination) const
{
    return UpdateSkinnedMesh(boneTransforms, source, destination, FastestSkinning());
}

RESULT SKIN_INFO::UpdateSkinnedMesh(const MATRIX* boneTransforms, const void* source, void* destination,
                                    SKINNING way) const
{
    if ((!boneTransforms && !bones.empty()) || !source || !destination || !SkinningAvailable(way))
        return RESULT_FAIL;
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(destination);
    if (way == SKINNING::VECTOR)
    {
        SkinSpansVector({reinterpret_cast<const float*>(boneTransforms), from, to, vertexCount, layout.stride,
                         uint32_t(layout.position), layout.normal, spans.data(), spans.size(),
                         blendRanges.data(), influences.data()});
        return RESULT_OK;
    }
    std::memcpy(to, from, size_t(vertexCount) * layout.stride);
    const bool normals = layout.normal >= 0;

    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        uint32_t begin = firstInfluence[v], end = firstInfluence[v + 1];
        if (begin == end) continue;
        const uint8_t* in = from + size_t(v) * layout.stride;
        uint8_t* out = to + size_t(v) * layout.stride;
        float p[3], n[3] = {};
        std::memcpy(p, in + layout.position, sizeof p);
        if (normals) std::memcpy(n, in + layout.normal, sizeof n);

        // Whole four-float rows, so that the compiler can blend a row in one vector operation.
        float position[4] = {}, normal[4] = {};
        for (uint32_t i = begin; i < end; ++i)
        {
            const MATRIX& m = boneTransforms[influences[i].bone];
            const float w = influences[i].weight;
            for (int c = 0; c < 4; ++c)
            {
                position[c] += w * (p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c]);
                normal[c] += w * (n[0] * m[0][c] + n[1] * m[1][c] + n[2] * m[2][c]);
            }
        }
        StoreFloats(out + layout.position, position[0], position[1], position[2]);
        if (normals) StoreFloats(out + layout.normal, normal[0], normal[1], normal[2]);
    }
    return RESULT_OK;
}
