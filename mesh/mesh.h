// Static meshes and their placement. MESH is a model loaded once from a .x file, one material and at most
// one texture per subset; TRANSFORM is the placement record (position, rotation, scale) with its world
// matrix; MESH_INSTANCE is a TRANSFORM that also points at a MESH and yields its world-space bounding box.
// A building under construction draws only the first part of its subsets (DrawPartial).
#pragma once

#include "mesh/box.h"
#include "platform/device.h"
#include "platform/math.h"
#include "platform/utility/trimesh.h"

#include <memory>
#include <string>
#include <vector>

// The texture a material names, looked for in folder ("Media/meshes/" or "Media/units/"); null when the name
// is empty or the file cannot be loaded. A name that would leave the folder (absolute, or with a ".." part)
// is not looked for, and writes one line to the trace log.
std::unique_ptr<TEXTURE> LoadMaterialTexture(DEVICE& device, const std::string& folder,
                                             const std::string& name);

class MESH
{
  public:
    MESH() = default;
    // Loads at once; a file that cannot be loaded leaves the mesh empty.
    MESH(const std::string& file, DEVICE* device);
    ~MESH() { Release(); }
    MESH(const MESH&) = delete;
    MESH& operator=(const MESH&) = delete;

    // Textures named by the materials are looked for under "Media/meshes/"; one that fails to load leaves its
    // subset untextured. RESULT_FAIL, with the mesh empty, when the file cannot be loaded.
    RESULT Load(const std::string& file, DEVICE* device);
    void Release();
    void Draw();
    // Draws subsets 0 … fraction × subsets (truncated) − 1: 0 draws nothing, 1 everything.
    void DrawPartial(float fraction);

    DEVICE* device = nullptr;                       // not owned
    std::unique_ptr<TRIMESH> mesh;                  // null until loaded or after a failed load
    std::vector<std::unique_ptr<TEXTURE>> textures; // one per material; null where none names or loads
    std::vector<MATERIAL> materials;                // one per material, from the file
    MATERIAL defaultMaterial;                       // white, for textured subsets

  private:
    void DrawSubsets(uint32_t count);
};

struct TRANSFORM
{
    VECTOR3 position{0, 0, 0}; // world position
    VECTOR3 rotation{0, 0, 0}; // radians: x the pitch (about X), y the yaw (about Y), z the roll (about Z)
    VECTOR3 scale{1, 1, 1};    // along X, Y, Z

    // Scale, then yaw-pitch-roll rotation, then translation.
    MATRIX WorldMatrix() const;
};

struct MESH_INSTANCE : TRANSFORM
{
    MESH* mesh = nullptr; // not owned; null draws nothing

    void Reset();
    // World-space box of the mesh's vertices; the empty box without a loaded mesh or when its vertices are
    // not position, normal and one texture coordinate. Callers compute it once the placement is final.
    BOX BoundingBox() const;
    // Set the device's world transform to WorldMatrix, then draw the mesh (whole or partly).
    void Draw() const;
    void DrawPartial(float fraction) const;
};
