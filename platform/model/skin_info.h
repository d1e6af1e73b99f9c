// Skin information of one mesh: its bones (the name of the frame that drives each, the offset matrix from
// mesh space into the bone's space, the vertices it moves and their weights), and skinning on the
// processor: every vertex of a source buffer is blended through the bone matrices into a destination
// buffer of the same vertex format.
//
// Bones weight the file's vertices. A mesh vertex that is one of several copies of a file vertex (one per
// normal it is used with) takes that vertex's weights, so memory and skinning time follow the number of
// weights written plus the number of mesh vertices, never their product: the bones of a vertex with several
// copies are blended into one matrix once, and that matrix moves each of its copies.
#pragma once

#include "platform/device.h"
#include "platform/math.h"
#include "platform/utility/vertex_layout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SKIN_BONE
{
    std::string name;                 // the frame that drives the bone
    MATRIX offset = MatrixIdentity(); // mesh space to bone space
    std::vector<uint32_t> vertices;   // the weighted vertices it moves; one may be listed more than once
    std::vector<float> weights;       // parallel to vertices
};

class SKIN_INFO
{
  public:
    // sourceOf gives, for each of the mesh's vertexCount vertices, the weighted vertex it is a copy of;
    // empty, the weighted vertices are the mesh's own. Null when a bone lists a vertex past the weighted
    // ones (vertexCount, or one more than the largest entry of sourceOf), sourceOf is neither empty nor one
    // per mesh vertex, a bone's weights and vertices differ in number, or the vertex format has no position.
    static std::unique_ptr<SKIN_INFO> Create(uint32_t vertexCount, uint32_t fvf, std::vector<SKIN_BONE> bones,
                                             const std::vector<uint32_t>& sourceOf = {});

    uint32_t GetNumBones() const { return uint32_t(bones.size()); }
    const std::string& GetBoneName(uint32_t bone) const { return bones[bone].name; }
    const MATRIX& GetBoneOffsetMatrix(uint32_t bone) const { return bones[bone].offset; }

    // boneTransforms holds one matrix per bone. Each destination vertex is the source vertex with its
    // position (and normal) replaced by the weighted sum of the source position (normal) transformed by the
    // matrices of the bones that move it; a vertex no bone moves is copied unchanged. Both buffers hold
    // the vertex count of the format given at creation. Fails for null arguments.
    RESULT UpdateSkinnedMesh(const MATRIX* boneTransforms, const void* source, void* destination) const;

  private:
    SKIN_INFO() = default;

    struct INFLUENCE
    {
        uint32_t bone = 0;
        float weight = 0;
    };

    uint32_t vertexCount = 0;             // vertices of the mesh the weights belong to
    VERTEX_LAYOUT layout;                 // where position and normal sit in one of its vertices
    std::vector<SKIN_BONE> bones;         // in file order
    std::vector<uint32_t> sourceOf;       // per mesh vertex: the weighted vertex it is a copy of
    std::vector<uint32_t> firstInfluence; // per weighted vertex (and one past the end): start in influences
    std::vector<INFLUENCE> influences;    // grouped by weighted vertex, so skinning walks each once
    std::vector<int32_t> blendOf;         // per weighted vertex: its index in blended, -1 when not there
    std::vector<uint32_t> blended;        // weighted vertices with several copies and several influences
    mutable std::vector<MATRIX> blends;   // per blended vertex: scratch for its bones' blend in one update
};
