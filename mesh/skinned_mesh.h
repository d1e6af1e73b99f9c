// Bone-animated unit meshes. A SKINNED_MESH is loaded once per unit type with its frame hierarchy, skin
// information and animation sets; every unit of the type shares it and owns a clone of its animation
// controller. Drawing a unit advances the unit's controller, which writes the shared frames' local
// matrices, poses the frames under the unit's world matrix, and skins the vertices into a per-container
// copy of the mesh, drawn subset by subset: on the graphics card where the device can (it keeps the bind
// pose and the weights, and each draw sends only the bone matrices), on the processor elsewhere, with the
// same poses. The skinned vertices are in world space: the caller draws with an identity world transform.
// Where the processor skins, the units of a frame are queued instead and drawn together (mesh/skin_batch.h).
//
// BONE_HIERARCHY makes and unmakes the frames (BONE_FRAME) and mesh containers (SKIN_CONTAINER) for the
// loader; `unitMeshes` holds the three unit meshes, indexed by unit type.
#pragma once

#include "mesh/skin_batch.h"
#include "platform/device.h"
#include "platform/model/animation.h"
#include "platform/model/frame_hierarchy.h"

#include <memory>
#include <string>
#include <vector>

struct BONE_FRAME : FRAME
{
    MATRIX combined = MatrixIdentity(); // local matrix × the parent's combined (the world matrix at the top)
};

struct SKIN_CONTAINER : MESH_CONTAINER
{
    std::shared_ptr<TRIMESH> bindPoseMesh;          // the mesh as loaded
    std::vector<MATERIAL> materials;                // one per material, in file order
    std::vector<std::unique_ptr<TEXTURE>> textures; // one per material; null where none loaded
    uint32_t attributeCount = 0;                    // attribute ranges of the skinned copy
    std::vector<ATTRIBUTE_RANGE> attributeTable;    // the skinned copy's ranges, read once at load
    std::vector<const MATRIX*> boneMatrixPointers;  // per bone: the combined matrix of its frame
    std::vector<MATRIX> boneOffsets;                // per bone: mesh space to bone space
    std::vector<MATRIX> boneMatrices;               // per bone: scratch for the skinning matrices
    // The skin on a device that skins on the graphics card; null where the processor skins. With it the
    // skinned copy keeps the bind pose and is drawn with the device's skinned vertices in its place.
    std::unique_ptr<SKIN_OBJECT> deviceSkin;
    // Where the processor skins on a device: the poses queued for drawing together; null elsewhere.
    std::unique_ptr<SKIN_BATCH> batch;
};

// Textures of the containers are looked for under "Media/units/".
class BONE_HIERARCHY : public ALLOCATE_HIERARCHY
{
  public:
    FRAME* CreateFrame(const std::string& name) override;
    MESH_CONTAINER* CreateMeshContainer(const std::string& name, std::shared_ptr<TRIMESH> mesh,
                                        const std::vector<MODEL_MATERIAL>& materials,
                                        std::shared_ptr<const SKIN_INFO> skinInfo) override;
    void DestroyFrame(FRAME* frame) override;
    void DestroyMeshContainer(MESH_CONTAINER* container) override;
};

class SKINNED_MESH
{
  public:
    SKINNED_MESH() = default;
    ~SKINNED_MESH() { Release(); }
    SKINNED_MESH(const SKINNED_MESH&) = delete;
    SKINNED_MESH& operator=(const SKINNED_MESH&) = delete;

    // A file that cannot be loaded, or whose bones name frames it does not have, leaves the mesh empty:
    // it animates and draws nothing, CloneController gives null and AnimationPeriod 0.
    void Load(const std::string& file, DEVICE* device);
    void Release();
    // Advances unitController (may be null) by seconds, then poses every frame under world.
    void Animate(const MATRIX& world, ANIMATION_CONTROLLER* unitController, float seconds);
    // Skins and draws every frame's own skinned container.
    void Draw();
    // The same, for a pose that may wait: where the processor skins, the pose is skinned into the
    // container's batch now and drawn at DrawQueued (or when the batch is full) with the others queued.
    void Queue();
    void DrawQueued();
    std::unique_ptr<ANIMATION_CONTROLLER> CloneController() const;
    // Seconds; 0 when the controller has no set of that index.
    float AnimationPeriod(int index) const;
    BONE_FRAME* FindFrame(const std::string& name) const;

    DEVICE* device = nullptr;                         // not owned
    BONE_FRAME* rootFrame = nullptr;                  // owned; null if loading failed
    std::unique_ptr<ANIMATION_CONTROLLER> controller; // the template for clones and the source of periods

  private:
    bool SetupBoneMatrices();
};

// "Media/units/1.x", "2.x", "3.x" by unit type, from LoadUnitMeshes until ReleaseUnitMeshes.
extern std::vector<std::unique_ptr<SKINNED_MESH>> unitMeshes;

void LoadUnitMeshes(DEVICE* device);
void ReleaseUnitMeshes();
