/*
 * Skins a mesh on the processor from weights given bone by bone. Create turns the bones' lists
 * into one influence range per weighted vertex, picks the vertices whose bones are worth blending
 * beforehand, and lets BuildSpans group the mesh vertices into runs for the vector loop. An update
 * first fills the blended matrices, then moves the vertices by the vector or the plain way. Those
 * matrices live in the mutable palette, so two updates of one object must not overlap in time,
 * although the method is const.
 */
#include "platform/model/skin_info.h"

#include "platform/model/skinning_vector.h"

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
    // The counts {0, 2, 0, 3} become {0, 2, 2, 5}: slot 0 covers 0 to 2, slot 1 is empty, slot 2
    // covers 2 to 5, and the last entry is the total.
    for (size_t i = 1; i < first.size(); ++i)
        first[i] += first[i - 1];
}

// Writes the vertex at in to out with its position and normal the weighted sum of them moved by the
// influences' matrices. Inlined: it runs once per vertex per frame drawn.
[[gnu::always_inline]] inline void MoveVertex(const uint8_t* in, uint8_t* out, const VERTEX_LAYOUT& layout,
                                              const MATRIX* matrices, const SKIN_INFLUENCE* first,
                                              const SKIN_INFLUENCE* last)
{
    float p[3], n[3] = {};
    std::memcpy(p, in + layout.position, sizeof p);
    if (layout.normal >= 0) std::memcpy(n, in + layout.normal, sizeof n);
    // Whole four-float rows, so that the compiler can blend a row in one vector operation.
    float position[4] = {}, normal[4] = {};
    for (const SKIN_INFLUENCE* influence = first; influence != last; ++influence)
    {
        const MATRIX& m = matrices[influence->bone];
        const float w = influence->weight;
        for (int c = 0; c < 4; ++c)
        {
            // The translation row m[3] moves the position only; a normal is a direction. Weights
            // are used as given, without dividing by their sum.
            position[c] += w * (p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c]);
            normal[c] += w * (n[0] * m[0][c] + n[1] * m[1][c] + n[2] * m[2][c]);
        }
    }
    // The fourth float was computed only to keep the rows whole and is dropped here. The normal is
    // not brought back to unit length.
    StoreFloats(out + layout.position, position[0], position[1], position[2]);
    if (layout.normal >= 0) StoreFloats(out + layout.normal, normal[0], normal[1], normal[2]);
}
} // namespace

bool SkinningAvailable(SKINNING way)
{
    if (way == SKINNING::PLAIN) return true;
#if defined(__x86_64__) || defined(__i386__)
    // The static makes the first call do the check and later calls reuse its answer.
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

std::unique_ptr<SKIN_INFO> SKIN_INFO::Create(uint32_t vertexCount, uint32_t fvf, std::vector<SKIN_BONE> bones,
                                             const std::vector<uint32_t>& sourceOf)
{
    std::unique_ptr<SKIN_INFO> skin(new SKIN_INFO);
    // A format without normals is accepted, one without a position is not.
    if (!DescribeFvf(fvf, skin->layout) || skin->layout.position < 0) return nullptr;
    if (!sourceOf.empty() && sourceOf.size() != vertexCount) return nullptr;
    // For sourceOf {0, 1, 2, 1} the largest entry is 2, so there are 3 weighted vertices for 4
    // mesh vertices. The list is not empty when max_element is dereferenced.
    const size_t weighted =
        sourceOf.empty() ? vertexCount : size_t(*std::max_element(sourceOf.begin(), sourceOf.end())) + 1;
    const auto source = [&](uint32_t v) { return sourceOf.empty() ? v : sourceOf[v]; };

    skin->sourceOf.resize(vertexCount);
    std::vector<uint32_t> copies(weighted, 0);
    // Stores the source and counts its copies in one step; the example above gives copies {1, 2,
    // 1}.
    for (uint32_t v = 0; v < vertexCount; ++v)
        ++copies[skin->sourceOf[v] = source(v)];

    // Counts go one slot up, at v + 1, so that summing them leaves each vertex's start in its own
    // slot and the total in the extra last one.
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
    // A second set of starts serves as write positions, since filling advances them and
    // firstInfluence must keep the real ones. Bones are taken in order, so a vertex's influences
    // are in bone order, and a vertex listed twice by a bone keeps both entries, whose weights add
    // up.
    std::vector<uint32_t> filled(skin->firstInfluence.begin(), skin->firstInfluence.end() - 1);
    for (uint32_t b = 0; b < bones.size(); ++b)
        for (size_t i = 0; i < bones[b].vertices.size(); ++i)
            skin->influences[filled[bones[b].vertices[i]]++] = {b, bones[b].weights[i]};

    // Moving each copy by each bone would cost copies × bones; a vertex with several of both blends its
    // bones into one matrix first, which then moves each copy: copies + bones.
    skin->blendOf.assign(weighted, -1);
    // A single copy or a single influence gains nothing from blending. With 3 copies and 4 bones,
    // 12 weighted transforms become 4 matrix additions and 3 transforms.
    for (uint32_t w = 0; w < weighted; ++w)
        if (copies[w] > 1 && skin->firstInfluence[w + 1] - skin->firstInfluence[w] > 1)
        {
            skin->blendOf[w] = int32_t(skin->blended.size());
            skin->blended.push_back(w);
        }

    // The bones are moved only now because the loops above read them. BuildSpans relies on the
    // count, the bones and the tables, so it comes last.
    skin->vertexCount = vertexCount;
    skin->bones = std::move(bones);
    skin->BuildSpans();
    return skin;
}

void SKIN_INFO::BuildSpans()
{
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const uint32_t w = sourceOf[v], begin = firstInfluence[w], end = firstInfluence[w + 1];
        // A vertex without influences joins no run. The gap it leaves also ends the run before it,
        // as the next moved vertex is no longer adjacent.
        if (begin == end) continue;
        const bool rigid = end - begin == 1 || blendOf[w] >= 0;
        // A blend is addressed as if it were another bone behind the real ones: with 20 bones,
        // blend 2 is matrix 22. Its weight is 1 because the weights are already inside the matrix.
        const SKIN_INFLUENCE own = blendOf[w] < 0
                                       ? influences[begin]
                                       : SKIN_INFLUENCE{uint32_t(bones.size() + size_t(blendOf[w])), 1};
        SKIN_SPAN* last = spans.empty() ? nullptr : &spans.back();
        // A run grows only with the next vertex of the same kind, and a rigid one only while bone
        // and weight both match.
        if (last && last->first + last->count == v && last->isRigid == rigid &&
            (!rigid || (last->rigid.bone == own.bone && last->rigid.weight == own.weight)))
            ++last->count;
        else
            spans.push_back({v, 1, rigid, rigid ? own : SKIN_INFLUENCE{}, uint32_t(blendRanges.size())});
        // Appended after the run has noted the list's size, so its first pair sits at that place.
        // The pair of vertex v is then found at ranges + 2 * (v - first).
        if (!rigid) blendRanges.insert(blendRanges.end(), {begin, end});
    }
    // Sized once here, so updates need no allocation.
    palette.resize(bones.size() + blended.size());
}

RESULT SKIN_INFO::UpdateSkinnedMesh(const MATRIX* boneTransforms, const void* source, void* destination) const
{
    return UpdateSkinnedMesh(boneTransforms, source, destination, FastestSkinning());
}

RESULT SKIN_INFO::UpdateSkinnedMesh(const MATRIX* boneTransforms, const void* source, void* destination,
                                    SKINNING way) const
{
    // Missing bone matrices are accepted only for a skin without bones, which has none to read.
    if ((!boneTransforms && !bones.empty()) || !source || !destination || !SkinningAvailable(way))
        return RESULT_FAIL;
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(destination);

    MATRIX* blends = palette.data() + bones.size();
    // Each blend is started afresh, since the palette still holds the sums of the previous update.
    for (size_t b = 0; b < blended.size(); ++b)
    {
        MATRIX& blend = blends[b] = MATRIX{};
        for (uint32_t i = firstInfluence[blended[b]]; i < firstInfluence[blended[b] + 1]; ++i)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    blend[r][c] += influences[i].weight * boneTransforms[influences[i].bone][r][c];
    }

    if (way == SKINNING::VECTOR)
    {
        // The blends index past the bones, so with any blend the bones are copied in front of them.
        const MATRIX* matrices = boneTransforms;
        // Without blends the caller's matrices are read where they are, which saves the copy.
        if (!blended.empty())
        {
            std::copy(boneTransforms, boneTransforms + bones.size(), palette.begin());
            matrices = palette.data();
        }
        SkinSpansVector({reinterpret_cast<const float*>(matrices), from, to, vertexCount, layout.stride,
                         uint32_t(layout.position), layout.normal, spans.data(), spans.size(),
                         blendRanges.data(), influences.data()});
        return RESULT_OK;
    }
    // The whole buffer is copied first, so unmoved vertices and fields such as texture coordinates
    // are already in place. The two buffers must not overlap, as memcpy requires.
    std::memcpy(to, from, size_t(vertexCount) * layout.stride);
    // Bone 0 here means the blend whose address is passed as the matrix array, taken at full
    // weight.
    static constexpr SKIN_INFLUENCE WHOLE{0, 1};
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const uint32_t w = sourceOf[v];
        const SKIN_INFLUENCE *first = influences.data() + firstInfluence[w],
                             *last = influences.data() + firstInfluence[w + 1];
        if (first == last) continue;
        const size_t offset = size_t(v) * layout.stride;
        if (blendOf[w] < 0)
            MoveVertex(from + offset, to + offset, layout, boneTransforms, first, last);
        else
            MoveVertex(from + offset, to + offset, layout, &blends[size_t(blendOf[w])], &WHOLE, &WHOLE + 1);
    }
    return RESULT_OK;
}

SKIN_DESCRIPTION SKIN_INFO::Describe(const void* bindPose) const
{
    SKIN_DESCRIPTION d;
    d.vertices = bindPose;
    d.vertexCount = vertexCount;
    d.stride = layout.stride;
    d.position = uint32_t(layout.position);
    d.normal = layout.normal;
    d.boneCount = GetNumBones();
    d.sourceOf = sourceOf.data();
    // The offsets hold one entry more than there are weighted vertices, the end of the last range.
    d.weightedCount = uint32_t(firstInfluence.size() - 1);
    d.firstInfluence = firstInfluence.data();
    d.influences = influences.data();
    return d;
}
