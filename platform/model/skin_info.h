// Skin information of one mesh: its bones (the name of the frame that drives each, the offset matrix from
// mesh space into the bone's space, the vertices it moves and their weights), and skinning on the
// processor: every vertex of a source buffer is blended through the bone matrices into a destination
// buffer of the same vertex format. Skinning runs the vector loop where the processor has AVX2 and FMA
// and the plain loop elsewhere; both give the same vertices within float rounding.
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

// The ways to skin: the plain loop runs everywhere; the vector one blends a vertex's position and normal
// together, eight floats at a time, and needs AVX2 and FMA.
enum class SKINNING
{
    PLAIN,
    VECTOR,
};

// VECTOR where this processor runs it, else PLAIN; decided once.
SKINNING FastestSkinning();
// False for VECTOR on a processor without AVX2 and FMA.
bool SkinningAvailable(SKINNING way);

struct SKIN_BONE
{
    std::string name;                 // the frame that drives the bone
    MATRIX offset = MatrixIdentity(); // mesh space to bone space
    std::vector<uint32_t> vertices;   // the weighted vertices it moves; one may be listed more than once
    std::vector<float> weights;       // parallel to vertices
};

// A run of consecutive vertices that bones move. In a rigid run every vertex has the one influence
// `rigid`, so the vector loop scales that bone's matrix once for the whole run; otherwise each vertex
// blends its own influences.
struct SKIN_SPAN
{
    uint32_t first = 0;   // the run's first vertex
    uint32_t count = 0;   // vertices in the run
    bool isRigid = false; // every vertex has exactly the influence below
    SKIN_INFLUENCE rigid; // the influence of a rigid run
    uint32_t ranges = 0;  // otherwise: where the run's vertices' influence ranges (begin, end) start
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
    // the vertex count of the format given at creation. Fails for null arguments. Runs FastestSkinning.
    RESULT UpdateSkinnedMesh(const MATRIX* boneTransforms, const void* source, void* destination) const;
    // The same with the given way; fails for a way SkinningAvailable refuses.
    RESULT UpdateSkinnedMesh(const MATRIX* boneTransforms, const void* source, void* destination,
                             SKINNING way) const;
    // The skin for a device that blends on the graphics card, with bindPose as its vertices; it points into
    // this skin information and the given vertices, which DEVICE::CreateSkin copies.
    SKIN_DESCRIPTION Describe(const void* bindPose) const;

  private:
    SKIN_INFO() = default;

    void BuildSpans();

    uint32_t vertexCount = 0;               // vertices of the mesh the weights belong to
    VERTEX_LAYOUT layout;                   // where position and normal sit in one of its vertices
    std::vector<SKIN_BONE> bones;           // in file order
    std::vector<uint32_t> sourceOf;         // per mesh vertex: the weighted vertex it is a copy of
    std::vector<uint32_t> firstInfluence;   // per weighted vertex (and one past the end): start in influences
    std::vector<SKIN_INFLUENCE> influences; // grouped by weighted vertex, so skinning walks each once
    std::vector<int32_t> blendOf;           // per weighted vertex: its index in blended, -1 when not there
    std::vector<uint32_t> blended;          // weighted vertices with several copies and several influences
    // Scratch of one update: room for the bones' matrices, then per blended vertex its bones' blend. The
    // vector loop reads the whole palette, where a blended vertex's copies take their blend as a rigid
    // influence of weight 1; the plain loop reads only the blends.
    mutable std::vector<MATRIX> palette;
    std::vector<SKIN_SPAN> spans;      // the moved mesh vertices in order, for the vector loop
    std::vector<uint32_t> blendRanges; // per vertex of the runs that are not rigid: begin, end in influences
};
