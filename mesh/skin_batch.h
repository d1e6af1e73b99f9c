// Many poses of one skinned mesh drawn together. Each pose added is skinned on the processor into its own
// copy of the mesh's vertices, side by side in one vertex buffer; the index buffer holds, for each
// material, that material's faces of every copy in a row. One draw per material then covers every pose
// added, where drawing them one by one took one draw per material and pose: a driver that rasterises on
// the processor pays for each draw far more than for the faces in it. The copies are as many as 16-bit
// indices reach (some fifty to seventy of the unit meshes).
//
// The vertices are the ones the mesh's own draw skins, and each pose's materials keep their order, so the
// picture is the same; only poses of different units are drawn in another order, which the depth test
// makes no difference to.
#pragma once

#include "platform/device.h"
#include "platform/utility/trimesh.h"

#include <memory>
#include <vector>

class SKIN_BATCH
{
  public:
    // For the skinned copy of a mesh (its vertices are written by the skinning, its attribute table is
    // sorted) with materials materials; null without a device, or when the buffers cannot be made.
    static std::unique_ptr<SKIN_BATCH> Create(TRIMESH& skinned, uint32_t materials);

    bool Full() const { return added == copies; }
    bool Empty() const { return added == 0; }
    // Where the next pose's vertices go: the mesh's vertex count × its stride bytes, to be written whole
    // before EndAdd. Null when the batch is full or the buffer cannot be locked.
    void* BeginAdd();
    void EndAdd();
    // Draws the poses added with the textures and materials (one per material, by attribute id) and
    // empties the batch. The caller has set every other state.
    void Draw(const std::vector<MATERIAL>& materials, const std::vector<std::unique_ptr<TEXTURE>>& textures);

  private:
    SKIN_BATCH() = default;

    // One material's faces: copies × faceCount of them from firstIndex, copy c's indices raised by c × the
    // mesh's vertex count.
    struct PART
    {
        uint32_t attribId = 0;
        uint32_t firstIndex = 0;
        uint32_t faceCount = 0;
    };

    DEVICE* device = nullptr; // not owned
    std::unique_ptr<VERTEX_BUFFER> vertices;
    std::unique_ptr<INDEX_BUFFER> indices;
    std::vector<PART> parts;
    uint32_t fvf = 0, stride = 0, vertexCount = 0; // of the mesh
    uint32_t copies = 0;                           // poses the buffers hold
    uint32_t added = 0;                            // poses added since the last draw
};
