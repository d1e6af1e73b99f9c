// Frame hierarchies from .x files. The loader builds the tree of frames with their local matrices and
// meshes through an allocation interface the caller implements, so that the caller's frames and mesh
// containers can carry more than the base records; destruction goes through the same interface. It also
// makes the animation controller of the file: every named frame's local matrix is an output, and the
// animation sets are registered in file order. What a load may cost, and how running out of memory ends
// it, is said in mesh_loader.h.
#pragma once

#include "platform/device.h"
#include "platform/model/animation.h"
#include "platform/model/mesh_loader.h"
#include "platform/model/skin_info.h"
#include "platform/utility/trimesh.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct MESH_CONTAINER
{
    std::string name;                            // the mesh's name in the file; empty when none
    std::shared_ptr<TRIMESH> meshData;           // the mesh that is drawn
    std::shared_ptr<const SKIN_INFO> skinInfo;   // null for a mesh without skin weights
    MESH_CONTAINER* nextMeshContainer = nullptr; // the next mesh of the same frame
};

struct FRAME
{
    std::string name;                               // empty when the file gives none
    MATRIX transformationMatrix = MatrixIdentity(); // local, relative to the parent; animation writes it
    MESH_CONTAINER* meshContainer = nullptr;        // the frame's first mesh; null without geometry
    FRAME* frameSibling = nullptr;                  // the next child of the same parent
    FRAME* frameFirstChild = nullptr;               // the first of its children; null for a leaf
};

// What the loader calls to make and unmake the hierarchy. Implementations may return derived records.
class ALLOCATE_HIERARCHY
{
  public:
    virtual ~ALLOCATE_HIERARCHY() = default;
    // Null on failure, which fails the load.
    virtual FRAME* CreateFrame(const std::string& name) = 0;
    // The mesh in the file's vertex format with its materials in file order, and its skin information
    // (null without skin weights). Null on failure, which fails the load.
    virtual MESH_CONTAINER* CreateMeshContainer(const std::string& name, std::shared_ptr<TRIMESH> mesh,
                                                const std::vector<MODEL_MATERIAL>& materials,
                                                std::shared_ptr<const SKIN_INFO> skinInfo) = 0;
    virtual void DestroyFrame(FRAME* frame) = 0;
    virtual void DestroyMeshContainer(MESH_CONTAINER* container) = 0;
};

// Loads the file's frames: root is its first top-level frame, the others follow as its siblings (meshes
// outside any frame sit in one more, unnamed, frame at the end). controller is null when the file has no
// animation sets; it has one output per distinct frame name, its sets in file order, two tracks, and set 0
// on track 0. Keys an animation lacks (scale, rotation or translation) hold the animated frame's own value.
// On failure nothing is left allocated, root and controller are null and error (when given) says why.
RESULT LoadMeshHierarchyFromX(const std::string& path, uint32_t options, DEVICE* device,
                              ALLOCATE_HIERARCHY& alloc, FRAME*& root,
                              std::unique_ptr<ANIMATION_CONTROLLER>& controller,
                              std::string* error = nullptr);

// Destroys frame, its siblings and its children with their mesh containers through alloc.
void FrameDestroy(FRAME* frame, ALLOCATE_HIERARCHY& alloc);

// The first frame called name, searching frame, its children, then its siblings; null when there is none.
FRAME* FrameFind(FRAME* frame, const std::string& name);

// Every named frame under frame (with its siblings) by name, each name giving the frame FrameFind finds:
// for looking up many names, such as a skin's bones, at once.
std::unordered_map<std::string, FRAME*> FrameIndex(FRAME* frame);
