// The unit and building meshes of the generated Media, loaded once for a test suite. The loaders read
// "Media/..." relative to the working folder, so the load runs from the folder that holds the Media and
// the test's own working folder is restored after.
#pragma once

#include "mesh/skinned_mesh.h"
#include "objects/building.h"

#include <filesystem>

inline void LoadObjectMeshes(DEVICE* device, const std::filesystem::path& mediaParent)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(mediaParent);
    LoadUnitMeshes(device);
    LoadBuildingMeshes(device);
    std::filesystem::current_path(previous);
}

inline void ReleaseObjectMeshes()
{
    ReleaseBuildingMeshes();
    ReleaseUnitMeshes();
}
