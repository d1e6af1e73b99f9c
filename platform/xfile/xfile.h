// Reader for .x model files: text, binary and MSZIP-compressed, 32- or 64-bit floats. It turns the
// bytes of one file into plain records (the frame tree with its meshes, materials, skin weights and the
// animation sets) in the file's own convention: left-handed, row vectors (p × M), matrices exactly as
// written (translation in row 3), quaternions exactly as written. Nothing is converted, merged or split
// except that polygons are fanned into triangles. A damaged file yields a one-line error naming what was
// wrong and where (text line or byte offset), in printable ASCII whatever the file holds; every count and
// index is checked, numbers too large for a float are refused, and nesting depth, object count and sizes
// are bounded, so no input can crash or hang the reader. The reader allocates no more than a small
// multiple of the (decompressed) input, and running out of memory is an error like any other.
// Objects of other templates (VertexDuplicationIndices, DeclData, exporters' own) are skipped with all they
// contain; where a mesh repeats one of its lists (a second MeshNormals), the first is kept.
#pragma once

#include "platform/file_input.h"
#include "platform/math.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A colour as four floats 0 … 1. Colours the file stores as RGB have a = 1.
struct X_COLOR
{
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const X_COLOR&) const = default;
};

// Material (stand-alone or inside a MeshMaterialList), with the texture it names.
struct X_MATERIAL
{
    std::string name;            // the object's name; empty when the file gives none
    X_COLOR diffuse;             // faceColor, RGBA
    float power = 0;             // specular exponent
    X_COLOR specular;            // specularColor (RGB, a = 1)
    X_COLOR emissive;            // emissiveColor (RGB, a = 1)
    std::string textureFilename; // from TextureFilename, bytes as written; empty when there is none
};

// One triangle of a mesh. Polygons of more than three corners are fanned (0, k, k + 1), every triangle
// keeping the polygon's material.
struct X_FACE
{
    uint32_t corners[3] = {}; // indices into X_MESH::positions
    uint32_t material = 0;    // index into X_MESH::materials; 0 when the mesh has no material list
};

// The three normal indices of one triangle, parallel to X_MESH::faces.
struct X_NORMAL_FACE
{
    uint32_t corners[3] = {}; // indices into X_MESH::normals
};

// XSkinMeshHeader: the skinning limits the exporter recorded.
struct X_SKIN_HEADER
{
    uint16_t maxSkinWeightsPerVertex = 0; // most bones moving one vertex
    uint16_t maxSkinWeightsPerFace = 0;   // most bones moving the corners of one face
    uint16_t bones = 0;                   // number of bones; the SkinWeights blocks are the authority
};

// SkinWeights: how one bone moves a set of vertices.
struct X_SKIN_WEIGHTS
{
    std::string boneName;                // transformNodeName: the frame that drives this bone
    std::vector<uint32_t> vertexIndices; // into X_MESH::positions, each checked
    std::vector<float> weights;          // parallel to vertexIndices
    MATRIX offset = MatrixIdentity();    // matrixOffset: mesh space to bone space, as written
};

// Mesh with the data of its standard child objects. Optional parts are empty when absent.
struct X_MESH
{
    std::string name;               // the object's name; empty when the file gives none
    std::vector<VECTOR3> positions; // vertices
    std::vector<X_FACE> faces;      // triangles after fanning, in file order
    std::vector<VECTOR3> normals;   // MeshNormals: the normal list
    // MeshNormals: per triangle corner an index into normals; as many as faces (or none)
    std::vector<X_NORMAL_FACE> normalFaces;
    std::vector<VECTOR2> textureCoords; // MeshTextureCoords, one (u, v) per vertex
    std::vector<X_COLOR> vertexColors;  // MeshVertexColors, one per vertex; vertices not listed are white
    std::vector<X_MATERIAL> materials;  // MeshMaterialList, in file order (references resolved)
    std::optional<X_SKIN_HEADER> skinHeader; // XSkinMeshHeader, when present
    std::vector<X_SKIN_WEIGHTS> skinWeights; // one per bone, in file order
};

// Frame: a node of the hierarchy with its local matrix, the meshes it carries and its children.
struct X_FRAME
{
    std::string name; // empty when the file gives none
    // FrameTransformMatrix: local, relative to the parent frame; identity when absent
    MATRIX transform = MatrixIdentity();
    std::vector<X_MESH> meshes;    // Mesh objects directly inside this frame, in file order
    std::vector<X_FRAME> children; // child frames, in file order
};

struct X_ROTATION_KEY
{
    uint32_t tick = 0;   // time in ticks
    QUATERNION rotation; // as written: the file's first value is w, then x, y, z
};

struct X_VECTOR_KEY
{
    uint32_t tick = 0; // time in ticks
    VECTOR3 value;     // scale factors or a position
};

struct X_MATRIX_KEY
{
    uint32_t tick = 0; // time in ticks
    MATRIX matrix;     // a whole local matrix, as written
};

// AnimationOptions of one animation.
struct X_ANIMATION_OPTIONS
{
    uint32_t openClosed = 0;      // 0 closed (loops back to the first key), 1 open
    uint32_t positionQuality = 0; // 0 spline, 1 linear
};

// Animation: the keys that drive one frame. Several AnimationKey blocks of one kind are concatenated.
struct X_ANIMATION
{
    std::string name;      // the object's name; may be empty
    std::string frameName; // the frame it animates, from its { Name } reference; empty if none
    std::vector<X_ROTATION_KEY> rotationKeys;   // key type 0
    std::vector<X_VECTOR_KEY> scaleKeys;        // key type 1
    std::vector<X_VECTOR_KEY> positionKeys;     // key type 2
    std::vector<X_MATRIX_KEY> matrixKeys;       // key type 3 (and 4, which many exporters write)
    std::optional<X_ANIMATION_OPTIONS> options; // AnimationOptions, when present
};

// AnimationSet: one named clip.
struct X_ANIMATION_SET
{
    std::string name;                    // the clip's name; may be empty
    std::vector<X_ANIMATION> animations; // in file order
};

// Everything the reader keeps of one file.
struct X_FILE
{
    std::vector<X_FRAME> frames; // top-level frames in file order
    // top-level meshes, in file order; a frame's { Name } reference to one is not followed
    std::vector<X_MESH> meshes;
    uint32_t ticksPerSecond = 4800; // AnimTicksPerSecond (a file saying 0 is refused); 4800 when absent
    std::vector<X_ANIMATION_SET> animationSets; // in file order
};

// What a read gives: the file, or on failure an empty file and a one-line error.
struct X_READ_RESULT
{
    X_FILE file;       // what was read; empty on failure
    std::string error; // empty on success, e.g. "line 12: Mesh 'Cube': face 3 uses vertex 99 of 24"

    bool Ok() const { return error.empty(); }
};

// Parses a whole .x file held in memory.
X_READ_RESULT ParseXFile(std::span<const uint8_t> bytes);

// Reads the file at path and parses it; the error then starts with the path.
X_READ_RESULT LoadXFile(const std::string& path);

// Depth-first search of the frame tree for the first frame called name; null when there is none.
const X_FRAME* FindXFrame(const X_FILE& file, const std::string& name);
