#include "mesh/mesh.h"

#include "core/trace_log.h"
#include "platform/file_input.h"
#include "platform/image/texture_loader.h"
#include "platform/model/mesh_loader.h"

#include <cstring>
#include <new>

std::unique_ptr<TEXTURE> LoadMaterialTexture(DEVICE& device, const std::string& folder,
                                             const std::string& name)
{
    if (name.empty()) return nullptr;
    bool refused = false;
    std::string error;
    std::unique_ptr<TEXTURE> texture = LoadNamedTexture(device, folder, name, refused, error);
    // A missing texture is no news (the subset shows its colour), but a model naming a file outside its
    // folder is a damaged or hostile file, worth its line.
    if (refused) TRACE_LOG().Write(("Refused texture name: " + PrintableText(name, 200)).c_str());
    return texture;
}

MESH::MESH(const std::string& file, DEVICE* device_)
{
    Load(file, device_);
}

RESULT MESH::Load(const std::string& file, DEVICE* device_)
{
    defaultMaterial = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, 1.0f};
    device = device_;
    Release();

    std::vector<MODEL_MATERIAL> loaded;
    if (LoadMeshFromX(file, MESH_MANAGED, device, mesh, loaded) != RESULT_OK) return RESULT_FAIL;
    try
    {
        for (const MODEL_MATERIAL& material : loaded)
        {
            materials.push_back(material.material);
            textures.push_back(
                device ? LoadMaterialTexture(*device, "Media/meshes/", material.textureFilename) : nullptr);
        }
        mesh->OptimizeInplace(MESHOPT_COMPACT | MESHOPT_ATTRSORT | MESHOPT_VERTEXCACHE);
    }
    catch (const std::bad_alloc&)
    {
        Release(); // a mesh half set up is no mesh
        return RESULT_FAIL;
    }
    return RESULT_OK;
}

void MESH::Release()
{
    mesh.reset();
    textures.clear();
    materials.clear();
}

void MESH::Draw()
{
    DrawSubsets(uint32_t(materials.size()));
}

void MESH::DrawPartial(float fraction)
{
    // Compared as floats first, so that no fraction (negative, huge, not a number) can overflow the count.
    auto subsets = float(materials.size());
    float count = fraction * subsets;
    if (!(count >= 1)) return;
    DrawSubsets(count >= subsets ? uint32_t(materials.size()) : uint32_t(count));
}

void MESH::DrawSubsets(uint32_t count)
{
    if (!mesh || !device) return;
    for (uint32_t i = 0; i < count; ++i)
    {
        device->SetMaterial(textures[i] ? defaultMaterial : materials[i]);
        device->SetTexture(0, textures[i].get());
        mesh->DrawSubset(i);
    }
}

MATRIX TRANSFORM::WorldMatrix() const
{
    MATRIX s = MatrixScaling(scale.x, scale.y, scale.z);
    MATRIX r = MatrixRotationYawPitchRoll(rotation.y, rotation.x, rotation.z);
    MATRIX t = MatrixTranslation(position.x, position.y, position.z);
    return MatrixMultiply(MatrixMultiply(s, r), t);
}

void MESH_INSTANCE::Reset()
{
    *this = MESH_INSTANCE{};
}

BOX MESH_INSTANCE::BoundingBox() const
{
    BOX box;
    if (!mesh || !mesh->mesh || mesh->mesh->Fvf() != (FVF_XYZ | FVF_NORMAL | FVF_TEX1)) return box;
    MATRIX world = WorldMatrix();
    TRIMESH& vertices = *mesh->mesh;
    const auto* bytes = static_cast<const uint8_t*>(vertices.LockVertexBuffer(LOCK_READONLY));
    for (uint32_t i = 0; i < vertices.VertexCount(); ++i)
    {
        VECTOR3 p;
        std::memcpy(&p, bytes + size_t(i) * vertices.BytesPerVertex(), sizeof(p));
        BoxGrow(box, Vec3TransformCoord(p, world));
    }
    vertices.UnlockVertexBuffer();
    return box;
}

void MESH_INSTANCE::Draw() const
{
    if (!mesh || !mesh->device) return;
    mesh->device->SetTransform(MATRIX_SLOT::WORLD, WorldMatrix());
    mesh->Draw();
}

void MESH_INSTANCE::DrawPartial(float fraction) const
{
    if (!mesh || !mesh->device) return;
    mesh->device->SetTransform(MATRIX_SLOT::WORLD, WorldMatrix());
    mesh->DrawPartial(fraction);
}
