/*
 * Turns the meshes of a .x file into one TRIMESH with its materials. LoadMeshFromX lists the
 * meshes with their world matrices, appends them to a single merged record, and hands that record
 * to BuildMesh, which knows nothing of frames. BuildMesh first decides which file vertices need
 * copies, then creates the mesh at its final size and fills the vertex, index and attribute
 * buffers. Failures travel as a reason text, and the outputs are filled only after the last step
 * that can fail.
 */
#include "platform/model/mesh_loader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <unordered_map>

namespace
{
COLOR_VALUE ToColorValue(const X_COLOR& c)
{
    return {c.r, c.g, c.b, c.a};
}

COLOR PackColor(const X_COLOR& c)
{
    // Out-of-range channels are clamped before scaling, so none can spill into its neighbour's
    // bits. Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. Alpha lands in the top
    // byte, blue in the lowest.
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// Appends one mesh, placed by world, to the merged record.
void AppendMesh(X_MESH& merged, const X_MESH& mesh, const MATRIX& world, bool withNormals, bool withColors,
                bool withTexture)
{
    // The bases are the sizes before anything of this mesh is appended. With 4 positions already
    // merged, this mesh's corner 2 becomes 6. Taking them later would shift its indices by its own
    // size.
    auto positionBase = uint32_t(merged.positions.size());
    auto normalBase = uint32_t(merged.normals.size());
    auto materialBase = uint32_t(merged.materials.size());
    // An identity matrix skips the arithmetic, so such meshes keep the file's exact values and
    // their normals are not renormalised.
    bool placed = !(world == MatrixIdentity());
    for (const VECTOR3& p : mesh.positions)
        merged.positions.push_back(placed ? Vec3TransformCoord(p, world) : p);
    for (X_FACE face : mesh.faces)
    {
        for (uint32_t& corner : face.corners)
            corner += positionBase;
        face.material += materialBase;
        merged.faces.push_back(face);
    }
    bool normalsFit = !mesh.normals.empty() && mesh.normalFaces.size() == mesh.faces.size();
    if (withNormals)
    {
        // A mesh without normals gets a zero normal, as its own format would have had none.
        if (!normalsFit) merged.normals.push_back({});
        // World may scale, which would change a normal's length, hence the normalisation. The
        // mesh's normals are appended even when they do not fit its faces; no face then refers to
        // them.
        for (const VECTOR3& n : mesh.normals)
            merged.normals.push_back(placed ? Vec3Normalize(Vec3TransformNormal(n, world)) : n);
        for (size_t f = 0; f < mesh.faces.size(); ++f)
        {
            X_NORMAL_FACE face{};
            // Without fitting normals the three corners take normalBase itself, which is the zero
            // normal pushed above.
            for (int c = 0; c < 3; ++c)
                face.corners[c] = normalBase + (normalsFit ? mesh.normalFaces[f].corners[c] : 0);
            merged.normalFaces.push_back(face);
        }
    }
    if (withColors)
    {
        // Colours must stay parallel to positions, since BuildMesh drops them for the whole merged
        // mesh when the counts differ. A mesh without a full set is therefore padded with default
        // entries up to the current position count.
        if (mesh.vertexColors.size() == mesh.positions.size())
            merged.vertexColors.insert(merged.vertexColors.end(), mesh.vertexColors.begin(),
                                       mesh.vertexColors.end());
        else
            merged.vertexColors.resize(merged.positions.size());
    }
    if (withTexture)
    {
        if (mesh.textureCoords.size() == mesh.positions.size())
            merged.textureCoords.insert(merged.textureCoords.end(), mesh.textureCoords.begin(),
                                        mesh.textureCoords.end());
        else
            merged.textureCoords.resize(merged.positions.size());
    }
    merged.materials.insert(merged.materials.end(), mesh.materials.begin(), mesh.materials.end());
}

struct PLACED_MESH
{
    const X_MESH* mesh;
    MATRIX world;
};

void CollectMeshes(const X_FRAME& frame, const MATRIX& parent, std::vector<PLACED_MESH>& out)
{
    // The frame's own transform comes first and the parent's second, because vectors are
    // multiplied from the left of a matrix. Swapping them would apply a child's offset in the
    // wrong space.
    MATRIX world = MatrixMultiply(frame.transform, parent);
    // The list keeps pointers into the frame tree, so the tree must outlive it and stay
    // unmodified.
    for (const X_MESH& mesh : frame.meshes)
        out.push_back({&mesh, world});
    for (const X_FRAME& child : frame.children)
        CollectMeshes(child, world, out);
}
} // namespace

MODEL_MATERIAL ConvertMaterial(const X_MATERIAL& material)
{
    MODEL_MATERIAL out;
    out.material.diffuse = ToColorValue(material.diffuse);
    out.material.ambient = {0, 0, 0, 0};
    out.material.specular = ToColorValue(material.specular);
    out.material.emissive = ToColorValue(material.emissive);
    out.material.power = material.power;
    out.textureFilename = material.textureFilename;
    return out;
}

bool BuildMesh(const X_MESH& record, uint32_t options, DEVICE* device, LOADED_MESH& out, std::string& error)
{
    // Cleared first, so that a refusal leaves no result of an earlier call behind.
    out = LOADED_MESH{};
    const std::string what = "mesh '" + PrintableText(record.name, 64) + "'";
    if (record.faces.empty() || record.positions.empty())
    {
        error = what + " has no faces";
        return false;
    }
    // Normals count only if there is a normal face for each face; otherwise the format has none.
    // The positions are known not to be empty here, so an empty colour or texture list cannot
    // match their number.
    bool hasNormals = !record.normals.empty() && record.normalFaces.size() == record.faces.size();
    bool hasColors = record.vertexColors.size() == record.positions.size();
    bool hasTexture = record.textureCoords.size() == record.positions.size();
    uint32_t fvf = FVF_XYZ | (hasNormals ? uint32_t(FVF_NORMAL) : 0u) |
                   (hasColors ? uint32_t(FVF_DIFFUSE) : 0u) | (hasTexture ? uint32_t(FVF_TEX1) : 0u);

    // Corner by corner: a file vertex keeps the first normal it is used with; another normal makes a copy.
    std::vector<uint32_t> source(record.positions.size());
    // The first vertices are the file's own, in order, so source[v] is v for them. Copies are
    // appended behind, and normalOf grows in step with source.
    std::iota(source.begin(), source.end(), 0u);
    // -1 means no corner has used the vertex yet. The 64-bit type keeps it apart from any 32-bit
    // normal index.
    std::vector<int64_t> normalOf(source.size(), -1);
    std::unordered_map<uint64_t, uint32_t> copies;
    std::vector<uint32_t> corners(record.faces.size() * 3);
    for (size_t f = 0; f < record.faces.size(); ++f)
        for (int c = 0; c < 3; ++c)
        {
            uint32_t p = record.faces[f].corners[c];
            if (p >= record.positions.size())
            {
                error = what + ": face uses a vertex past the vertices";
                return false;
            }
            uint32_t v = p;
            if (hasNormals)
            {
                uint32_t n = record.normalFaces[f].corners[c];
                if (n >= record.normals.size())
                {
                    error = what + ": face uses a normal past the normals";
                    return false;
                }
                // The first normal is claimed without a copy, and a different index with an equal
                // value shares it, so only a real difference splits the vertex.
                if (normalOf[p] < 0)
                    normalOf[p] = n;
                else if (normalOf[p] != n && !(record.normals[size_t(normalOf[p])] == record.normals[n]))
                {
                    // The key joins position and normal index, so a repeated pair finds its copy
                    // again. With 4 positions, vertex 2 used with normal 0 and then a different
                    // normal 5 yields vertex 4, with source[4] = 2 and normalOf[4] = 5; the next
                    // 2/5 corner gets 4 too.
                    auto [it, added] = copies.try_emplace(uint64_t(p) << 32 | n, uint32_t(source.size()));
                    if (added)
                    {
                        source.push_back(p);
                        normalOf.push_back(n);
                    }
                    v = it->second;
                }
            }
            corners[f * 3 + c] = v;
        }
    // Tested after splitting, because copies count as well. 65535 vertices pass, with 65534 as the
    // highest index, so the narrowing to 16 bits below loses nothing.
    if (source.size() > 0xFFFF)
    {
        error = what + " has " + std::to_string(source.size()) + " vertices, more than 65535";
        return false;
    }

    std::unique_ptr<TRIMESH> mesh =
        TRIMESH::Create(uint32_t(record.faces.size()), uint32_t(source.size()), options, fvf, device);
    if (!mesh)
    {
        error = what + ": the mesh cannot be created";
        return false;
    }
    const VERTEX_LAYOUT& layout = mesh->Layout();
    auto* vertices = static_cast<uint8_t*>(mesh->LockVertexBuffer(LOCK_NONE));
    for (size_t v = 0; v < source.size(); ++v)
    {
        uint8_t* vertex = vertices + v * layout.stride;
        uint32_t p = source[v];
        std::memcpy(vertex + layout.position, &record.positions[p], sizeof(VECTOR3));
        if (hasNormals)
        {
            // A vertex that no face uses still has -1 here and gets a zero normal.
            VECTOR3 normal = normalOf[v] >= 0 ? record.normals[size_t(normalOf[v])] : VECTOR3{};
            std::memcpy(vertex + layout.normal, &normal, sizeof(VECTOR3));
        }
        if (hasColors)
        {
            COLOR color = PackColor(record.vertexColors[p]);
            std::memcpy(vertex + layout.diffuse, &color, sizeof(COLOR));
        }
        if (hasTexture) std::memcpy(vertex + layout.texCoord, &record.textureCoords[p], sizeof(VECTOR2));
    }
    mesh->UnlockVertexBuffer();
    uint16_t* indices = mesh->LockIndexBuffer(LOCK_NONE);
    for (size_t i = 0; i < corners.size(); ++i)
        indices[i] = uint16_t(corners[i]);
    mesh->UnlockIndexBuffer();
    uint32_t* attributes = mesh->LockAttributeBuffer(LOCK_NONE);
    // The attribute id is the face's index into the materials, which is why unused materials must
    // keep their places in the list.
    for (size_t f = 0; f < record.faces.size(); ++f)
        attributes[f] = record.faces[f].material;
    mesh->UnlockAttributeBuffer();
    // Sorting groups the faces by attribute id, so it has to wait until indices and ids are both
    // written.
    mesh->OptimizeInplace(MESHOPT_ATTRSORT);

    out.mesh = std::move(mesh);
    for (const X_MATERIAL& material : record.materials)
        out.materials.push_back(ConvertMaterial(material));
    out.sourceVertex = std::move(source);
    return true;
}

RESULT LoadMeshFromX(const std::string& path, uint32_t options, DEVICE* device,
                     std::unique_ptr<TRIMESH>& mesh, std::vector<MODEL_MATERIAL>& materials,
                     std::string* error)
{
    // The caller's outputs are emptied before any work, so the failure return further down need
    // not touch them.
    mesh.reset();
    materials.clear();
    std::string reason;
    LOADED_MESH loaded;
    try
    {
        const std::string shown = PrintableText(path);
        X_READ_RESULT read = LoadXFile(path);
        std::vector<PLACED_MESH> placed;
        // Meshes outside any frame come first and keep their coordinates. The pointers stay good
        // because read lives until the end of the try block, past the merge.
        for (const X_MESH& m : read.file.meshes)
            placed.push_back({&m, MatrixIdentity()});
        for (const X_FRAME& frame : read.file.frames)
            CollectMeshes(frame, MatrixIdentity(), placed);
        if (!read.Ok())
            reason = read.error;
        else if (placed.empty())
            reason = shown + ": no mesh";
        else
        {
            // The format is settled over all meshes before the first is appended. If only the
            // third has colours, the first two must already be padded, or the merged arrays would
            // no longer run parallel.
            auto any = [&](auto has) { return std::any_of(placed.begin(), placed.end(), has); };
            bool normals = any([](const PLACED_MESH& m) { return !m.mesh->normals.empty(); });
            bool colors = any([](const PLACED_MESH& m) { return !m.mesh->vertexColors.empty(); });
            bool texture = any([](const PLACED_MESH& m) { return !m.mesh->textureCoords.empty(); });
            X_MESH merged;
            merged.name = placed.front().mesh->name;
            for (const PLACED_MESH& m : placed)
                AppendMesh(merged, *m.mesh, m.world, normals, colors, texture);
            if (!BuildMesh(merged, options, device, loaded, reason)) reason = shown + ": " + reason;
        }
    }
    catch (const std::bad_alloc&)
    {
        reason = PrintableText(path) + ": out of memory"; // unwinding has freed what the load held
    }
    // An empty reason is the sole sign of success, so each failing path has to set one.
    if (!reason.empty())
    {
        if (error) *error = reason;
        return RESULT_FAIL;
    }
    // The source vertex list is not passed on; it goes away with loaded.
    mesh = std::move(loaded.mesh);
    materials = std::move(loaded.materials);
    return RESULT_OK;
}
