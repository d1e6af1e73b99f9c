// Builds the triangle meshes of the models from simple solids (boxes, tapered cylinders, cones, spheres,
// gable roofs, single triangles and quads). Every vertex carries a position, a normal and one texture
// coordinate, the 32-byte layout the game's bounding boxes need. Texture coordinates are projected from the
// position at a given texels-per-unit scale so tiling textures keep one density across a model. Each triangle
// belongs to the current material (its subset) and, for skinned units, to the current bone. The solids
// add their corners unshared; Welded gives the mesh to write, with equal corners joined.
#pragma once

#include "platform/math.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct MESH_VERTEX
{
    VECTOR3 position;
    VECTOR3 normal;
    float u = 0, v = 0;
    int bone = 0; // skinned meshes: the one bone that moves this vertex
};

struct MESH_DATA
{
    std::vector<MESH_VERTEX> vertices;
    std::vector<std::array<uint32_t, 3>> faces; // clockwise seen from the front, the game's culling order
    std::vector<int> faceMaterial;              // subset of each face
};

class MESH_BUILDER
{
  public:
    int material = 0;                    // subset of the triangles added next
    int bone = 0;                        // bone of the vertices added next
    float uvScale = 1;                   // texture repeats per model unit
    MATRIX transform = MatrixIdentity(); // applied to every solid added next

    // Axis-aligned box (before the transform) from its minimum to its maximum corner.
    void Box(VECTOR3 lo, VECTOR3 hi);
    // Cylinder along +Y from base centre, radius r0 at the base to r1 at the top; capped ends optional.
    // smooth: shared normals around the side (round) instead of one per facet (cut stone).
    void Cylinder(VECTOR3 base, float r0, float r1, float height, int sides, bool capBottom, bool capTop,
                  bool smooth = true);
    // Sphere (ellipsoid with radii) around centre.
    void Sphere(VECTOR3 centre, VECTOR3 radii, int rings, int sides);
    // Gable roof over walls x lo … hi, z lo … hi: eaves at lo.y (hi.y is not used), the ridge along X
    // ridgeHeight above them, and the slopes running overhang past the walls.
    void GableRoof(VECTOR3 lo, VECTOR3 hi, float ridgeHeight, float overhang);
    // One flat triangle, its front side the one that faces `outward`.
    void Triangle(VECTOR3 a, VECTOR3 b, VECTOR3 c, VECTOR3 outward);
    // A flat quad a, b, c, d in order around its edge.
    void Quad(VECTOR3 a, VECTOR3 b, VECTOR3 c, VECTOR3 d, VECTOR3 outward);

    MESH_DATA& Data() { return data; }
    const MESH_DATA& Data() const { return data; }

    // Moves every vertex by repeatable bumps to break up a too-regular solid (rocks, foliage), then gives
    // each face its own flat normal.
    void Jitter(float amount, uint32_t seed, size_t firstVertex = 0);
    // The mesh with every set of equal vertices (position, normal, texture coordinate and bone all the
    // same) made one, kept in the order of first appearance, and the faces pointing at it. The solids add
    // a vertex per face corner; sharing them is what keeps skinning and drawing cheap.
    MESH_DATA Welded() const;
    size_t VertexCount() const { return data.vertices.size(); }

  private:
    uint32_t AddVertex(VECTOR3 position, VECTOR3 normal, float u, float v);
    uint32_t AddProjected(VECTOR3 position, VECTOR3 normal); // box-projected texture coordinate
    void AddFace(uint32_t a, uint32_t b, uint32_t c);

    MESH_DATA data;
};
