#include "platform/xfile/records.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>

namespace
{
constexpr size_t NAME_SHOWN = 64; // bytes of a name an error line quotes

// Reads an object's values in order, each checked for presence and kind.
class X_FIELDS
{
  public:
    explicit X_FIELDS(const X_OBJECT& object_)
        : object(object_), cursor(object_.values.begin()), left(object_.values.size())
    {
    }

    [[noreturn]] void Fail(const std::string& message) const
    {
        std::string subject = object.type;
        if (!object.name.empty()) subject += " '" + PrintableText(object.name, NAME_SHOWN) + "'";
        throw X_ERROR{object.where, subject + ": " + message};
    }

    // Fails unless count more values are present, so that nothing is sized from a count the file cannot
    // back up.
    void Need(uint64_t count, const char* what) const
    {
        if (count > left) Fail(std::string("too few values for ") + what);
    }

    uint32_t Dword(const char* what)
    {
        const X_VALUE& value = Take(what);
        if (value.kind != X_VALUE::INTEGER) Fail(std::string(what) + " is not a 32-bit unsigned integer");
        return value.word;
    }

    uint16_t Word(const char* what)
    {
        const uint32_t value = Dword(what);
        if (value > UINT16_MAX) Fail(std::string(what) + " is not a 16-bit unsigned integer");
        return static_cast<uint16_t>(value);
    }

    float Float(const char* what)
    {
        const X_VALUE& value = Take(what);
        if (value.kind == X_VALUE::TEXT) Fail(std::string(what) + " is not a number");
        // What no float holds was kept as an infinity; a NaN is no value either.
        const float number = value.kind == X_VALUE::INTEGER ? static_cast<float>(value.word) : value.Real();
        if (!(std::fabs(number) <= FLT_MAX)) Fail(std::string(what) + " is not a finite 32-bit float");
        return number;
    }

    const std::string& String(const char* what)
    {
        const X_VALUE& value = Take(what);
        if (value.kind != X_VALUE::TEXT) Fail(std::string(what) + " is not a string");
        return object.strings[value.word];
    }

    VECTOR3 Vector(const char* what) { return {Float(what), Float(what), Float(what)}; }

    MATRIX Matrix(const char* what)
    {
        MATRIX matrix;
        for (auto& row : matrix.m)
            for (float& element : row)
                element = Float(what);
        return matrix;
    }

    // A count of items of `size` values each that must all be present.
    uint32_t Count(const char* what, uint32_t size)
    {
        const uint32_t count = Dword(what);
        Need(uint64_t(count) * size, what);
        return count;
    }

  private:
    const X_VALUE& Take(const char* what)
    {
        Need(1, what);
        --left;
        return *cursor++;
    }

    const X_OBJECT& object;
    std::vector<X_VALUE>::const_iterator cursor; // the next value to take
    size_t left;                                 // values from cursor to the end
};

class X_BUILDER
{
  public:
    X_BUILDER(const std::vector<X_OBJECT>& objects, size_t copyLimit_) : copyLimit(copyLimit_)
    {
        for (const X_OBJECT& object : objects)
            if (object.type == "Material" && !object.name.empty())
                namedMaterials.emplace(object.name, &object);
    }

    X_FILE Build(const std::vector<X_OBJECT>& objects)
    {
        X_FILE file;
        for (const X_OBJECT& object : objects)
        {
            if (object.type == "Frame")
                file.frames.push_back(ReadFrame(object));
            else if (object.type == "Mesh")
                file.meshes.push_back(ReadMesh(object));
            else if (object.type == "AnimationSet")
                file.animationSets.push_back(ReadAnimationSet(object));
            else if (object.type == "AnimTicksPerSecond")
            {
                X_FIELDS fields(object);
                file.ticksPerSecond = fields.Dword("ticks per second");
                if (file.ticksPerSecond == 0) fields.Fail("ticks per second is 0");
            }
        }
        return file;
    }

  private:
    X_FRAME ReadFrame(const X_OBJECT& object)
    {
        X_FRAME frame;
        frame.name = object.name;
        for (const X_OBJECT& child : object.children)
        {
            if (child.type == "FrameTransformMatrix")
                frame.transform = X_FIELDS(child).Matrix("frame matrix");
            else if (child.type == "Frame")
                frame.children.push_back(ReadFrame(child));
            else if (child.type == "Mesh")
                frame.meshes.push_back(ReadMesh(child));
        }
        return frame;
    }

    // Reads nFaces polygons and fans them into triangles (0, k, k + 1). cornerCounts receives each
    // polygon's corner count, for the lists that must match it face by face; given expected, each polygon
    // must match it as it is read. Every triangle is counted against the file's X_MAX_TRIANGLES before it
    // is stored, so a polygon of millions of corners is refused, not fanned.
    void ReadPolygons(X_FIELDS& fields, const char* what, uint32_t indexLimit, const char* indexName,
                      std::vector<uint32_t>& cornerCounts, std::vector<uint32_t>& indices,
                      const std::vector<uint32_t>* expected = nullptr)
    {
        const uint32_t polygons = fields.Count(what, 1);
        if (expected && polygons != expected->size())
            fields.Fail(std::string(what) + "s do not match the mesh's faces corner for corner");
        cornerCounts.reserve(polygons);
        for (uint32_t f = 0; f < polygons; ++f)
        {
            const uint32_t corners = fields.Dword("polygon corner count");
            if (corners < 3)
                fields.Fail(std::string(what) + " " + std::to_string(f) + " has " + std::to_string(corners) +
                            " corners");
            if (expected && corners != (*expected)[f])
                fields.Fail(std::string(what) + "s do not match the mesh's faces corner for corner");
            fields.Need(corners, what);
            if (!expected)
            {
                triangles += corners - 2;
                if (triangles > X_MAX_TRIANGLES)
                    fields.Fail("faces fan out into more than " + std::to_string(X_MAX_TRIANGLES) +
                                " triangles");
            }
            cornerCounts.push_back(corners);
            uint32_t first = 0, previous = 0;
            for (uint32_t k = 0; k < corners; ++k)
            {
                const uint32_t index = fields.Dword("polygon index");
                if (index >= indexLimit)
                    fields.Fail(std::string(what) + " " + std::to_string(f) + " uses " + indexName + " " +
                                std::to_string(index) + " of " + std::to_string(indexLimit));
                if (k == 0)
                    first = index;
                else if (k >= 2)
                    indices.insert(indices.end(), {first, previous, index});
                previous = index;
            }
        }
    }

    // One record per three indices of ReadPolygons, its corners filled in order.
    template <class TRIANGLE>
    static void SpreadTriangles(const std::vector<uint32_t>& indices, std::vector<TRIANGLE>& triangles)
    {
        triangles.resize(indices.size() / 3);
        for (size_t t = 0; t < triangles.size(); ++t)
            std::memcpy(triangles[t].corners, &indices[3 * t], sizeof triangles[t].corners);
    }

    X_MESH ReadMesh(const X_OBJECT& object)
    {
        X_MESH mesh;
        mesh.name = object.name;
        X_FIELDS fields(object);
        const uint32_t vertexCount = fields.Count("vertices", 3);
        mesh.positions.resize(vertexCount);
        for (VECTOR3& position : mesh.positions)
            position = fields.Vector("vertex");

        std::vector<uint32_t> cornerCounts, indices;
        ReadPolygons(fields, "face", vertexCount, "vertex", cornerCounts, indices);
        SpreadTriangles(indices, mesh.faces);

        bool haveNormals = false, haveCoords = false, haveColors = false, haveMaterials = false;
        for (const X_OBJECT& child : object.children)
        {
            if (child.type == "MeshNormals" && !haveNormals)
                haveNormals = ReadNormals(child, cornerCounts, mesh);
            else if (child.type == "MeshTextureCoords" && !haveCoords)
                haveCoords = ReadTextureCoords(child, mesh);
            else if (child.type == "MeshVertexColors" && !haveColors)
                haveColors = ReadVertexColors(child, mesh);
            else if (child.type == "MeshMaterialList" && !haveMaterials)
                haveMaterials = ReadMaterialList(child, cornerCounts, mesh);
            else if (child.type == "XSkinMeshHeader")
            {
                X_FIELDS header(child);
                mesh.skinHeader = X_SKIN_HEADER{header.Word("weights per vertex"),
                                                header.Word("weights per face"), header.Word("bones")};
            }
            else if (child.type == "SkinWeights")
                mesh.skinWeights.push_back(ReadSkinWeights(child, vertexCount));
        }
        return mesh;
    }

    bool ReadNormals(const X_OBJECT& object, const std::vector<uint32_t>& meshCorners, X_MESH& mesh)
    {
        X_FIELDS fields(object);
        const uint32_t count = fields.Count("normals", 3);
        mesh.normals.resize(count);
        for (VECTOR3& normal : mesh.normals)
            normal = fields.Vector("normal");
        std::vector<uint32_t> cornerCounts, indices;
        ReadPolygons(fields, "normal face", count, "normal", cornerCounts, indices, &meshCorners);
        SpreadTriangles(indices, mesh.normalFaces);
        return true;
    }

    static bool ReadTextureCoords(const X_OBJECT& object, X_MESH& mesh)
    {
        X_FIELDS fields(object);
        const uint32_t count = fields.Count("texture coordinates", 2);
        if (count != mesh.positions.size())
            fields.Fail(std::to_string(count) + " texture coordinates for " +
                        std::to_string(mesh.positions.size()) + " vertices");
        mesh.textureCoords.resize(count);
        for (VECTOR2& coords : mesh.textureCoords)
            coords = {fields.Float("u"), fields.Float("v")};
        return true;
    }

    static bool ReadVertexColors(const X_OBJECT& object, X_MESH& mesh)
    {
        X_FIELDS fields(object);
        const uint32_t count = fields.Count("vertex colours", 5);
        mesh.vertexColors.assign(mesh.positions.size(), X_COLOR{1, 1, 1, 1});
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t vertex = fields.Dword("vertex colour index");
            if (vertex >= mesh.positions.size())
                fields.Fail("colour for vertex " + std::to_string(vertex) + " of " +
                            std::to_string(mesh.positions.size()));
            X_COLOR& color = mesh.vertexColors[vertex];
            color.r = fields.Float("red");
            color.g = fields.Float("green");
            color.b = fields.Float("blue");
            color.a = fields.Float("alpha");
        }
        return true;
    }

    X_MATERIAL ReadMaterial(const X_OBJECT& object)
    {
        X_MATERIAL material;
        material.name = object.name;
        X_FIELDS fields(object);
        material.diffuse = {fields.Float("red"), fields.Float("green"), fields.Float("blue"),
                            fields.Float("alpha")};
        material.power = fields.Float("power");
        material.specular = {fields.Float("red"), fields.Float("green"), fields.Float("blue"), 1};
        material.emissive = {fields.Float("red"), fields.Float("green"), fields.Float("blue"), 1};
        for (const X_OBJECT& child : object.children)
            if (child.type == "TextureFilename")
            {
                material.textureFilename = X_FIELDS(child).String("texture file name");
                break;
            }
        return material;
    }

    bool ReadMaterialList(const X_OBJECT& object, const std::vector<uint32_t>& polygonCorners, X_MESH& mesh)
    {
        X_FIELDS fields(object);
        const uint32_t materialCount = fields.Dword("material count");
        const uint32_t indexCount = fields.Count("face materials", 1);
        // Exporters may give one index for the whole mesh instead of one per face.
        if (indexCount != polygonCorners.size() && indexCount != 1)
            fields.Fail(std::to_string(indexCount) + " face materials for " +
                        std::to_string(polygonCorners.size()) + " faces");
        std::vector<uint32_t> polygonMaterials(indexCount);
        for (uint32_t& index : polygonMaterials)
        {
            index = fields.Dword("face material");
            if (index >= materialCount)
                fields.Fail("face material " + std::to_string(index) + " of " +
                            std::to_string(materialCount));
        }
        polygonMaterials.resize(polygonCorners.size(), polygonMaterials.empty() ? 0 : polygonMaterials[0]);
        size_t triangle = 0;
        for (size_t p = 0; p < polygonCorners.size(); ++p)
            for (uint32_t k = 2; k < polygonCorners[p]; ++k)
                mesh.faces[triangle++].material = polygonMaterials[p];

        for (const X_OBJECT& child : object.children)
        {
            if (child.type == "Material")
                mesh.materials.push_back(ReadMaterial(child));
            else if (child.IsReference())
            {
                const auto found = namedMaterials.find(child.name);
                if (found == namedMaterials.end())
                    fields.Fail("no material named '" + PrintableText(child.name, NAME_SHOWN) + "'");
                mesh.materials.push_back(ReadMaterial(*found->second));
                // Every reference copies its material, so a few bytes of file could otherwise ask for
                // memory out of all proportion to them through one material with a long texture name.
                // The record itself is the reference's share of the per-object budget; its texts count.
                const X_MATERIAL& copy = mesh.materials.back();
                copiedBytes += copy.name.size() + copy.textureFilename.size();
                if (copiedBytes > copyLimit) fields.Fail("material references copy too much data");
            }
        }
        if (mesh.materials.size() != materialCount)
            fields.Fail(std::to_string(materialCount) + " materials declared, " +
                        std::to_string(mesh.materials.size()) + " present");
        return true;
    }

    static X_SKIN_WEIGHTS ReadSkinWeights(const X_OBJECT& object, uint32_t vertexCount)
    {
        X_SKIN_WEIGHTS skin;
        X_FIELDS fields(object);
        skin.boneName = fields.String("bone name");
        const uint32_t count = fields.Count("weights", 2);
        skin.vertexIndices.resize(count);
        for (uint32_t& index : skin.vertexIndices)
        {
            index = fields.Dword("weighted vertex");
            if (index >= vertexCount)
                fields.Fail("bone '" + PrintableText(skin.boneName, NAME_SHOWN) + "' weights vertex " +
                            std::to_string(index) + " of " + std::to_string(vertexCount));
        }
        skin.weights.resize(count);
        for (float& weight : skin.weights)
            weight = fields.Float("weight");
        skin.offset = fields.Matrix("offset matrix");
        return skin;
    }

    static X_ANIMATION_SET ReadAnimationSet(const X_OBJECT& object)
    {
        X_ANIMATION_SET set;
        set.name = object.name;
        for (const X_OBJECT& child : object.children)
            if (child.type == "Animation") set.animations.push_back(ReadAnimation(child));
        return set;
    }

    static X_ANIMATION ReadAnimation(const X_OBJECT& object)
    {
        X_ANIMATION animation;
        animation.name = object.name;
        for (const X_OBJECT& child : object.children)
        {
            if (child.IsReference() && animation.frameName.empty())
                animation.frameName = child.name;
            else if (child.type == "AnimationOptions")
            {
                X_FIELDS fields(child);
                animation.options =
                    X_ANIMATION_OPTIONS{fields.Dword("open/closed"), fields.Dword("position quality")};
            }
            else if (child.type == "AnimationKey")
                ReadKeys(child, animation);
        }
        return animation;
    }

    static void ReadKeys(const X_OBJECT& object, X_ANIMATION& animation)
    {
        X_FIELDS fields(object);
        const uint32_t keyType = fields.Dword("key type");
        static constexpr uint32_t SIZES[] = {4, 3, 3, 16, 16}; // 3 and 4 both mean matrix keys in the wild
        if (keyType >= std::size(SIZES)) fields.Fail("unknown key type " + std::to_string(keyType));
        const uint32_t size = SIZES[keyType];
        const uint32_t count = fields.Count("keys", 2 + size);
        for (uint32_t k = 0; k < count; ++k)
        {
            const uint32_t tick = fields.Dword("key time");
            const uint32_t values = fields.Dword("key value count");
            if (values != size)
                fields.Fail("key " + std::to_string(k) + " has " + std::to_string(values) + " values, not " +
                            std::to_string(size));
            switch (keyType)
            {
            case 0:
            {
                X_ROTATION_KEY key{tick, {}};
                key.rotation.w = fields.Float("w");
                key.rotation.x = fields.Float("x");
                key.rotation.y = fields.Float("y");
                key.rotation.z = fields.Float("z");
                animation.rotationKeys.push_back(key);
                break;
            }
            case 1:
                animation.scaleKeys.push_back({tick, fields.Vector("scale")});
                break;
            case 2:
                animation.positionKeys.push_back({tick, fields.Vector("position")});
                break;
            default:
                animation.matrixKeys.push_back({tick, fields.Matrix("matrix key")});
            }
        }
    }

    std::map<std::string, const X_OBJECT*, std::less<>> namedMaterials; // top-level materials by name
    size_t copyLimit;       // the most text material references may copy
    size_t copiedBytes = 0; // what material references have copied so far
    uint64_t triangles = 0; // what the meshes' faces have fanned out into so far
};

} // namespace

bool IsXRecordType(std::string_view type)
{
    static constexpr std::string_view KEPT[] = {
        "Frame",
        "FrameTransformMatrix",
        "Mesh",
        "MeshNormals",
        "MeshTextureCoords",
        "MeshVertexColors",
        "MeshMaterialList",
        "Material",
        "TextureFilename",
        "XSkinMeshHeader",
        "SkinWeights",
        "AnimTicksPerSecond",
        "AnimationSet",
        "Animation",
        "AnimationKey",
        "AnimationOptions",
    };
    for (std::string_view kept : KEPT)
        if (type == kept) return true;
    return false;
}

X_FILE BuildXFile(const std::vector<X_OBJECT>& objects, size_t copyLimit)
{
    return X_BUILDER(objects, copyLimit).Build(objects);
}
