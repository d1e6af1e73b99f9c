// TRIMESH: an indexed triangle mesh in one flexible vertex format, the building block of the game's
// static and skinned meshes, the terrain patches and the effect quads. Faces carry an attribute id
// (their subset, usually the material index); DrawSubset draws the faces of one id with one indexed draw
// per run of consecutive faces, so after an attribute sort every subset is one draw.
//
// The mesh keeps its vertices, 16-bit indices and attributes in memory and hands the device a copy only
// when it is drawn after a change. Locks therefore cost nothing, ray tests never read back from the
// graphics card, and on the headless device every operation but drawing behaves exactly the same. A
// vertex lock with LOCK_DISCARD, the promise to rewrite the vertices, writes the device's copy in place
// instead (a skinned unit rewrites its vertices before every draw: so they are never copied); the memory
// copy catches up from it only when something reads the vertices.
#pragma once

#include "platform/device.h"
#include "platform/math.h"
#include "platform/utility/vertex_layout.h"

#include <cstdint>
#include <memory>
#include <vector>

// Creation options. The mesh is always kept in memory and copied to the device as needed, which is
// what a managed mesh is; the flag is accepted so that callers can say so.
enum MESH_OPTIONS : uint32_t
{
    MESH_MANAGED = 0x220,
};

// In-place optimisation steps. VERTEXCACHE is accepted and keeps the face order: the game's meshes are
// small, and drawing them subset by subset is what matters.
enum MESH_OPTIMIZE : uint32_t
{
    MESHOPT_COMPACT = 0x01000000,     // drop vertices no face uses
    MESHOPT_ATTRSORT = 0x02000000,    // group faces by attribute id and build the attribute table
    MESHOPT_VERTEXCACHE = 0x04000000, // reorder faces for the vertex cache (see above)
};

// The faces of one attribute id after an attribute sort, and the span of vertices they use.
struct ATTRIBUTE_RANGE
{
    uint32_t attribId = 0;
    uint32_t faceStart = 0;
    uint32_t faceCount = 0;
    uint32_t vertexStart = 0;
    uint32_t vertexCount = 0;
    bool operator==(const ATTRIBUTE_RANGE&) const = default;
};

// The nearest face a ray meets.
struct MESH_HIT
{
    uint32_t faceIndex = 0;
    float u = 0;        // weight of the face's second corner
    float v = 0;        // weight of the face's third corner
    float distance = 0; // along the ray direction, in its units
};

class TRIMESH
{
  public:
    // Null when the counts or the format cannot make a mesh: no faces or vertices, more than 65,535
    // vertices (16-bit indices), a format without a position or with flags the device does not know.
    // The device may be null for a mesh that is never drawn.
    static std::unique_ptr<TRIMESH> Create(uint32_t faceCount, uint32_t vertexCount, uint32_t options,
                                           uint32_t fvf, DEVICE* device);

    uint32_t FaceCount() const { return faceCount; }
    uint32_t VertexCount() const { return vertexCount; }
    uint32_t Fvf() const { return fvf; }
    uint32_t BytesPerVertex() const { return layout.stride; }
    const VERTEX_LAYOUT& Layout() const { return layout; }
    DEVICE* Device() const { return device; }

    // Locks return the whole buffer; a lock without LOCK_READONLY marks it changed, so that the next
    // draw hands the new contents to the device. With LOCK_DISCARD (and a device) the buffer returned is
    // the device's, holding the vertices as they were; until the unlock every lock returns it, and ray
    // tests and clones see the vertices as they were before the lock.
    void* LockVertexBuffer(uint32_t lockFlags);
    void UnlockVertexBuffer();
    uint16_t* LockIndexBuffer(uint32_t lockFlags); // three indices per face
    void UnlockIndexBuffer();
    uint32_t* LockAttributeBuffer(uint32_t lockFlags); // one attribute id per face
    void UnlockAttributeBuffer();

    // Empty until an attribute sort; in ascending attribute id order after one.
    const std::vector<ATTRIBUTE_RANGE>& AttributeTable() const { return attributeTable; }

    // Draws every face with this attribute id as a triangle list with the mesh's vertex format.
    // Nothing to draw is success; a face with an index past the vertices fails the draw rather than
    // reaching the device. Faces with such an index are never hit by Intersect either.
    RESULT DrawSubset(uint32_t attribId);

    // COMPACT, ATTRSORT and VERTEXCACHE in any combination. The result is the same mesh: every face
    // keeps its corners and its attribute id. Only COMPACT renumbers vertices (the kept ones in their old
    // order), so vertex numbers that skin weights refer to survive an attribute sort. Fails, changing
    // nothing, for unknown flags, a face with an index past the vertices, or while a LOCK_DISCARD vertex
    // lock is open.
    RESULT OptimizeInplace(uint32_t flags);

    // A copy in another vertex format: attributes both formats have are copied, new ones start at zero.
    // Null when the format cannot make a mesh.
    std::unique_ptr<TRIMESH> CloneMeshFvf(uint32_t cloneOptions, uint32_t cloneFvf,
                                          DEVICE* cloneDevice) const;

    // The nearest face hit by the ray origin + t · direction (t ≥ 0), both sides of every face, with
    // IntersectTri's u, v and distance. Faces are tested in order and a later face wins only when it
    // is strictly nearer. False when nothing is hit.
    bool Intersect(const VECTOR3& origin, const VECTOR3& direction, MESH_HIT& hit) const;

  private:
    TRIMESH() = default;
    VECTOR3 Position(uint32_t vertex) const;
    void RebuildRuns();
    void RefreshBounds() const;
    bool Upload();
    void CatchUpWithDevice() const;

    // One run of consecutive faces that share an attribute id, with the vertices its indices reach.
    struct FACE_RUN
    {
        uint32_t attribId = 0;
        uint32_t faceStart = 0;
        uint32_t faceCount = 0;
        uint32_t minIndex = 0;
        uint32_t maxIndex = 0;
        bool valid = true; // false when an index lies past the vertices
    };

    uint32_t faceCount = 0;
    uint32_t vertexCount = 0;
    uint32_t fvf = 0;
    VERTEX_LAYOUT layout;
    DEVICE* device = nullptr; // not owned; null for a mesh that is never drawn

    mutable std::vector<uint8_t> vertices; // vertexCount × stride bytes; behind the device's when deviceNewer
    std::vector<uint16_t> indices;         // 3 × faceCount
    std::vector<uint32_t> attributes;      // faceCount attribute ids
    std::vector<ATTRIBUTE_RANGE> attributeTable;

    std::vector<FACE_RUN> runs; // rebuilt when indices or attributes change
    bool runsDirty = true;

    mutable VECTOR3 boundsMin, boundsMax; // box of every vertex position, for the ray test's early out
    mutable bool boundsDirty = true;

    std::unique_ptr<VERTEX_BUFFER> deviceVertices; // the device's copy, created at the first draw
    std::unique_ptr<INDEX_BUFFER> deviceIndices;
    bool verticesChanged = true;      // the device copy is out of date
    mutable bool deviceNewer = false; // the device copy was written in place since vertices last caught up
    void* deviceWrite = nullptr;      // the device copy's bytes while a LOCK_DISCARD lock is open
    bool indicesChanged = true;
};
