// Meshes from .x files: the utility TRIMESH with one attribute id per material, in the file's own
// left-handed convention, and the materials with the texture file names they carry. The vertex format is
// what the file gives: position, then normal, vertex colour and one texture coordinate set when present
// (position, normal and texture coordinate make the 32-byte vertex the game's bounding boxes expect).
// A file vertex whose corners carry different normals is split into one vertex per normal; the extra
// vertices follow the file's, and each remembers the file vertex it came from, so skin weights reach them.
//
// Whatever a file holds, loading it as a mesh or as a frame hierarchy (with its skins, its animation
// controller and that controller's clones) costs time near-linear in its size and memory within the budget
// below, and running out of memory is a refusal like any other ("PATH: out of memory").
#pragma once

#include "platform/device.h"
#include "platform/utility/trimesh.h"
#include "platform/xfile/xfile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The memory budget of one load: at most this much per object the file holds, plus this much per byte of its
// (decompressed) body, plus this much per triangle its faces fan out into. The reader keeps at most 262144
// objects and X_MAX_TRIANGLES triangles, so a load stays under 256 MB plus 16 times the body plus 21 MB.
// Most of it is the reader's: each number costs 16 bytes and takes as few as two of text; a triangle fanned
// from a polygon costs its indices, its face records and its place in the mesh for one 2-byte corner.
constexpr size_t MODEL_LOAD_BYTES_PER_OBJECT = 1024;
constexpr size_t MODEL_LOAD_BYTES_PER_FILE_BYTE = 16;
constexpr size_t MODEL_LOAD_BYTES_PER_TRIANGLE = 80;

// A material as the old loader gave it: the file's diffuse, specular, emissive and power; ambient black.
struct MODEL_MATERIAL
{
    MATERIAL material;
    std::string textureFilename; // as written in the file; empty when there is none
};

struct LOADED_MESH
{
    std::unique_ptr<TRIMESH> mesh;         // attribute-sorted: one attribute range per used material
    std::vector<MODEL_MATERIAL> materials; // in file order, unused ones kept
    std::vector<uint32_t> sourceVertex;    // per mesh vertex: the index of the file vertex it came from
};

MODEL_MATERIAL ConvertMaterial(const X_MATERIAL& material);

// False, with a one-line reason, when the record cannot make a mesh (no faces, more vertices than 16-bit
// indices reach).
bool BuildMesh(const X_MESH& record, uint32_t options, DEVICE* device, LOADED_MESH& out, std::string& error);

// Loads every mesh of the file as one mesh, each placed by the frames above it, materials appended mesh by
// mesh. On failure the outputs are empty, the result RESULT_FAIL and error (when given) says why.
RESULT LoadMeshFromX(const std::string& path, uint32_t options, DEVICE* device,
                     std::unique_ptr<TRIMESH>& mesh, std::vector<MODEL_MATERIAL>& materials,
                     std::string* error = nullptr);
