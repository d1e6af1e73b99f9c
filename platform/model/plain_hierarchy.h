// PLAIN_HIERARCHY: the allocation interface of a frame hierarchy for a reader that needs only the base
// records — frames with their names, mesh containers with their meshes and skins, materials dropped —
// such as the model fuzz target and the benchmark of expensive models.
#pragma once

#include "platform/model/frame_hierarchy.h"

#include <memory>
#include <string>
#include <vector>

class PLAIN_HIERARCHY : public ALLOCATE_HIERARCHY
{
  public:
    FRAME* CreateFrame(const std::string& name) override { return new FRAME{name}; }
    MESH_CONTAINER* CreateMeshContainer(const std::string& name, std::shared_ptr<TRIMESH> mesh,
                                        const std::vector<MODEL_MATERIAL>&,
                                        std::shared_ptr<const SKIN_INFO> skinInfo) override
    {
        return new MESH_CONTAINER{name, std::move(mesh), std::move(skinInfo), nullptr};
    }
    void DestroyFrame(FRAME* frame) override { delete frame; }
    void DestroyMeshContainer(MESH_CONTAINER* container) override { delete container; }
};
